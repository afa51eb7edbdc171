#ifndef ZVCORE_LOGGING_CRASHHANDLERS_H
#define ZVCORE_LOGGING_CRASHHANDLERS_H

#include "logging/Logger.h"

namespace Zorvik {
namespace Logging {

/// Makes the end of a failing run visible in the log: an uncaught exception
/// and the signals SIGABRT, SIGINT, SIGSEGV and SIGTERM leave a FATAL line,
/// the log is drained, the registered temporary files are removed
/// (utility/TemporaryFiles.h), and the process ends by the signal's default
/// action. SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM and SIGXCPU
/// take the path of SIGTERM, unless the process started with the signal
/// ignored (nohup), which stays so. SIGXFSZ is ignored, so that writing
/// beyond the file-size limit fails as a write error. The first logger given
/// is kept for good; later calls only reinstall.
void InstallCrashHandlers(Logger& logger);

/// Gives the calling thread an alternate signal stack, so that the SIGSEGV
/// of a stack overflow on it still reaches the crash handler (which cannot
/// run on the exhausted stack itself). InstallCrashHandlers does this for
/// its own thread; the thread pools do it for their workers. Calling it again
/// on the same thread does nothing, and a thread that already has an
/// alternate stack keeps it. The stack is released when the thread ends.
void UseAlternateSignalStack() noexcept;

namespace internal {

/// Called by a logger that is going away, so that no handler uses it later.
void ForgetCrashLogger(const Logger* logger) noexcept;

/// Formats a FATAL crash line (header and text) into `buffer` without
/// allocating (usable inside a signal handler). Returns the length written,
/// newline included.
size_t FormatRawLine(char* buffer, size_t size, const char* text) noexcept;

/// The end of the pipe that the handlers of SIGINT, SIGTERM and the other
/// ending signals write the signal's number to, for tests; -1 before the
/// handlers are installed.
int SignalPipeWriteDescriptor() noexcept;

}  // namespace internal

}  // namespace Logging
}  // namespace Zorvik

#endif  // ZVCORE_LOGGING_CRASHHANDLERS_H
