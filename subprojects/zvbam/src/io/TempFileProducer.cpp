#include "io/TempFileProducer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Zorvik {
namespace BAM {
namespace {

// The process umask without changing it (umask() itself would race with
// other threads creating files).
mode_t CurrentUmask()
{
    std::ifstream status{"/proc/self/status"};
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    return 022;
}

}  // namespace

TempFileProducer::TempFileProducer(std::string targetFilename)
    : targetFilename_{std::move(targetFilename)}
{
    static const std::string suffix{".tmp"};
    std::string pattern = targetFilename_ + ".XXXXXX" + suffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    // O_CREAT|O_EXCL: never opens an existing file or follows a link.
    fd_ = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd_ < 0) {
        throw std::runtime_error{"could not create temporary file for '" + targetFilename_ +
                                 "': " + std::strerror(errno)};
    }
    tempFilename_.assign(name.data());

    // mkstemp creates 0600; the finished file gets the usual permissions.
    if (::fchmod(fd_, 0666 & ~CurrentUmask()) != 0) {
        const int error = errno;
        ::close(fd_);
        ::unlink(tempFilename_.c_str());
        throw std::runtime_error{"could not set permissions of temporary file '" +
                                 tempFilename_ + "': " + std::strerror(error)};
    }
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
}

}  // namespace BAM
}  // namespace Zorvik
