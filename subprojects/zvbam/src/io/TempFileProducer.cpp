#include "io/TempFileProducer.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "io/FileUtils.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace {

constexpr size_t SuffixDigits = 16;
const std::string TempExtension = ".tmp";
// "." + the digits + ".tmp"
constexpr size_t SuffixLength = 1 + SuffixDigits + 4;

std::string Hex(const uint64_t value)
{
    char digits[SuffixDigits + 1];
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(value));
    return digits;
}

std::string RandomSuffix()
{
    thread_local std::mt19937_64 generator{std::random_device{}() ^
                                           static_cast<uint64_t>(::getpid())};
    return Hex(generator());
}

// Whether the name ends in "." + 16 lower-case hexadecimal digits + ".tmp".
bool EndsInTempSuffix(const std::string& name)
{
    if (name.size() <= SuffixLength) return false;
    const size_t dot = name.size() - SuffixLength;
    if (name[dot] != '.') return false;
    for (size_t i = dot + 1; i < dot + 1 + SuffixDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return name.compare(dot + 1 + SuffixDigits, TempExtension.size(), TempExtension) == 0;
}

// The stem of the short temporary names of a target (a name without
// folder): "." + 16 hexadecimal digits of a fixed hash (64-bit FNV-1a) of the
// target's name with its temporary suffixes taken off. A temporary of a
// temporary therefore shares the stem of the final name, which a later run
// can work out again.
std::string ShortStem(std::string target)
{
    while (EndsInTempSuffix(target))
        target.resize(target.size() - SuffixLength);
    uint64_t hash = 14695981039346656037ull;
    for (const char c : target) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return "." + Hex(hash);
}

// A temporary name in the target's folder that does not grow the target's
// own name, for targets whose name is already close to the file system's
// limit on name length.
std::string ShortTempName(const std::string& target, const std::string& digits)
{
    return ParentDirectory(target) + "/" + ShortStem(BaseName(target)) + "." + digits +
           TempExtension;
}

// The longest name the target's folder takes; the usual limit when the
// folder cannot be asked.
size_t NameLimitOfFolder(const std::string& target)
{
    const long limit = ::pathconf(ParentDirectory(target).c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

}  // namespace

std::string TempFileProducer::TempFilenameLike(const std::string& target)
{
    const std::string digits(SuffixDigits, '0');
    const std::string name = target + "." + digits + TempExtension;
    if (name.size() < PATH_MAX && BaseName(name).size() <= NameLimitOfFolder(target)) return name;
    return ShortTempName(target, digits);
}

bool TempFileProducer::IsTempFilenameOf(const std::string& name, const std::string& target)
{
    // Most names in a folder end otherwise: they are passed over before the
    // target's name is hashed.
    if (!EndsInTempSuffix(name)) return false;
    const std::string shortStem = ShortStem(target);
    std::string rest = name;
    while (EndsInTempSuffix(rest)) {
        rest.resize(rest.size() - SuffixLength);
        if (rest == target || rest == shortStem) return true;
    }
    return false;
}

TempFileProducer::TempFileProducer(std::string targetFilename)
    : targetFilename_{std::move(targetFilename)}
{
    int error = 0;
    bool shortNames = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = shortNames ? ShortTempName(targetFilename_, RandomSuffix())
                                            : targetFilename_ + "." + RandomSuffix() + TempExtension;
        if (CreateAndRegister(name)) return;
        error = errno;
        if (error == ENAMETOOLONG && !shortNames) {
            shortNames = true;
            continue;
        }
        if (error != EEXIST) break;
    }
    throw std::runtime_error{"could not create temporary file for '" +
                             Utility::QuotedPath(targetFilename_) +
                             "': " + std::strerror(error)};
}

bool TempFileProducer::CreateAndRegister(const std::string& name)
{
    // A signal's clean-up must not come between the creation and the
    // registration: it would miss the file and end the process.
    const Utility::FileCreationScope scope;
    // O_EXCL: never opens an existing file; O_NOFOLLOW: never a link.
    // 0666 leaves the permissions to the umask, as for any new file.
    // Open for reading too: a scratch file is read back before it goes.
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) return false;
    tempFilename_ = name;
    registration_ = Utility::TemporaryFileRegistration{tempFilename_};
    return true;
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
    int error = 0;
    {
        // The target may be a registered name (the temporary of a run's
        // output), which a signal's clean-up removes: the rename must not
        // bring it back after that.
        const Utility::FileCreationScope scope;
        if (std::rename(tempFilename_.c_str(), targetFilename_.c_str()) == 0) {
            done_ = true;
            registration_.Release();
            return;
        }
        error = errno;
    }
    Discard();
    throw std::runtime_error{"could not rename '" + Utility::QuotedPath(tempFilename_) + "' to '" +
                             Utility::QuotedPath(targetFilename_) + "': " + std::strerror(error)};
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
