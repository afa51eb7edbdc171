#ifndef TAVRIN3_CHARLIE_CHARLIEWORKFLOW_H
#define TAVRIN3_CHARLIE_CHARLIEWORKFLOW_H

#include "cli/Results.h"

namespace Zorvik {
namespace Charlie {

/// The summarize tool's run.
struct CharlieWorkflow
{
    /// Runs summarize on the parsed results; returns the process exit status.
    static int Runner(const Zorvik::CLI::Results& options);
};

}  // namespace Charlie
}  // namespace Zorvik

#endif  // TAVRIN3_CHARLIE_CHARLIEWORKFLOW_H
