#ifndef TAVRIN3_INDIA_INDIAWORKFLOW_H
#define TAVRIN3_INDIA_INDIAWORKFLOW_H

#include "cli/Results.h"

namespace Zorvik {
namespace India {

/// The refine tool's run.
struct IndiaWorkflow
{
    /// Runs refine on the parsed results; returns the process exit status.
    static int Runner(const Zorvik::CLI::Results& options);
};

}  // namespace India
}  // namespace Zorvik

#endif  // TAVRIN3_INDIA_INDIAWORKFLOW_H
