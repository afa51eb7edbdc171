#include "OutputSet.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <streambuf>
#include <utility>
#include <vector>

#include "OutputPrefix.h"
#include "dataset/DataSet.h"
#include "io/FileUtils.h"
#include "io/TempFileProducer.h"
#include "logging/Logging.h"
#include "utility/BoundedText.h"
#include "utility/TemporaryFiles.h"

namespace Zorvik {
namespace Utility {

namespace {

// A stream buffer over a file descriptor that keeps the reason of the first
// failed write, so that a full disk or the file-size limit is reported as
// such and not as a vague stream failure.
class DescriptorBuffer : public std::streambuf
{
public:
    explicit DescriptorBuffer(int fd) : fd_{fd}, buffer_(1 << 16) { ResetPutArea(); }
    ~DescriptorBuffer() override
    {
        if (fd_ >= 0) ::close(fd_);
    }

    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    /// Writes what is buffered and closes; false (see Error) on any failure.
    bool Close()
    {
        Drain();
        if (fd_ >= 0) {
            if (::close(fd_) != 0 && error_ == 0) error_ = errno;
            fd_ = -1;
        }
        return error_ == 0;
    }

    int Error() const { return error_; }

protected:
    int_type overflow(int_type c) override
    {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return Drain() ? 0 : -1; }

private:
    void ResetPutArea() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

    bool Drain()
    {
        const char* data = pbase();
        size_t size = static_cast<size_t>(pptr() - pbase());
        ResetPutArea();
        if (error_ != 0) return false;
        while (size > 0) {
            const ssize_t written = ::write(fd_, data, size);
            if (written < 0) {
                if (errno == EINTR) continue;
                error_ = errno;
                return false;
            }
            data += written;
            size -= static_cast<size_t>(written);
        }
        return true;
    }

    int fd_;
    std::vector<char> buffer_;
    int error_ = 0;
};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The canonical form of an existing path; empty when it cannot be resolved.
std::string RealPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string resolved{real};
    std::free(real);
    return resolved;
}

[[noreturn]] void Refuse(const std::string& filename, const std::string& problem)
{
    throw std::runtime_error{"Output file " + QuotedPath(filename) + " " + problem};
}

// Why no file can have the name, or nothing when one can: found out now,
// not when the finished outputs are moved into place after all the work.
std::string NameProblem(const std::string& filename)
{
    const std::string pathLimit = std::to_string(PATH_MAX - 1) + " bytes a path may have";
    if (filename.size() >= PATH_MAX)
        return "cannot be written: its path is longer than the " + pathLimit;
    // A folder that cannot be asked (-1) is left to the checks of the folder.
    const long limit = ::pathconf(FolderOf(filename).c_str(), _PC_NAME_MAX);
    const std::string name = BAM::BaseName(filename);
    if (limit > 0 && name.size() > static_cast<size_t>(limit))
        return "cannot be written: its name is " + std::to_string(name.size()) +
               " bytes long, but a name in its folder may have at most " + std::to_string(limit);
    // The output is written under a temporary name first, whose path is
    // longer; the index builder writes temporaries of the index's own.
    std::string temporary = BAM::TempFileProducer::TempFilenameLike(filename);
    if (EndsWith(filename, ".zqi")) temporary = BAM::TempFileProducer::TempFilenameLike(temporary);
    if (temporary.size() >= PATH_MAX)
        return "cannot be written: the path of its temporary file would be " +
               std::to_string(temporary.size()) + " bytes long, longer than the " + pathLimit;
    return {};
}

void CheckNameFits(const std::string& filename)
{
    const std::string problem = NameProblem(filename);
    if (!problem.empty()) Refuse(filename, problem);
}

// Which file a name stands for, whatever the spelling of its path or the
// hard link it goes through.
using FileIdentity = std::pair<dev_t, ino_t>;

FileIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// The files a run uses: `paths` (links followed, as the run opens them), the
// file the current logger writes to and the files behind the standard
// streams. The descriptors stand for a log file however its name was
// spelled, and for a standard stream redirected to a file of any name.
std::vector<FileIdentity> FilesInUse(const std::vector<std::string>& paths)
{
    std::vector<FileIdentity> files;
    struct stat info;
    for (const std::string& path : paths)
        if (::stat(path.c_str(), &info) == 0) files.push_back(IdentityOf(info));
    const int log = Logging::Logger::Current().RawDescriptor();
    for (const int fd : {log, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (fd >= 0 && ::fstat(fd, &info) == 0) files.push_back(IdentityOf(info));
    return files;
}

// The paths in the folder of `filename` named like its temporaries, sorted.
std::vector<std::string> TemporaryNamesOf(const std::string& filename)
{
    const size_t slash = filename.rfind('/');
    const std::string folder = FolderOf(filename);
    const std::string stem = BAM::BaseName(filename);
    std::vector<std::string> paths;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return paths;
    while (const dirent* entry = ::readdir(listing))
        if (BAM::TempFileProducer::IsTempFilenameOf(entry->d_name, stem))
            paths.push_back(slash == std::string::npos ? entry->d_name
                                                       : folder + "/" + entry->d_name);
    ::closedir(listing);
    std::sort(paths.begin(), paths.end());
    return paths;
}

void LogInfo(const char* function, const std::string& text)
{
    Logging::LogMessage(__FILE__, function, __LINE__, Logging::LogLevel::INFO,
                        Logging::Logger::Current())
        << text;
}

// Removes a temporary file that a killed run left, unless it is in use.
void RemoveStaleTemporary(const std::string& path, const std::vector<FileIdentity>& inUse,
                          const char* function)
{
    struct stat info;
    // Never a folder or whatever a symbolic link points to.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (std::find(inUse.begin(), inUse.end(), IdentityOf(info)) != inUse.end()) {
        LogInfo(function, "Kept a file named like a temporary file, as this run uses it: " +
                               QuotedPath(path));
        return;
    }
    if (::unlink(path.c_str()) == 0)
        LogInfo(function, "Removed temporary file of an earlier, interrupted run: " +
                               QuotedPath(path));
}

}  // namespace

namespace internal {

struct OutputEntry
{
    std::string Filename;
    std::string Resolved;
    std::unique_ptr<BAM::TempFileProducer> Temp;
    std::unique_ptr<DescriptorBuffer> Buffer;
    std::unique_ptr<std::ostream> Stream;
    bool Complete = false;
    bool Published = false;
};

}  // namespace internal

std::string ResolvedPath(const std::string& path)
{
    const std::string resolved = RealPath(path);
    return resolved.empty() ? OutputEntryPath(path) : resolved;
}

std::string OutputEntryPath(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const std::string name = BAM::BaseName(path);
    const std::string resolved = RealPath(folder);
    if (resolved.empty()) return path;
    return (resolved == "/" ? resolved : resolved + "/") + name;
}

std::vector<std::string> InputFilesOf(const std::string& input)
{
    std::vector<std::string> files{input};
    const BAM::DataSet dataset{input};
    for (const std::string& file : dataset.AllFiles()) {
        files.push_back(file);
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".bam") == 0)
            files.push_back(file + ".zqi");
    }
    return files;
}

