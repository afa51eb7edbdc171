#ifndef ZVBAM_INDEX_ZQITEMPFILE_H
#define ZVBAM_INDEX_ZQITEMPFILE_H

#include <string>

namespace Zorvik {
namespace BAM {
namespace internal {

// Creates a new file named prefix + "." + a random suffix, exclusively
// (O_EXCL, no symlink followed), so that nobody else's file is truncated or
// written through a planted link. Returns the open descriptor and stores the
// chosen name; throws std::runtime_error with `failureMessage` on failure.
int CreateExclusiveFile(const std::string& prefix, std::string& createdName,
                        const std::string& failureMessage);

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
