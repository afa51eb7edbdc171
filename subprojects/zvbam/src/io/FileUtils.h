#ifndef ZVBAM_IO_FILEUTILS_H
#define ZVBAM_IO_FILEUTILS_H

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace Zorvik {
namespace BAM {

/// Absolute path of the process's working directory.
std::string CurrentDirectory();

/// Text before the last '/'; "." when there is none.
std::string ParentDirectory(const std::string& path);

/// Text after the last '/'; the whole path when there is none.
std::string BaseName(const std::string& path);

/// True when the path's status can be read (file, directory, device...).
bool PathExists(const std::string& path);

/// Last modification time in whole seconds.
std::chrono::system_clock::time_point FileModificationTime(const std::string& path);

/// Size in bytes.
int64_t FileSizeOf(const std::string& path);

/// Strips a leading "file://", keeps absolute and empty paths, else joins
/// the path (without one leading "./") to the base directory.
std::string ResolveFilePath(const std::string& path, const std::string& baseDirectory);

/// Every line of the stream as read (empty lines and CRs kept).
std::vector<std::string> ReadFofnLines(std::istream& in);

}  // namespace BAM
}  // namespace Zorvik

#endif
