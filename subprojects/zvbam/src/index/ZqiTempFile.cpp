/*
 * Creates a new file whose name is the prefix plus a random suffix, retrying when the name is
 * already taken.
 */
#include "index/ZqiTempFile.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace Zorvik {
namespace BAM {
namespace internal {

int CreateExclusiveFile(const std::string& prefix, std::string& createdName,
                        const std::string& failureMessage)
{
    // Each thread has its own generator, so no locking is needed; the process id is mixed into the
    // seed.
    thread_local std::mt19937_64 generator{std::random_device{}() ^
                                           static_cast<uint64_t>(::getpid())};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Room for sixteen hex digits of a 64-bit draw plus the terminating null.
        char suffix[17];
        std::snprintf(suffix, sizeof(suffix), "%016llx",
                      static_cast<unsigned long long>(generator()));
        const std::string name = prefix + "." + suffix;
        const int fd =
            ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            createdName = name;
            return fd;
        }
        // Only a name clash earns another try; any other error, such as a missing directory, ends
        // the loop and throws, and so do 100 clashes in a row.
        if (errno != EEXIST) break;
    }
    throw std::runtime_error{failureMessage};
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
