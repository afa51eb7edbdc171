/*
 * Provides two helpers for the cluster steps: one logs a fatal message and ends the process, and
 * the other shows a progress label on stderr in verbose mode.
 */
#include "sierra/ClusterTasks.h"

#include <cstdlib>
#include <iostream>

#include "logging/Logging.h"

namespace Zorvik {
namespace internal {

void FatalExit(const char* function, const std::string& text)
{
    {
        Logging::LogMessage message{__FILE__, function, __LINE__, Logging::LogLevel::FATAL,
                                    Logging::Logger::Current()};
        message << text;
    }
    std::exit(EXIT_FAILURE);
}

void VerboseLabel(bool verbose, const std::string& label)
{
    if (!verbose) return;
    std::cerr << label << '\r';
    std::cerr.flush();
}

}  // namespace internal
}  // namespace Zorvik
