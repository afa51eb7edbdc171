#ifndef TAVRIN3_SIERRA_SIERRASETTINGS_H
#define TAVRIN3_SIERRA_SIERRASETTINGS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/Interface.h"
#include "cli/Results.h"

namespace Zorvik {
namespace Sierra {

/// The settings of one cluster run.
struct SierraSettings
{
    std::string CLI;
    std::vector<std::string> InputFiles;
    bool Verbose = false;
    size_t NumThreads = 1;
    size_t MinimerSeeds = 1000;
    size_t FineSeeds = 1000;
    bool NoConsensus = false;
    bool NoConsensusMerge = false;
    int32_t SplitFiles = 0;
    int32_t PoaCoverage = 10;

    /// Ends the process with status 1 after a FATAL log line when a value is
    /// out of its range.
    explicit SierraSettings(const Zorvik::CLI::Results& options);

    /// The cluster tool's command-line interface.
    static Zorvik::CLI::Interface CreateCLI();

    /// 0 means all processors, -k all but k (at least 1), n > 0 at most all.
    static size_t ThreadCount(int n);
};

}  // namespace Sierra
}  // namespace Zorvik

#endif  // TAVRIN3_SIERRA_SIERRASETTINGS_H
