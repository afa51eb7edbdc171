#ifndef TAVRIN3_SIERRA_SIERRAWORKFLOW_H
#define TAVRIN3_SIERRA_SIERRAWORKFLOW_H

#include "cli/Results.h"

namespace Zorvik {
namespace Sierra {

/// The cluster tool's run.
struct SierraWorkflow
{
    /// Runs cluster on the parsed results; returns the process exit status.
    static int Runner(const Zorvik::CLI::Results& options);
};

}  // namespace Sierra
}  // namespace Zorvik

#endif  // TAVRIN3_SIERRA_SIERRAWORKFLOW_H
