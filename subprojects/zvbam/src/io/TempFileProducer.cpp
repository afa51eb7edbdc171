#include "io/TempFileProducer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace Zorvik {
namespace BAM {
namespace {

constexpr size_t SuffixDigits = 16;
const std::string TempExtension = ".tmp";

std::string RandomSuffix()
{
    thread_local std::mt19937_64 generator{std::random_device{}() ^
                                           static_cast<uint64_t>(::getpid())};
    char suffix[SuffixDigits + 1];
    std::snprintf(suffix, sizeof(suffix), "%016llx",
                  static_cast<unsigned long long>(generator()));
    return suffix;
}

// A temporary name in the target's folder that does not grow the target's
// own name, for targets whose name is already close to the file system's
// limit on name length.
std::string ShortTempName(const std::string& target)
{
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    return folder + "/." + RandomSuffix() + TempExtension;
}

}  // namespace

bool TempFileProducer::IsTempFilenameOf(const std::string& name, const std::string& target)
{
    if (name.size() != target.size() + 1 + SuffixDigits + TempExtension.size()) return false;
    if (name.compare(0, target.size(), target) != 0 || name[target.size()] != '.') return false;
    const size_t digits = target.size() + 1;
    for (size_t i = digits; i < digits + SuffixDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return name.compare(digits + SuffixDigits, TempExtension.size(), TempExtension) == 0;
}

TempFileProducer::TempFileProducer(std::string targetFilename)
    : targetFilename_{std::move(targetFilename)}
{
    int error = 0;
    bool shortNames = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = shortNames ? ShortTempName(targetFilename_)
                                            : targetFilename_ + "." + RandomSuffix() + TempExtension;
        // O_EXCL: never opens an existing file; O_NOFOLLOW: never a link.
        // 0666 leaves the permissions to the umask, as for any new file.
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            tempFilename_ = name;
            registration_ = Utility::TemporaryFileRegistration{tempFilename_};
            return;
        }
        error = errno;
        if (error == ENAMETOOLONG && !shortNames) {
            shortNames = true;
            continue;
        }
        if (error != EEXIST) break;
    }
    throw std::runtime_error{"could not create temporary file for '" + targetFilename_ +
                             "': " + std::strerror(error)};
}

TempFileProducer::~TempFileProducer() { Discard(); }

int TempFileProducer::ReleaseDescriptor()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void TempFileProducer::Commit()
{
    if (done_) return;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (std::rename(tempFilename_.c_str(), targetFilename_.c_str()) != 0) {
        const int error = errno;
        Discard();
        throw std::runtime_error{"could not rename '" + tempFilename_ + "' to '" +
                                 targetFilename_ + "': " + std::strerror(error)};
    }
    done_ = true;
    registration_.Release();
}

void TempFileProducer::Discard() noexcept
{
    if (done_) return;
    done_ = true;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    ::unlink(tempFilename_.c_str());
    registration_.Release();
}

}  // namespace BAM
}  // namespace Zorvik
