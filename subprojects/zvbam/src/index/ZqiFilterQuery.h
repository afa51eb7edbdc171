#ifndef ZVBAM_INDEX_ZQIFILTERQUERY_H
#define ZVBAM_INDEX_ZQIFILTERQUERY_H

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "index/ZqiFilter.h"
#include "index/ZqiIndexedBamReader.h"
#include "query/QueryBase.h"
#include "record/BamRecord.h"

namespace Zorvik {
namespace BAM {

class DataSet;

namespace internal {

// One file's reader with the record it yields next, already read.
struct ZqiReaderItem
{
    std::unique_ptr<BamReader> reader;
    BamRecord record;
};

}  // namespace internal

// Reads the accepted records of several BAM files through their indexes,
// file after file in ascending byte-wise order of the file names.
class ZqiFilterCompositeBamReader
{
public:
    ZqiFilterCompositeBamReader(const ZqiFilter& filter, const std::vector<std::string>& filenames);

    bool GetNext(BamRecord& record);
    uint32_t NumReads() const { return numReads_; }

private:
    std::deque<internal::ZqiReaderItem> queue_;
    std::vector<std::string> filenames_;
    uint32_t numReads_ = 0;
};

// The records of a dataset's BAM files that a filter accepts; every BAM file
// must have its .zqi index.
class ZqiFilterQuery : public internal::QueryBase<BamRecord>
{
public:
    ZqiFilterQuery(const ZqiFilter& filter, const DataSet& dataset);
    explicit ZqiFilterQuery(const DataSet& dataset);
    ~ZqiFilterQuery() override;

    bool GetNext(BamRecord& record) override;
    uint32_t NumReads() const;

private:
    std::unique_ptr<ZqiFilterCompositeBamReader> reader_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
