#ifndef ZVCORE_UTILITY_TEMPORARYFILES_H
#define ZVCORE_UTILITY_TEMPORARYFILES_H

#include <string>

namespace Zorvik {
namespace Utility {

/// Keeps the name of one file that must not outlive a process which ends
/// before the file was finished (temporary files of writers, and the outputs
/// of a run while they are being moved into place).
///
/// The owner still removes or renames the file itself on every ordinary
/// path; the registration only covers the ends that skip destructors: a fatal
/// signal, SIGINT or SIGTERM (through the crash handlers) and exit(). A name
/// is forgotten when the registration is released or destroyed; the file
/// itself is left alone then.
///
/// Names are copied into fixed buffers when registered, so that removing
/// them needs nothing but unlink(2) and is safe inside a signal handler. A
/// name longer than the buffer is not registered (the file is then only
/// removed by its owner).
class TemporaryFileRegistration
{
public:
    TemporaryFileRegistration() = default;
    explicit TemporaryFileRegistration(const std::string& path);
    ~TemporaryFileRegistration();

    TemporaryFileRegistration(TemporaryFileRegistration&& other) noexcept;
    TemporaryFileRegistration& operator=(TemporaryFileRegistration&& other) noexcept;
    TemporaryFileRegistration(const TemporaryFileRegistration&) = delete;
    TemporaryFileRegistration& operator=(const TemporaryFileRegistration&) = delete;

    /// Forgets the name; the file stays as it is.
    void Release() noexcept;

    bool IsRegistered() const { return slot_ >= 0; }

private:
    int slot_ = -1;
};

/// Removes every file whose name is registered and forgets the names.
/// Async-signal-safe; called at exit().
void RemoveRegisteredTemporaryFiles() noexcept;

/// The same for a process that a signal is ending while its other threads
/// still run (the crash handlers): from now on, a thread that registers a
/// name removes that file at once and then waits for the end, so that no
/// temporary file appears after the clean-up. Async-signal-safe.
void RemoveTemporaryFilesAsTheProcessEnds() noexcept;

/// Number of names registered now (for tests).
int NumRegisteredTemporaryFiles() noexcept;

}  // namespace Utility
}  // namespace Zorvik

#endif  // ZVCORE_UTILITY_TEMPORARYFILES_H
