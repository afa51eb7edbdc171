#ifndef TAVRIN3_TOOLLOGGER_H
#define TAVRIN3_TOOLLOGGER_H

#include <ostream>

#include "cli/Results.h"
#include "logging/Logging.h"

namespace Zorvik {
namespace Utility {

/// The level a run logs at: the resolved tool contract's level, or the text
/// of the tool's "log_level" option on a command line.
Logging::LogLevel ToolLogLevel(const CLI::Results& results);

/// Sets up a tool's logger before any work: the level above, the file named
/// by "log_file" when one is given (else `defaultStream`), made current and
/// given to the crash handlers. A log file that cannot be opened, or that is
/// one of the positional arguments' files, throws std::runtime_error naming
/// it (and leaves that file untouched). The logger owns the file stream, so the
/// file stays open until every queued line is written.
Logging::Logger& SetupToolLogger(const CLI::Results& results, std::ostream& defaultStream);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_TOOLLOGGER_H
