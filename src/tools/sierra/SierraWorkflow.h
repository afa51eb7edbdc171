#ifndef TAVRIN3_SIERRA_SIERRAWORKFLOW_H
#define TAVRIN3_SIERRA_SIERRAWORKFLOW_H

#include <memory>
#include <vector>

#include "MM2Helper.h"
#include "cli/Results.h"

namespace Zorvik {
namespace Sierra {

/// The cluster tool's run.
struct SierraWorkflow
{
    /// Runs cluster on the parsed results; returns the process exit status.
    static int Runner(const Zorvik::CLI::Results& options);

    /// Every read that some read's mapping points at, once each, in read
    /// order (reads' Id must equal their position).
    static std::vector<std::shared_ptr<Zorvik::Read>> CollectSeeds(
        const std::vector<std::shared_ptr<Zorvik::Read>>& reads);
};

}  // namespace Sierra
}  // namespace Zorvik

#endif  // TAVRIN3_SIERRA_SIERRAWORKFLOW_H