void CheckOutputNamesFit(const std::vector<std::string>& filenames)
{
    for (const std::string& filename : filenames)
        CheckNameFits(filename);
}

bool OutputNameFits(const std::string& filename) { return NameProblem(filename).empty(); }

BAM::DataSetType InputDataSetType(const std::string& input)
{
    try {
        return BAM::DataSet{input}.Type();
    } catch (const std::exception& e) {
        throw std::runtime_error{"Input file " + QuotedPath(input) +
                                 " cannot be read as a dataset: " +
                                 e.what()};
    }
}

bool IsReadInput(BAM::DataSetType type)
{
    switch (type) {
        case BAM::DataSetType::ALIGNMENT_SET:
        case BAM::DataSetType::CONSENSUS_ALIGNMENT_SET:
        case BAM::DataSetType::CONSENSUS_READ_SET:
        case BAM::DataSetType::SUBREAD_SET:
        case BAM::DataSetType::TRANSCRIPT_SET:
            return true;
        default:
            return false;
    }
}

OutputSet::OutputSet(std::vector<std::string> inputs)
{
    for (const std::string& input : inputs)
        resolvedInputs_.push_back(ResolvedPath(input));
}

OutputSet::~OutputSet() { Discard(); }

void OutputSet::CheckTarget(const std::string& filename) const
{
    if (filename.empty()) throw std::runtime_error{"Output file name is empty"};
    CheckNameFits(filename);
    struct stat info;
    if (::lstat(filename.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) Refuse(filename, "is a folder");
        // Renaming onto a device or pipe would replace it by a plain file.
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            Refuse(filename, "is not a regular file");
    }
    const std::string folder = FolderOf(filename);
    if (::stat(folder.c_str(), &info) != 0)
        Refuse(filename, "cannot be written: its folder " + QuotedPath(folder) + " does not exist");
    if (!S_ISDIR(info.st_mode))
        Refuse(filename, "cannot be written: " + QuotedPath(folder) + " is not a folder");

    const std::string resolved = OutputEntryPath(filename);
    for (const std::string& input : resolvedInputs_)
        if (input == resolved)
            Refuse(filename, "would replace the input file " + QuotedPath(input));
    for (const auto& entry : entries_)
        if (entry->Resolved == resolved)
            Refuse(filename, "is written twice by this run");
}

