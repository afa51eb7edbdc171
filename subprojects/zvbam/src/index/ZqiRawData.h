#ifndef ZVBAM_INDEX_ZQIRAWDATA_H
#define ZVBAM_INDEX_ZQIRAWDATA_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zorvik {
namespace BAM {

class BamRecord;
class DataSet;

// Bits of the sections field of a .zqi header. The basic group has no bit of
// its own: every index carries it.
enum ZqiSection : uint16_t
{
    BASIC = 0,
    MAPPED = 1,
    REFERENCE = 2,
    BARCODE = 4,
};

// Version 3.0.2, the format version this library writes.
constexpr uint32_t ZqiCurrentVersion = 0x00030002;

// Columns every index has, one entry per record in file order.
struct ZqiBasicData
{
    ZqiBasicData() = default;
    explicit ZqiBasicData(size_t numReads);

    // Appends one record's values (the builder's rules); fileNumber gets 0.
    void AddRecord(const BamRecord& record, int64_t offset);

    std::vector<int32_t> rgId;
    std::vector<int32_t> qStart;
    std::vector<int32_t> qEnd;
    std::vector<int32_t> holeNumber;
    std::vector<float> readQual;
    std::vector<uint8_t> ctxt_flag;
    std::vector<int64_t> fileOffset;
    // In memory only: which file of a merged dataset index a row came from.
    std::vector<int16_t> fileNumber;
};

// Alignment columns, present when any record of the file is mapped.
struct ZqiMappedData
{
    ZqiMappedData() = default;
    explicit ZqiMappedData(size_t numReads);

    void AddRecord(const BamRecord& record);

    // (deleted, inserted) bases of a row, in wrapping unsigned arithmetic.
    std::pair<uint32_t, uint32_t> NumDeletedAndInsertedBasesAt(uint64_t row) const;
    uint32_t NumDeletedBasesAt(uint64_t row) const;
    uint32_t NumInsertedBasesAt(uint64_t row) const;

    std::vector<int32_t> tId;
    std::vector<uint32_t> tStart;
    std::vector<uint32_t> tEnd;
    std::vector<uint32_t> aStart;
    std::vector<uint32_t> aEnd;
    std::vector<uint8_t> revStrand;
    std::vector<uint32_t> nM;
    std::vector<uint32_t> nMM;
    std::vector<uint8_t> mapQV;
};

// Rows [beginRow, endRow) hold the records of reference tId.
struct ZqiReferenceEntry
{
    static constexpr uint32_t UNSET_ROW = 0xFFFFFFFFu;

    ZqiReferenceEntry() = default;
    explicit ZqiReferenceEntry(int32_t id) : tId{id} {}
    ZqiReferenceEntry(int32_t id, uint32_t begin, uint32_t end)
        : tId{id}, beginRow{begin}, endRow{end}
    {}

    bool operator==(const ZqiReferenceEntry& other) const
    {
        return tId == other.tId && beginRow == other.beginRow && endRow == other.endRow;
    }

    int32_t tId = -1;
    uint32_t beginRow = UNSET_ROW;
    uint32_t endRow = UNSET_ROW;
};

struct ZqiReferenceData
{
    ZqiReferenceData() = default;
    explicit ZqiReferenceData(size_t numRefs);

    std::vector<ZqiReferenceEntry> entries;
};

// Barcode columns, present when any record carries barcodes.
struct ZqiBarcodeData
{
    ZqiBarcodeData() = default;
    explicit ZqiBarcodeData(size_t numReads);

    void AddRecord(const BamRecord& record);

    std::vector<int16_t> bc_forward;
    std::vector<int16_t> bc_reverse;
    std::vector<int8_t> bc_qual;
};

// One .zqi index in memory: header values and column groups, one row per
// record of the indexed BAM file.
class ZqiRawData
{
public:
    // An empty index (version 3.0.2, no sections, no rows) to fill by hand.
    ZqiRawData();

    // Loads the index file; every loader failure propagates.
    explicit ZqiRawData(std::string zqiFilename);

    // One index over all BAM files of a dataset, file after file.
    explicit ZqiRawData(const DataSet& dataset);

    const std::string& Filename() const { return filename_; }
    uint32_t Version() const { return version_; }
    uint16_t FileSections() const { return sections_; }
    uint32_t NumReads() const { return numReads_; }

    bool HasSection(ZqiSection section) const { return (sections_ & section) != 0; }

    void Version(uint32_t version) { version_ = version; }
    void FileSections(uint16_t sections) { sections_ = sections; }
    void NumReads(uint32_t numReads) { numReads_ = numReads; }

    const ZqiBarcodeData& BarcodeData() const { return barcodeData_; }
    ZqiBarcodeData& BarcodeData() { return barcodeData_; }
    const ZqiMappedData& MappedData() const { return mappedData_; }
    ZqiMappedData& MappedData() { return mappedData_; }
    const ZqiReferenceData& ReferenceData() const { return referenceData_; }
    ZqiReferenceData& ReferenceData() { return referenceData_; }
    const ZqiBasicData& BasicData() const { return basicData_; }
    ZqiBasicData& BasicData() { return basicData_; }

private:
    std::string filename_;
    uint32_t version_ = ZqiCurrentVersion;
    uint16_t sections_ = 0;
    uint32_t numReads_ = 0;
    ZqiBarcodeData barcodeData_;
    ZqiMappedData mappedData_;
    ZqiReferenceData referenceData_;
    ZqiBasicData basicData_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
