/*
 * Builds the command-line interface that every tool starts from, carrying the program version text
 * and the shared help, log-level, version and verbose options.
 */
#include "ToolInterface.h"

#include "Version.h"

namespace Zorvik {
namespace Utility {

Zorvik::CLI::Interface ToolInterface(const std::string& name, const std::string& description,
                                     const Zorvik::CLI::Option& logLevel)
{
    using namespace Zorvik::CLI;
    Interface i{name, description, ProgramVersionText()};
    i.AddHelpOption(DefaultHelpOption());
    // Only the log-level option comes from the caller, so each tool keeps its own default level.
    i.AddLogLevelOption(logLevel);
    i.AddVersionOption(DefaultVersionOption());
    i.AddVerboseOption(DefaultVerboseOption());
    return i;
}

}  // namespace Utility
}  // namespace Zorvik
