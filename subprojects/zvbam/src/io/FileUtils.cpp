#include "io/FileUtils.h"

#include <cerrno>
#include <istream>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace Zorvik {
namespace BAM {

std::string CurrentDirectory()
{
    constexpr size_t chunk = 1024;
    constexpr size_t limit = 20480;

    char first[chunk];
    if (::getcwd(first, chunk) != nullptr) {
        return std::string{first};
    }
    // Only ERANGE means the buffer was too small; any other failure cannot be cured by a bigger
    // buffer.
    if (errno != ERANGE) {
        throw std::runtime_error{"could not determine current working directory path"};
    }

    // Buffers grow by 1024 bytes, from 2048 up to 19456; a path that still does not fit ends in
    // the throw below.
    for (size_t size = 2 * chunk; size < limit; size += chunk) {
        std::unique_ptr<char[]> buffer{new char[size]};
        if (::getcwd(buffer.get(), size) != nullptr) {
            return std::string{buffer.get()};
        }
        if (errno != ERANGE) {
            throw std::runtime_error{"could not determine current working directory path"};
        }
    }
    throw std::runtime_error{
        "could determine current working directory - extremely long path"};
}

std::string ParentDirectory(const std::string& path)
{
    const auto slash = path.rfind('/');
    // A bare name such as "a.bam" has its parent in ".", while "/a.bam" gives the empty string,
    // since the slash sits at index 0.
    if (slash == std::string::npos) {
        return ".";
    }
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool PathExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::chrono::system_clock::time_point FileModificationTime(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        throw std::runtime_error{"could not get file timestamp"};
    }
    // st_mtime holds whole seconds, so any finer part of the timestamp is lost.
    const auto since = std::chrono::seconds{info.st_mtime};
    return std::chrono::system_clock::time_point{
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since)};
}

int64_t FileSizeOf(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        throw std::runtime_error{"could not determine file size"};
    }
    return static_cast<int64_t>(info.st_size);
}

std::string ResolveFilePath(const std::string& path, const std::string& baseDirectory)
{
    static const std::string scheme{"file://"};
    std::string result{path};
    const auto found = result.find(scheme);
    if (found == 0) {
        result.erase(0, scheme.size());
    } else if (found != std::string::npos) {
        throw std::runtime_error{"Malformed URI: scheme not at beginning"};
    }

    if (result.empty() || result.front() == '/') {
        return result;
    }
    // For example, "./a.bam" with base "/data" becomes "/data/a.bam"; only one "./" is taken off,
    // so ".././a" is kept as it is.
    if (result.compare(0, 2, "./") == 0) {
        result.erase(0, 2);
    }
    return baseDirectory + '/' + result;
}

std::vector<std::string> ReadFofnLines(std::istream& in)
{
    std::vector<std::string> lines;
    std::string line;
    // Lines are kept exactly as read: no trimming and no skipping of empty lines.
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace BAM
}  // namespace Zorvik
