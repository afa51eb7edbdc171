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

/// Marks, for as long as it lives, a step that makes a name appear in the
/// file system which the clean-up must see whole: creating a temporary file
/// and registering it, opening a registered name again with O_CREAT,
/// renaming onto a registered name, and moving a run's finished outputs into
/// place. The clean-up of a process that a signal ends waits for the scopes
/// open at that moment before it removes anything, and a scope that would
/// begin after the clean-up started never does: its thread waits for the
/// end instead, as does a thread that leaves its last scope after the
/// clean-up began. So a file is either made and registered (or published)
/// before the clean-up looks, or not made at all, and the process still
/// ends by the signal.
///
/// Scopes nest; an inner scope of a thread that holds one is never refused,
/// since the clean-up is waiting for that thread. Keep a scope to the system
/// calls that need it: the clean-up waits for it only briefly (a few seconds
/// at most) before it goes on regardless.
class FileCreationScope
{
public:
    FileCreationScope() noexcept;
    ~FileCreationScope();

    FileCreationScope(const FileCreationScope&) = delete;
    FileCreationScope& operator=(const FileCreationScope&) = delete;
};

/// Removes every file whose name is registered and forgets the names.
/// Async-signal-safe. At exit() it runs once the scopes that other threads
/// hold have ended, so that outputs being moved into place all arrive.
void RemoveRegisteredTemporaryFiles() noexcept;

/// The same for a process that a signal is ending while its other threads
/// still run (the crash handlers): no FileCreationScope begins from now on,
/// the open ones are waited for, and a thread that registers a name outside
/// a scope removes that file at once and then waits for the end, so that no
/// temporary file appears after the clean-up. Async-signal-safe.
void RemoveTemporaryFilesAsTheProcessEnds() noexcept;

/// Number of names registered now (for tests).
int NumRegisteredTemporaryFiles() noexcept;

}  // namespace Utility
}  // namespace Zorvik

#endif  // ZVCORE_UTILITY_TEMPORARYFILES_H
