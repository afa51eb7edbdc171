/*
 * Constructs the index column containers and derives per-row indel counts from the mapped columns.
 * The sized constructors only reserve capacity, so each column starts empty and is filled by
 * appending. Loading from a file name sets the section flags and then hands the object to
 * ZqiIndexIo::Load.
 */
#include "index/ZqiRawData.h"

#include "index/ZqiIndexIo.h"

namespace Zorvik {
namespace BAM {

ZqiBasicData::ZqiBasicData(const size_t numReads)
{
    rgId.reserve(numReads);
    qStart.reserve(numReads);
    qEnd.reserve(numReads);
    holeNumber.reserve(numReads);
    readQual.reserve(numReads);
    ctxt_flag.reserve(numReads);
    fileOffset.reserve(numReads);
    fileNumber.reserve(numReads);
}

ZqiMappedData::ZqiMappedData(const size_t numReads)
{
    tId.reserve(numReads);
    tStart.reserve(numReads);
    tEnd.reserve(numReads);
    aStart.reserve(numReads);
    aEnd.reserve(numReads);
    revStrand.reserve(numReads);
    nM.reserve(numReads);
    nMM.reserve(numReads);
    mapQV.reserve(numReads);
}

std::pair<uint32_t, uint32_t> ZqiMappedData::NumDeletedAndInsertedBasesAt(const uint64_t row) const
{
    const uint32_t matches = nM.at(row);
    const uint32_t mismatches = nMM.at(row);
    // Deletions are the reference span left after matches and mismatches, and insertions are the
    // same for the aligned query span. For example, tStart 100, tEnd 150, aStart 0, aEnd 48, nM 40
    // and nMM 5 give 5 deleted and 3 inserted.
    const uint32_t deleted = tEnd.at(row) - tStart.at(row) - matches - mismatches;
    const uint32_t inserted = aEnd.at(row) - aStart.at(row) - matches - mismatches;
    return {deleted, inserted};
}

uint32_t ZqiMappedData::NumDeletedBasesAt(const uint64_t row) const
{
    return NumDeletedAndInsertedBasesAt(row).first;
}

uint32_t ZqiMappedData::NumInsertedBasesAt(const uint64_t row) const
{
    return NumDeletedAndInsertedBasesAt(row).second;
}

ZqiReferenceData::ZqiReferenceData(const size_t numRefs) { entries.reserve(numRefs); }

ZqiBarcodeData::ZqiBarcodeData(const size_t numReads)
{
    bc_forward.reserve(numReads);
    bc_reverse.reserve(numReads);
    bc_qual.reserve(numReads);
}

ZqiRawData::ZqiRawData() = default;

ZqiRawData::ZqiRawData(std::string zqiFilename)
    : filename_{std::move(zqiFilename)}, sections_{MAPPED | REFERENCE | BARCODE}
{
    internal::ZqiIndexIo::Load(*this, filename_);
}

}  // namespace BAM
}  // namespace Zorvik
