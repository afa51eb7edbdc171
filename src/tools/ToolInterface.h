#ifndef TAVRIN3_TOOLINTERFACE_H
#define TAVRIN3_TOOLINTERFACE_H

#include <string>

#include "cli/Interface.h"
#include "cli/Option.h"

namespace Zorvik {
namespace Utility {

/// The start of every tool's command line: its name, description and the
/// program version, with the help, log-level, version and verbose options in
/// the order the help text lists them. The tool adds its own options after.
Zorvik::CLI::Interface ToolInterface(const std::string& name, const std::string& description,
                                     const Zorvik::CLI::Option& logLevel);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_TOOLINTERFACE_H
