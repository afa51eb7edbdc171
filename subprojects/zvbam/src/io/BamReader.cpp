#include "io/BamReader.h"

#include <new>
#include <stdexcept>
#include <utility>

#include <htslib/hts.h>
#include <htslib/sam.h>

#include "io/HtsHandles.h"
#include "record/BamRecord.h"
#include "record/BamRecordImpl.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace internal {

class BamReaderPrivate
{
public:
    explicit BamReaderPrivate(BamFile file) : file_{std::move(file)}
    {
        htsFile_.reset(hts_open(file_.Filename().c_str(), "rb"));
        if (!htsFile_ || BgzfOf(htsFile_.get()) == nullptr) {
            throw std::runtime_error{"could not open BAM file for reading"};
        }
        if (!incoming_) throw std::bad_alloc{};
    }

    std::unique_ptr<htsFile, HtsFileCloser> htsFile_;
    BamFile file_;
    // Every record is read here first and handed over only once it is whole:
    // htslib empties the record it reads into before it knows whether one
    // follows, so reading straight into the caller's record would spoil it at
    // the end of the file.
    std::unique_ptr<bam1_t, HtslibRecordDeleter> incoming_{bam_init1()};
};

namespace {

std::string CorruptionReason(const int result)
{
    switch (result) {
        case -2: return "probably truncated";
        case -3: return "could not read BAM record's' core data";
        case -4: return "could not read BAM record's' variable-length data";
        default: return "unknown reason " + std::to_string(result);
    }
}

}  // namespace

std::string CorruptedBamMessage(const int readStatus, const std::string& filename)
{
    return "corrupted BAM file: " + CorruptionReason(readStatus) + " (" +
           Utility::QuotedPath(filename) + ")";
}

}  // namespace internal

namespace {

// Exchanges what two htslib records hold; each keeps its own memory policy.
void SwapContents(bam1_t& a, bam1_t& b) noexcept
{
    std::swap(a.core, b.core);
    std::swap(a.id, b.id);
    std::swap(a.data, b.data);
    std::swap(a.l_data, b.l_data);
    std::swap(a.m_data, b.m_data);
}

}  // namespace

BamReader::BamReader(BamFile file)
    : d_{std::make_unique<internal::BamReaderPrivate>(std::move(file))}
{
    VirtualSeek(d_->file_.FirstRecordOffset());
}

BamReader::BamReader(const std::string& filename) : BamReader{BamFile{filename}} {}

BamReader::~BamReader() = default;

bool BamReader::GetNext(BamRecord& record)
{
    const std::shared_ptr<bam1_t> raw = record.Impl().RawData();
    bam1_t& incoming = *d_->incoming_;
    const int result = ReadRawData(BgzfHandle(), &incoming);
    if (result == -1) {
        return false;
    }
    if (result < -1) throw std::runtime_error{internal::CorruptedBamMessage(result, Filename())};
    SwapContents(*raw, incoming);
    record.Impl().UpdateTagMap();
    record.Header(d_->file_.Header());
    record.ResetCachedPositions();
    return true;
}

int BamReader::ReadRawData(BGZF* bgzf, bam1_t* b) { return bam_read1(bgzf, b); }

void BamReader::VirtualSeek(const int64_t virtualOffset)
{
    if (bgzf_seek(BgzfHandle(), virtualOffset, SEEK_SET) != 0) {
        throw std::runtime_error{"Failed to seek in BAM file"};
    }
}

int64_t BamReader::VirtualTell() const { return bgzf_tell(BgzfHandle()); }

const BamFile& BamReader::File() const { return d_->file_; }

const std::string& BamReader::Filename() const { return d_->file_.Filename(); }

const BamHeader& BamReader::Header() const { return d_->file_.Header(); }

BGZF* BamReader::BgzfHandle() const { return internal::BgzfOf(d_->htsFile_.get()); }

}  // namespace BAM
}  // namespace Zorvik
