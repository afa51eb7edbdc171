#ifndef ZVBAM_INDEX_ZQIINDEXEDBAMREADER_H
#define ZVBAM_INDEX_ZQIINDEXEDBAMREADER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "index/ZqiFilter.h"
#include "index/ZqiRawData.h"
#include "io/BamFile.h"
#include "io/BamReader.h"

namespace Zorvik {
namespace BAM {

namespace internal {

// A run of consecutive accepted rows, read after one seek.
struct ZqiRowBlock
{
    uint64_t firstRow;
    uint64_t rowCount;
    int64_t virtualOffset;
};

class ZqiIndexedBamReaderPrivate;

}  // namespace internal

// Reads from one BAM file only the records whose .zqi rows a filter accepts,
// in file order. The filter is evaluated once per row when it is set; the
// accepted rows are then read run by run, one seek per run.
//
// The reader loads the file's index and checks it against the file
// (CheckZqiMatchesBam) before anything is read; every record read is then
// checked against its row as well.
class ZqiIndexedBamReader : public BamReader
{
public:
    // No filter yet: yields nothing until SetFilter is called.
    explicit ZqiIndexedBamReader(BamFile bamFile);
    explicit ZqiIndexedBamReader(const std::string& bamFilename);
    ZqiIndexedBamReader(const ZqiFilter& filter, BamFile bamFile);
    ZqiIndexedBamReader(const ZqiFilter& filter, const std::string& bamFilename);
    // Reads the given rows (ascending) of an index loaded once and shared
    // between readers, for callers that pick rows themselves instead of
    // loading and scanning the whole index per query. The index must be the
    // file's own, checked with CheckZqiMatchesBam where it was loaded: a
    // reader is opened for every query, and repeating the check each time
    // would cost each query two more block reads. Every record read is still
    // checked against its row.
    ZqiIndexedBamReader(BamFile bamFile, std::shared_ptr<const ZqiRawData> index,
                        const std::vector<uint64_t>& rows);
    ~ZqiIndexedBamReader() override;

    // Replaces the filter; the next record is the first one it accepts.
    ZqiIndexedBamReader& SetFilter(const ZqiFilter& filter);

    uint32_t NumReads() const;
    const ZqiFilter& Filter() const;
    const ZqiRawData& Index() const;

protected:
    int ReadRawData(BGZF* bgzf, bam1_t* b) override;

private:
    std::unique_ptr<internal::ZqiIndexedBamReaderPrivate> d_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
