/*
 * Implements BamFile, which validates a BAM file once and keeps only its name, its parsed header
 * and the virtual offset where its records begin. The private constructor opens the file, checks
 * its format, BGZF layer and EOF block, reads the header, and closes the handle when it returns.
 * Copies re-run that validation by name. The index helpers find .zqi and .bai files by name suffix
 * and judge them by modification time.
 */
#include "io/BamFile.h"

#include <stdexcept>

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/sam.h>

#include "io/FileUtils.h"
#include "io/HtsHandles.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace internal {

namespace {

// htslib verbosity used at every open; -1 stands for silent.
const int kHtslibVerbosity = -1;

}  // namespace

class BamFilePrivate
{
public:
    explicit BamFilePrivate(std::string filename) : filename_{std::move(filename)}
    {
        if (filename_ == "-") {
            throw std::runtime_error{
                "could not open BAM file: '-': standard input cannot be opened as a BAM "
                "file, because every reader reopens its file by name"};
        }

        // The constant -1 maps to HTS_LOG_OFF; this sets htslib's log level for the whole process,
        // not for this one file.
        hts_set_log_level(kHtslibVerbosity == -1 ? HTS_LOG_OFF
                                                 : static_cast<htsLogLevel>(kHtslibVerbosity));

        // Owned by unique_ptr, so every throw below closes the file, and it also closes when the
        // constructor returns, which is why no handle is kept.
        std::unique_ptr<htsFile, HtsFileCloser> fp{hts_open(filename_.c_str(), "rb")};
        if (!fp) {
            throw std::runtime_error{"could not open BAM file: '" + Utility::QuotedPath(filename_) + "'"};
        }
        if (hts_get_format(fp.get())->format != bam) {
            throw std::runtime_error{"expected BAM, unknown format in: '" +
                                     Utility::QuotedPath(filename_) + "'"};
        }
        BGZF* bgzf = BgzfOf(fp.get());
        if (bgzf == nullptr) {
            throw std::runtime_error{"could not open BAM file: '" + Utility::QuotedPath(filename_) + "'"};
        }

        // bgzf_check_EOF gives 1 for a present EOF block, 0 for a missing one and a negative value
        // on error; both failures throw, so a truncated file is refused at once.
        const int eof = bgzf_check_EOF(bgzf);
        if (eof == 0) {
            throw std::runtime_error{Utility::QuotedPath(filename_) + " : is missing EOF block\n"};
        }
        if (eof < 0) {
            throw std::runtime_error{Utility::QuotedPath(filename_) +
                                     " : unknown error while checking EOF block\n"};
        }

        std::unique_ptr<bam_hdr_t, HtslibHeaderDeleter> hdr{sam_hdr_read(fp.get())};
        header_ = BamHeaderFromHtslib(hdr.get());
        // Taken right after the header, this is the virtual offset where BamReader seeks before
        // reading its first record.
        firstRecordOffset_ = bgzf_tell(bgzf);
    }

    std::string filename_;
    BamHeader header_;
    int64_t firstRecordOffset_ = -1;
};

}  // namespace internal

BamFile::BamFile(std::string filename)
    : d_{std::make_unique<internal::BamFilePrivate>(std::move(filename))}
{}

// A copy reopens and validates the file by name and re-reads its header, so copying can throw and
// sees the file as it is now.
BamFile::BamFile(const BamFile& other)
    : d_{std::make_unique<internal::BamFilePrivate>(other.d_->filename_)}
{}

BamFile::BamFile(BamFile&& other) noexcept = default;

BamFile& BamFile::operator=(const BamFile& other)
{
    if (this != &other) {
        // Built before d_ is replaced, so a throw leaves this object as it was.
        auto reopened = std::make_unique<internal::BamFilePrivate>(other.d_->filename_);
        d_ = std::move(reopened);
    }
    return *this;
}

BamFile& BamFile::operator=(BamFile&& other) noexcept = default;

BamFile::~BamFile() = default;

const std::string& BamFile::Filename() const { return d_->filename_; }

const BamHeader& BamFile::Header() const { return d_->header_; }

int64_t BamFile::FirstRecordOffset() const { return d_->firstRecordOffset_; }

bool BamFile::IsZorvikBam() const { return !d_->header_.ZqBamVersion().empty(); }

int32_t BamFile::ReferenceIndex(const std::string& name) const
{
    return d_->header_.SequenceIndex(name);
}

bool BamFile::HasReference(const std::string& name) const
{
    return d_->header_.HasSequence(name);
}

std::string BamFile::ReferenceName(const int32_t id) const
{
    const auto& sequences = d_->header_.Sequences();
    // Negative ids and ids past the header's sequence count throw std::out_of_range instead of
    // indexing out of bounds.
    if (id < 0 || static_cast<size_t>(id) >= sequences.size()) {
        throw std::out_of_range{"reference id out of range: " + std::to_string(id)};
    }
    return sequences[static_cast<size_t>(id)].Name();
}

uint32_t BamFile::ReferenceLength(const int32_t id) const
{
    const auto& sequences = d_->header_.Sequences();
    if (id < 0 || static_cast<size_t>(id) >= sequences.size()) {
        throw std::out_of_range{"reference id out of range: " + std::to_string(id)};
    }
    // The header keeps lengths as text; std::stoul parses it and the result is cast to 32 bits.
    return static_cast<uint32_t>(std::stoul(sequences[static_cast<size_t>(id)].Length()));
}

uint32_t BamFile::ReferenceLength(const std::string& name) const
{
    return ReferenceLength(ReferenceIndex(name));
}

std::string BamFile::ZqiFilename() const { return d_->filename_ + ".zqi"; }

bool BamFile::HasZqiFile() const { return PathExists(ZqiFilename()); }

void BamFile::EnsureZqiFile() const
{
    // Only existence is tested, so an old index is kept; ZqiFileIsCurrent is the check for age.
    if (!HasZqiFile()) BuildZqiFile();
}

bool BamFile::ZqiFileIsCurrent() const
{
    // Equal modification times count as current.
    return FileModificationTime(ZqiFilename()) >= FileModificationTime(d_->filename_);
}

std::string BamFile::BaiFilename() const { return d_->filename_ + ".bai"; }

bool BamFile::HasBaiFile() const { return PathExists(BaiFilename()); }

void BamFile::BuildBaiFile() const
{
    // A min_shift of 0 asks htslib for a BAI index rather than a CSI index.
    if (sam_index_build(d_->filename_.c_str(), 0) != 0) {
        throw std::runtime_error{"could not build BAI index"};
    }
}

void BamFile::EnsureBaiFile() const
{
    if (!HasBaiFile()) BuildBaiFile();
}

bool BamFile::BaiFileIsCurrent() const
{
    return FileModificationTime(BaiFilename()) >= FileModificationTime(d_->filename_);
}

bool BamFile::HasEofBlock() const
{
    // A stream cannot be reopened, so it reports no EOF block instead of throwing.
    if (d_->filename_ == "-") {
        return false;
    }
    htsFile* fp = hts_open(d_->filename_.c_str(), "rb");
    if (fp == nullptr) {
        throw std::runtime_error{"could not open BAM file: '" + Utility::QuotedPath(d_->filename_) + "'"};
    }
    BGZF* bgzf = internal::BgzfOf(fp);
    // Unlike the constructor, a missing BGZF layer or a failed check yields false rather than an
    // exception.
    const bool present = bgzf != nullptr && bgzf_check_EOF(bgzf) == 1;
    hts_close(fp);
    return present;
}

}  // namespace BAM
}  // namespace Zorvik
