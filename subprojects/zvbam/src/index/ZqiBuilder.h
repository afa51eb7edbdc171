#ifndef ZVBAM_INDEX_ZQIBUILDER_H
#define ZVBAM_INDEX_ZQIBUILDER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "index/ZqiRawData.h"

namespace Zorvik {
namespace BAM {

class BamRecord;

namespace internal {

class ZqiBuilderPrivate;

// The 19 index values of one record, in the column order of the file.
struct ZqiRowValues
{
    int32_t rgId = 0;
    int32_t qStart = 0;
    int32_t qEnd = 0;
    int32_t holeNumber = 0;
    float readQual = 0.0f;
    uint8_t ctxtFlag = 0;
    int64_t fileOffset = 0;

    int32_t tId = -1;
    uint32_t tStart = 0xFFFFFFFFu;
    uint32_t tEnd = 0xFFFFFFFFu;
    uint32_t aStart = 0xFFFFFFFFu;
    uint32_t aEnd = 0xFFFFFFFFu;
    uint8_t revStrand = 0;
    uint32_t nM = 0;
    uint32_t nMM = 0;
    uint8_t mapQV = 255;

    int16_t bcForward = -1;
    int16_t bcReverse = -1;
    int8_t bcQual = -1;
};

// Extracts a record's row values by the builder's rules (tag map rebuilt and
// cached positions reset first, so the values reflect the record's bytes).
ZqiRowValues ZqiRowValuesFromRecord(BamRecord& record, int64_t virtualOffset);

// Read-group number of the rgId column: the base read-group id read as hex.
int32_t ZqiReadGroupNumber(const BamRecord& record);

// Tracks whether the records arrive in coordinate order and, while they do,
// which rows each reference occupies.
class ZqiReferenceRanges
{
public:
    explicit ZqiReferenceRanges(size_t numReferenceSequences);

    // False once the records have left coordinate order; std::out_of_range
    // ("map::at") for a reference id without an entry.
    bool AddRow(int32_t tId, int32_t position, uint32_t row);

    // Entries for references 0..n-1, then the one of unmapped records (-1).
    ZqiReferenceData Entries() const;

private:
    int32_t lastRefId_ = -1;
    int32_t lastPosition_ = -1;
    // Keyed by the reference id read as unsigned, so -1 sorts last.
    std::map<uint32_t, ZqiReferenceEntry> entries_;
};

}  // namespace internal

// Writes the .zqi index of a BAM file from its records, handed over once each
// in file order with their BGZF virtual offsets.
//
// Memory stays bounded: each of the 19 columns is collected in a 64 KiB buffer
// that is written, when full, to an uncompressed spill file next to the index;
// Close then writes the header and copies every column from the spill file.
// The spill file is created exclusively under a unique name and is removed
// whether the build succeeds or fails. The index is written under a temporary
// name and moved into place only once it is complete, so a failed build never
// leaves a file that looks like a finished index. Both are named as
// temporaries of the index (io/TempFileProducer.h), so a run that writes the
// same index again knows them should a build be killed outright.
class ZqiBuilder
{
public:
    ZqiBuilder(const std::string& zqiFilename, size_t numReferenceSequences,
               int compressionLevel, size_t numThreads);
    ZqiBuilder(const std::string& zqiFilename, int compressionLevel, size_t numThreads);

    ZqiBuilder(const ZqiBuilder&) = delete;
    ZqiBuilder& operator=(const ZqiBuilder&) = delete;

    // Finishes an unclosed builder, dropping any error (call Close to see it).
    ~ZqiBuilder() noexcept;

    // Appends one record's row.
    void AddRecord(BamRecord& record, int64_t virtualOffset);

    // Appends one row of ready values.
    void AddRow(const internal::ZqiRowValues& row);

    // Writes and completes the index file; errors reach the caller. After a
    // failure nothing of the build is left on disk. Does nothing when closed.
    void Close();

    // Gives the build up: removes the spill file and writes no index.
    void Abandon() noexcept;

    // Name of the spill file while the build is open.
    const std::string& SpillFilename() const;

private:
    std::unique_ptr<internal::ZqiBuilderPrivate> d_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
