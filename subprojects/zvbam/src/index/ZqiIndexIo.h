#ifndef ZVBAM_INDEX_ZQIINDEXIO_H
#define ZVBAM_INDEX_ZQIINDEXIO_H

#include <cstddef>
#include <string>

#include <htslib/bgzf.h>

#include "index/ZqiRawData.h"

namespace Zorvik {
namespace BAM {
namespace internal {

// Moves indexes between .zqi files and ZqiRawData.
//
// An index file is outside input: the loader trusts none of its counts. It
// grows every column while the data actually arrive, so a damaged read count
// cannot make it allocate more than the file holds, and a file that ends
// inside a group is reported as a format error instead of yielding zeros.
// Writes the bytes; a failed BGZF write throws std::runtime_error.
void BgzfWriteChecked(BGZF* fp, const void* data, size_t length);

class ZqiIndexIo
{
public:
    static void Load(ZqiRawData& index, const std::string& filename);
    static void Save(const ZqiRawData& index, const std::string& filename);
    static void LoadFromDataSet(ZqiRawData& index, const DataSet& dataset);

    static void ReadHeader(ZqiRawData& index, BGZF* fp);
    static void CheckColumnCount(size_t expected, size_t found, const std::string& column);

    static void CheckBasicCounts(const ZqiBasicData& data, uint32_t numReads);
    static void CheckMappedCounts(const ZqiMappedData& data, uint32_t numReads);
    static void CheckBarcodeCounts(const ZqiBarcodeData& data, uint32_t numReads);
};

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
