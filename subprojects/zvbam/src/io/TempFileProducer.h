#ifndef ZVBAM_IO_TEMPFILEPRODUCER_H
#define ZVBAM_IO_TEMPFILEPRODUCER_H

#include <string>

#include "utility/TemporaryFiles.h"

namespace Zorvik {
namespace BAM {

/// A fresh temporary file next to a target file name: created exclusively
/// under a unique name (never through an existing file or symbolic link),
/// open for reading and writing, given the target name only by an explicit,
/// checked Commit. A temporary file that was not committed is removed on
/// destruction, so a failed write never leaves anything under the target
/// name or behind it. While it exists, the temporary file is also removed
/// should the process end on a signal or through exit()
/// (utility/TemporaryFiles.h).
class TempFileProducer
{
public:
    explicit TempFileProducer(std::string targetFilename);
    ~TempFileProducer();

    TempFileProducer(const TempFileProducer&) = delete;
    TempFileProducer& operator=(const TempFileProducer&) = delete;

    /// Whether `name` (a file name without folder) is one this class gives a
    /// temporary file of a target named `target` (also without folder), or a
    /// temporary file of such a temporary file, and so on: target + "." + 16
    /// lower-case hexadecimal digits + ".tmp", once or more. A target whose
    /// name leaves no room for that suffix gets a hidden name instead: "."
    /// + 16 hexadecimal digits that a fixed hash of the target's name gives
    /// (the same for its temporaries' temporaries), then the suffix. Such a
    /// file outlives its run only when the process was killed outright.
    static bool IsTempFilenameOf(const std::string& name, const std::string& target);

    /// A path as long as the one a temporary file of `target` gets, its
    /// random digits all zero: the target's name with the suffix when that
    /// fits the folder's limit on a name and the system's on a path, the
    /// short hidden name otherwise. A run checks with it, before it writes
    /// anything, that its temporaries can be created.
    static std::string TempFilenameLike(const std::string& target);

    const std::string& TargetFilename() const { return targetFilename_; }
    const std::string& TempFilename() const { return tempFilename_; }

    /// The open descriptor of the temporary file; ownership passes to the
    /// caller with the first call (later calls give -1).
    int ReleaseDescriptor();

    /// Renames the temporary file to the target; std::runtime_error (and
    /// the temporary file removed) when the rename fails.
    void Commit();

    /// Removes the temporary file (nothing after a Commit).
    void Discard() noexcept;

private:
    /// Creates the file under `name` and registers it; false (errno set)
    /// when it cannot be created.
    bool CreateAndRegister(const std::string& name);

    std::string targetFilename_;
    std::string tempFilename_;
    int fd_ = -1;
    bool done_ = false;
    Utility::TemporaryFileRegistration registration_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
