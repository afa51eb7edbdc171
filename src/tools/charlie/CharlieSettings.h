#ifndef TAVRIN3_CHARLIE_CHARLIESETTINGS_H
#define TAVRIN3_CHARLIE_CHARLIESETTINGS_H

#include <string>
#include <vector>

#include "cli/Interface.h"
#include "cli/Results.h"
#include "logging/LogLevel.h"

namespace Zorvik {
namespace Charlie {

/// The settings of one summarize run.
struct CharlieSettings
{
    std::string CLI;
    std::vector<std::string> InputFiles;
    std::string LogFile;
    Logging::LogLevel LogLevel = Logging::LogLevel::WARN;

    explicit CharlieSettings(const Zorvik::CLI::Results& options);

    /// The summarize tool's command-line interface.
    static Zorvik::CLI::Interface CreateCLI();
};

}  // namespace Charlie
}  // namespace Zorvik

#endif  // TAVRIN3_CHARLIE_CHARLIESETTINGS_H
