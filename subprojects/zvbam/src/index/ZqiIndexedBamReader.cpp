#include "index/ZqiIndexedBamReader.h"

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "index/ZqiBamMatch.h"
#include "index/ZqiReadGroupFilters.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace internal {
namespace {

// The hole number and read-group number that the builder would have stored
// for this raw record, compared with the index row that sent the reader
// here. A record at a listed offset that is not the indexed one means the
// BAM file was rewritten after it was indexed; handing it out would give the
// caller another molecule's data without a word.
bool RecordMatchesRow(const bam1_t* b, const ZqiBasicData& basic, const uint64_t row)
{
    int32_t holeNumber = 0;
    if (const uint8_t* zm = bam_aux_get(b, "zm")) {
        switch (*zm) {
            case 'c': case 'C': case 's': case 'S': case 'i': case 'I':
                holeNumber = static_cast<int32_t>(bam_aux2i(zm));
                break;
            default:
                return true;  // not an integer tag: nothing to compare
        }
    }
    if (holeNumber != basic.holeNumber.at(row)) return false;

    // Only a read-group id that reads as a number is compared; anything else
    // is left alone rather than refused on a guess.
    if (const uint8_t* rg = bam_aux_get(b, "RG")) {
        if (*rg != 'Z') return true;
        const char* id = bam_aux2Z(rg);
        if (id == nullptr || *id == '\0') return true;
        try {
            if (ReadGroupIdToNumber(id) != basic.rgId.at(row)) return false;
        } catch (const std::invalid_argument&) {
            return true;
        } catch (const std::out_of_range&) {
            return true;
        }
    }
    return true;
}

}  // namespace

class ZqiIndexedBamReaderPrivate
{
public:
    explicit ZqiIndexedBamReaderPrivate(const std::string& zqiFilename)
        : index{std::make_shared<const ZqiRawData>(zqiFilename)}
    {}
    explicit ZqiIndexedBamReaderPrivate(std::shared_ptr<const ZqiRawData> loaded)
        : index{std::move(loaded)}
    {}

    void SetFilter(const ZqiFilter& newFilter)
    {
        filter = newFilter;
        blocks.clear();
        recordsReadInBlock = 0;
        numReads = 0;

        const uint32_t n = index->NumReads();
        if (n == 0) return;
        if (filter.IsEmpty()) {
            blocks.push_back({0, n, index->BasicData().fileOffset.at(0)});
            numReads = n;
            return;
        }

        std::vector<uint64_t> accepted;
        for (uint64_t row = 0; row < n; ++row)
            if (filter.Accepts(*index, row)) accepted.push_back(row);
        SetRows(accepted);
    }

    // Reads exactly the given rows (ascending, each below the row count).
    void SetRows(const std::vector<uint64_t>& rows)
    {
        blocks.clear();
        recordsReadInBlock = 0;
        numReads = 0;
        const uint32_t n = index->NumReads();
        std::deque<ZqiRowBlock> built;
        for (const uint64_t row : rows) {
            if (row >= n || (!built.empty() && row < built.back().firstRow + built.back().rowCount))
                throw std::invalid_argument{"index rows must be ascending and below " +
                                            std::to_string(n)};
            if (!built.empty() && built.back().firstRow + built.back().rowCount == row) {
                ++built.back().rowCount;
            } else {
                built.push_back({row, 1, index->BasicData().fileOffset.at(row)});
            }
        }
        blocks = std::move(built);
        numReads = static_cast<uint32_t>(rows.size());
    }

    ZqiFilter filter;
    std::shared_ptr<const ZqiRawData> index;
    std::deque<ZqiRowBlock> blocks;
    uint64_t recordsReadInBlock = 0;
    uint32_t numReads = 0;
};

}  // namespace internal

ZqiIndexedBamReader::ZqiIndexedBamReader(BamFile bamFile)
    : BamReader{std::move(bamFile)},
      d_{std::make_unique<internal::ZqiIndexedBamReaderPrivate>(File().ZqiFilename())}
{
    CheckZqiMatchesBam(*d_->index, File(), BgzfHandle());
    VirtualSeek(File().FirstRecordOffset());
}

ZqiIndexedBamReader::ZqiIndexedBamReader(const std::string& bamFilename)
    : ZqiIndexedBamReader{BamFile{bamFilename}}
{}

ZqiIndexedBamReader::ZqiIndexedBamReader(BamFile bamFile, std::shared_ptr<const ZqiRawData> index,
                                         const std::vector<uint64_t>& rows)
    : BamReader{std::move(bamFile)},
      d_{std::make_unique<internal::ZqiIndexedBamReaderPrivate>(std::move(index))}
{
    d_->SetRows(rows);
}

ZqiIndexedBamReader::ZqiIndexedBamReader(const ZqiFilter& filter, BamFile bamFile)
    : ZqiIndexedBamReader{std::move(bamFile)}
{
    SetFilter(filter);
}

ZqiIndexedBamReader::ZqiIndexedBamReader(const ZqiFilter& filter, const std::string& bamFilename)
    : ZqiIndexedBamReader{filter, BamFile{bamFilename}}
{}

ZqiIndexedBamReader::~ZqiIndexedBamReader() = default;

ZqiIndexedBamReader& ZqiIndexedBamReader::SetFilter(const ZqiFilter& filter)
{
    d_->SetFilter(filter);
    return *this;
}

uint32_t ZqiIndexedBamReader::NumReads() const { return d_->numReads; }

const ZqiFilter& ZqiIndexedBamReader::Filter() const { return d_->filter; }

const ZqiRawData& ZqiIndexedBamReader::Index() const { return *d_->index; }

int ZqiIndexedBamReader::ReadRawData(BGZF* bgzf, bam1_t* b)
{
    const auto mismatch = [this](const std::string& problem) {
        return ZqiMismatchError{*d_->index, File(), problem};
    };
    auto& blocks = d_->blocks;
    if (blocks.empty()) return -1;

    const auto& block = blocks.front();
    const uint64_t row = block.firstRow + d_->recordsReadInBlock;
    if (d_->recordsReadInBlock == 0 && bgzf_seek(bgzf, block.virtualOffset, SEEK_SET) != 0) {
        throw std::runtime_error{"could not seek in BAM file (" + Utility::QuotedPath(Filename()) +
                                 ")"};
    }
    const int status = bam_read1(bgzf, b);
    if (status < -1) {
        if (!internal::IndexFitsFileStart(*d_->index, File().FirstRecordOffset()))
            throw mismatch(internal::NoRecordAtRow(row));
        return status;  // the caller reports the damaged file
    }
    // The index lists a record here: the BAM file is shorter than its index
    // says, so the index is stale or the file was cut.
    if (status == -1) throw mismatch(internal::FileEndsBeforeRow(row));
    if (!internal::RecordMatchesRow(b, d_->index->BasicData(), row))
        throw mismatch(internal::OtherRecordAtRow(row));
    if (++d_->recordsReadInBlock == block.rowCount) {
        blocks.pop_front();
        d_->recordsReadInBlock = 0;
    }
    return status;
}

}  // namespace BAM
}  // namespace Zorvik
