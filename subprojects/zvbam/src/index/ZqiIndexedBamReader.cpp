#include "index/ZqiIndexedBamReader.h"

#include <deque>
#include <stdexcept>
#include <vector>

namespace Zorvik {
namespace BAM {
namespace internal {

class ZqiIndexedBamReaderPrivate
{
public:
    explicit ZqiIndexedBamReaderPrivate(const std::string& zqiFilename) : index{zqiFilename} {}

    void SetFilter(const ZqiFilter& newFilter)
    {
        filter = newFilter;
        blocks.clear();
        recordsReadInBlock = 0;
        numReads = 0;

        const uint32_t n = index.NumReads();
        if (n == 0) return;
        if (filter.IsEmpty()) {
            blocks.push_back({0, n, index.BasicData().fileOffset.at(0)});
            numReads = n;
            return;
        }

        std::deque<ZqiRowBlock> built;
        uint32_t accepted = 0;
        for (uint64_t row = 0; row < n; ++row) {
            if (!filter.Accepts(index, row)) continue;
            ++accepted;
            if (!built.empty() && built.back().firstRow + built.back().rowCount == row) {
                ++built.back().rowCount;
            } else {
                built.push_back({row, 1, -1});
            }
        }
        for (auto& block : built) {
            block.virtualOffset = index.BasicData().fileOffset.at(block.firstRow);
        }
        blocks = std::move(built);
        numReads = accepted;
    }

    ZqiFilter filter;
    ZqiRawData index;
    std::deque<ZqiRowBlock> blocks;
    uint64_t recordsReadInBlock = 0;
    uint32_t numReads = 0;
};

}  // namespace internal

ZqiIndexedBamReader::ZqiIndexedBamReader(BamFile bamFile)
    : BamReader{std::move(bamFile)},
      d_{std::make_unique<internal::ZqiIndexedBamReaderPrivate>(File().ZqiFilename())}
{}

ZqiIndexedBamReader::ZqiIndexedBamReader(const std::string& bamFilename)
    : ZqiIndexedBamReader{BamFile{bamFilename}}
{}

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

const ZqiRawData& ZqiIndexedBamReader::Index() const { return d_->index; }

int ZqiIndexedBamReader::ReadRawData(BGZF* bgzf, bam1_t* b)
{
    auto& blocks = d_->blocks;
    if (blocks.empty()) return -1;

    const auto& block = blocks.front();
    if (d_->recordsReadInBlock == 0 && bgzf_seek(bgzf, block.virtualOffset, SEEK_SET) != 0) {
        throw std::runtime_error{"could not seek in BAM file"};
    }
    const int status = bam_read1(bgzf, b);
    if (status == -1) {
        // The index lists a record here: the BAM file is shorter than its
        // index says, so the index is stale or the file was cut.
        throw std::runtime_error{"BAM file ends before the records its ZQI index lists: " +
                                 Filename() + " (stale or damaged index " +
                                 File().ZqiFilename() + ")"};
    }
    if (++d_->recordsReadInBlock == block.rowCount) {
        blocks.pop_front();
        d_->recordsReadInBlock = 0;
    }
    return status;
}

}  // namespace BAM
}  // namespace Zorvik
