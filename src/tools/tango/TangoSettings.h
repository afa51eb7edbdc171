#ifndef TAVRIN3_TANGO_TANGOSETTINGS_H
#define TAVRIN3_TANGO_TANGOSETTINGS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/Interface.h"
#include "cli/Results.h"
#include "logging/LogLevel.h"

namespace Zorvik {
namespace Tango {

/// The settings of one polish run.
struct TangoSettings
{
    std::string CLI;
    std::vector<std::string> InputFiles;
    std::string LogFile;
    Logging::LogLevel LogLevel = Logging::LogLevel::WARN;
    size_t NumThreads = 1;
    int32_t Coverage = 60;
    bool Verbose = false;
    bool WriteFastx = true;
    float RqCutoff = 0.99f;

    explicit TangoSettings(const Zorvik::CLI::Results& options);

    /// The polish tool's command-line interface.
    static Zorvik::CLI::Interface CreateCLI();

    /// 0 means all processors, -k all but k (at least 1), n > 0 at most all.
    static size_t ThreadCount(int n);
};

}  // namespace Tango
}  // namespace Zorvik

#endif  // TAVRIN3_TANGO_TANGOSETTINGS_H
