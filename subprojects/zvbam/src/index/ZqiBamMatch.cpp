#include "index/ZqiBamMatch.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include <htslib/sam.h>

#include "index/ZqiBuilder.h"
#include "io/BamReader.h"
#include "record/BamRecord.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace {

std::string MismatchMessage(const std::string& zqiFilename, const std::string& bamFilename,
                            const std::string& problem)
{
    return "Index file '" + Utility::QuotedPath(zqiFilename) + "' does not belong to BAM file '" +
           Utility::QuotedPath(bamFilename) + "': it belongs to another file or is stale (" +
           problem + ")";
}

bool SameBits(const float a, const float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Reads the records where index rows point and compares them with the rows.
class MatchCheck
{
public:
    MatchCheck(const ZqiRawData& index, const BamFile& bam, BGZF* bgzf)
        : index_{index},
          bam_{bam},
          bgzf_{bgzf},
          record_{bam.Header()},
          fitsStart_{internal::IndexFitsFileStart(index, bam.FirstRecordOffset())}
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(bam.Filename(), error);
        if (!error) fileSize_ = size;
    }

    void Run()
    {
        const uint32_t n = index_.NumReads();
        if (n == 0) {
            Seek(bam_.FirstRecordOffset(), "the file's first record");
        } else {
            ExpectRowRecord(0);
            if (n > 1) ExpectRowRecord(n - 1);
        }
        ExpectEnd(n);
    }

private:
    ZqiMismatchError Mismatch(const std::string& problem) const
    {
        return ZqiMismatchError{index_, bam_, problem};
    }

    std::runtime_error Corrupted(const int status) const
    {
        return std::runtime_error{internal::CorruptedBamMessage(status, bam_.Filename())};
    }

    void Seek(const int64_t offset, const std::string& what)
    {
        // A virtual offset holds the compressed block's byte position in its
        // upper 48 bits.
        if (offset < 0 || static_cast<uint64_t>(offset >> 16) >= fileSize_ ||
            bgzf_seek(bgzf_, offset, SEEK_SET) != 0) {
            throw Mismatch("the position of " + what + " lies outside the file");
        }
    }

    // Whether a read that failed, started at the offset, met damage in the
    // file rather than a position this file has no record at. The file's
    // first record starts where its header ends, so failing there is damage.
    // Elsewhere only a block with a sound header whose data cannot be read or
    // inflated is, and only when the index fits the file's start: an offset
    // into the middle of a block (no block header there), past the end of
    // its block, or onto bytes that are no record says that the index
    // describes another file.
    bool MetDamage(const int64_t offset) const
    {
        if (!fitsStart_) return false;
        if (offset == bam_.FirstRecordOffset()) return true;
        const unsigned errors = bgzf_->errcode;
        return (errors & (BGZF_ERR_ZLIB | BGZF_ERR_IO)) != 0 && (errors & BGZF_ERR_HEADER) == 0;
    }

    void ExpectRowRecord(const uint32_t row)
    {
        const std::string name = "index row " + std::to_string(row);
        const int64_t offset = index_.BasicData().fileOffset.at(row);
        Seek(offset, name);
        const int status = bam_read1(bgzf_, record_.Impl().RawData().get());
        if (status == -1) throw Mismatch(internal::FileEndsBeforeRow(row));
        if (status < -1) {
            if (MetDamage(offset)) throw Corrupted(status);
            throw Mismatch(internal::NoRecordAtRow(row));
        }
        if (!RecordMatchesRow(row)) throw Mismatch(internal::OtherRecordAtRow(row));
    }

    // Reading on from the last row's record, or from the file's first record
    // for an index without rows, must meet the end of the file.
    void ExpectEnd(const uint32_t n)
    {
        const int status = bam_read1(bgzf_, record_.Impl().RawData().get());
        if (status >= 0)
            throw Mismatch("the file holds more records than the " + std::to_string(n) +
                           " its index lists");
        if (status < -1) {
            if (MetDamage(n == 0 ? bam_.FirstRecordOffset() : -1)) throw Corrupted(status);
            throw Mismatch(n == 0 ? "the data after the file's header is not a record"
                                  : "the data after the record of index row " +
                                        std::to_string(n - 1) + " is not a record");
        }
    }

    // The builder's values of the record read, compared with the row's.
    bool RecordMatchesRow(const uint32_t row)
    {
        const ZqiBasicData& basic = index_.BasicData();
        internal::ZqiRowValues values;
        try {
            values = internal::ZqiRowValuesFromRecord(record_, basic.fileOffset.at(row));
        } catch (const std::exception&) {
            return false;  // the builder could not have indexed this record
        }
        return values.rgId == basic.rgId.at(row) && values.qStart == basic.qStart.at(row) &&
               values.qEnd == basic.qEnd.at(row) && values.holeNumber == basic.holeNumber.at(row) &&
               SameBits(values.readQual, basic.readQual.at(row)) &&
               values.ctxtFlag == basic.ctxt_flag.at(row);
    }

    const ZqiRawData& index_;
    const BamFile& bam_;
    BGZF* bgzf_;
    BamRecord record_;
    bool fitsStart_;
    uint64_t fileSize_ = std::numeric_limits<uint64_t>::max();
};

}  // namespace

ZqiMismatchError::ZqiMismatchError(const std::string& zqiFilename, const std::string& bamFilename,
                                   const std::string& problem)
    : std::runtime_error{MismatchMessage(zqiFilename, bamFilename, problem)}
{}

ZqiMismatchError::ZqiMismatchError(const ZqiRawData& index, const BamFile& bam,
                                   const std::string& problem)
    : ZqiMismatchError{index.Filename().empty() ? bam.ZqiFilename() : index.Filename(),
                       bam.Filename(), problem}
{}

void CheckZqiMatchesBam(const ZqiRawData& index, const BamFile& bam, BGZF* bgzf)
{
    MatchCheck{index, bam, bgzf}.Run();
}

void CheckZqiMatchesBam(const ZqiRawData& index, const BamFile& bam)
{
    const std::unique_ptr<BGZF, int (*)(BGZF*)> bgzf{bgzf_open(bam.Filename().c_str(), "r"),
                                                     bgzf_close};
    if (!bgzf)
        throw std::runtime_error{"could not open BAM file: '" +
                                 Utility::QuotedPath(bam.Filename()) + "'"};
    CheckZqiMatchesBam(index, bam, bgzf.get());
}

namespace internal {

std::string NoRecordAtRow(const uint64_t row)
{
    return "no record starts at the position of index row " + std::to_string(row);
}

std::string FileEndsBeforeRow(const uint64_t row)
{
    return "the file ends before the record of index row " + std::to_string(row);
}

std::string OtherRecordAtRow(const uint64_t row)
{
    return "the record at the position of index row " + std::to_string(row) +
           " is not the one the index describes";
}

bool IndexFitsFileStart(const ZqiRawData& index, const int64_t firstRecordOffset)
{
    return index.NumReads() == 0 || index.BasicData().fileOffset.at(0) == firstRecordOffset;
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