void OutputSet::PrepareTargets(const std::vector<std::string>& filenames, const char* function)
{
    // Every name is checked before anything is removed: a run that refuses
    // its outputs leaves the folder as it found it.
    for (const std::string& filename : filenames)
        CheckTarget(filename);
    std::vector<std::string> used = resolvedInputs_;
    used.insert(used.end(), keptFiles_.begin(), keptFiles_.end());
    const std::vector<FileIdentity> inUse = FilesInUse(used);
    for (const std::string& filename : filenames)
        for (const std::string& path : TemporaryNamesOf(filename))
            RemoveStaleTemporary(path, inUse, function);
}

void OutputSet::KeepFiles(const std::vector<std::string>& paths)
{
    keptFiles_.insert(keptFiles_.end(), paths.begin(), paths.end());
}

internal::OutputEntry& OutputSet::Add(const std::string& filename)
{
    if (committed_ || discarded_)
        throw std::logic_error{"OutputSet: output added to a finished set: " +
                               QuotedPath(filename)};
    CheckTarget(filename);
    auto entry = std::make_unique<internal::OutputEntry>();
    entry->Filename = filename;
    entry->Resolved = OutputEntryPath(filename);
    try {
        entry->Temp = std::make_unique<BAM::TempFileProducer>(filename);
    } catch (const std::exception& e) {
        Refuse(filename, std::string{"cannot be written: "} + e.what());
    }
    entries_.push_back(std::move(entry));
    return *entries_.back();
}

std::ostream& OutputSet::AddText(const std::string& filename)
{
    internal::OutputEntry& entry = Add(filename);
    entry.Buffer = std::make_unique<DescriptorBuffer>(entry.Temp->ReleaseDescriptor());
    entry.Stream = std::make_unique<std::ostream>(entry.Buffer.get());
    return *entry.Stream;
}

std::ostream& OutputSet::Text(const std::string& filename)
{
    internal::OutputEntry& entry = Find(filename);
    if (!entry.Stream)
        throw std::logic_error{"OutputSet: not a text output: " + QuotedPath(filename)};
    return *entry.Stream;
}

const std::string& OutputSet::AddFile(const std::string& filename)
{
    internal::OutputEntry& entry = Add(filename);
    // The writer opens the file by name; holding a descriptor for every
    // output would run into the descriptor limit on large split outputs.
    ::close(entry.Temp->ReleaseDescriptor());
    return entry.Temp->TempFilename();
}

void OutputSet::Complete(const std::string& filename) { Find(filename).Complete = true; }

bool OutputSet::Contains(const std::string& filename) const
{
    for (const auto& entry : entries_)
        if (entry->Filename == filename) return true;
    return false;
}

internal::OutputEntry& OutputSet::Find(const std::string& filename)
{
    for (auto& entry : entries_)
        if (entry->Filename == filename) return *entry;
    throw std::logic_error{"OutputSet: unknown output " + QuotedPath(filename)};
}

void OutputSet::Commit()
{
    if (committed_) return;
    if (discarded_) throw std::logic_error{"OutputSet: commit after the set was discarded"};
    try {
        for (auto& entry : entries_) {
            if (entry->Buffer) {
                entry->Stream->flush();
                if (!entry->Buffer->Close())
                    Refuse(entry->Filename,
                           std::string{"could not be written: "} + std::strerror(entry->Buffer->Error()));
                entry->Complete = true;
            }
            if (!entry->Complete) Refuse(entry->Filename, "was not finished");
        }
        Publish();
    } catch (...) {
        Discard();
        throw;
    }
    committed_ = true;
}

void OutputSet::Publish()
{
    // A signal's clean-up waits for the renames to end, and once it has
    // begun they never start: a signal leaves either this run's whole set
    // in place or the outputs of an earlier run untouched, never a mix.
    const FileCreationScope scope;
    for (auto& entry : entries_) {
        try {
            entry->Temp->Commit();
        } catch (const std::exception& e) {
            Refuse(entry->Filename, std::string{"could not be moved into place: "} + e.what());
        }
        entry->Published = true;
    }
}

void OutputSet::Discard() noexcept
{
    if (committed_) return;
    discarded_ = true;
    for (auto& entry : entries_) {
        if (entry->Buffer) entry->Buffer->Close();
        if (entry->Published) {
            ::unlink(entry->Filename.c_str());
            entry->Published = false;
        } else if (entry->Temp) {
            entry->Temp->Discard();
        }
    }
}

}  // namespace Utility
}  // namespace Zorvik
