// The parts of the index builder and of the in-memory column groups that read
// BAM records.
#include <stdexcept>
#include <unordered_map>

#include <boost/numeric/conversion/cast.hpp>

#include "header/ReadGroupId.h"
#include "index/ZqiBuilder.h"
#include "index/ZqiRawData.h"
#include "record/BamRecord.h"
#include "record/RecordType.h"
#include "record/Tag.h"

namespace Zorvik {
namespace BAM {
namespace internal {
namespace {

// Maps a record type to the name that ComputeReadGroupId takes; a type missing from the table
// throws instead of yielding a name.
const std::string& RecordTypeName(const RecordType type)
{
    static const std::unordered_map<int32_t, std::string> names = {
        {static_cast<int32_t>(RecordType::ZMW), "ZMW"},
        {static_cast<int32_t>(RecordType::HQREGION), "HQREGION"},
        {static_cast<int32_t>(RecordType::SUBREAD), "SUBREAD"},
        {static_cast<int32_t>(RecordType::CCS), "CCS"},
        {static_cast<int32_t>(RecordType::SCRAP), "SCRAP"},
        {static_cast<int32_t>(RecordType::UNKNOWN), "UNKNOWN"},
        {static_cast<int32_t>(RecordType::TRANSCRIPT), "TRANSCRIPT"},
    };
    const auto found = names.find(static_cast<int32_t>(type));
    if (found == names.end()) throw std::runtime_error{"error: unknown RecordType encountered"};
    return found->second;
}

// The record's barcode pair with values above 32767 wrapped to negative, as
// the index stores them ((65535, 65535) is the "no barcode" pair -1, -1).
std::pair<int16_t, int16_t> BarcodePair(const BamRecord& record)
{
    // The checks run in order: first a missing tag, then a wrong type or length. The boost::get in
    // the condition runs only once the type has matched, so it cannot throw boost::bad_get.
    const Tag value = record.Impl().TagValue("bc");
    if (value.IsNull()) throw std::runtime_error{"barcode tag (bc) was requested but is missing"};
    if (value.Type() != TagType::UINT16_ARRAY ||
        boost::get<std::vector<uint16_t>>(value.Data()).size() != 2) {
        throw std::runtime_error{
            "barcode tag (bc) is malformed: should be a uint16_t array of size==2."};
    }
    const auto& ids = boost::get<std::vector<uint16_t>>(value.Data());
    return {static_cast<int16_t>(ids[0]), static_cast<int16_t>(ids[1])};
}

// CCS and TRANSCRIPT records are indexed as spanning their whole sequence, from 0 to its length,
// instead of by their query start and end.
bool HasNoQueryRange(const RecordType type)
{
    return type == RecordType::CCS || type == RecordType::TRANSCRIPT;
}

}  // namespace

int32_t ZqiReadGroupNumber(const BamRecord& record)
{
    // An empty base id falls back to the id computed from the movie name and the record type's
    // name.
    std::string id = record.ReadGroupBaseId();
    if (id.empty()) id = ComputeReadGroupId(record.MovieName(), RecordTypeName(record.Type()));
    // The id is parsed as base 16, so a non-hex id throws std::invalid_argument. Going through
    // uint32_t wraps ids above 7fffffff to negative, e.g. "ffffffff" gives -1.
    const unsigned long number = std::stoul(id, nullptr, 16);
    return static_cast<int32_t>(static_cast<uint32_t>(number));
}

ZqiRowValues ZqiRowValuesFromRecord(BamRecord& record, const int64_t virtualOffset)
{
    record.Impl().UpdateTagMap();
    record.ResetCachedPositions();

    ZqiRowValues row;
    row.rgId = ZqiReadGroupNumber(record);
    if (HasNoQueryRange(record.Type())) {
        row.qStart = 0;
        row.qEnd = record.Impl().SequenceLength();
    } else {
        row.qStart = record.QueryStart();
        row.qEnd = record.QueryEnd();
    }
    // An absent optional tag is stored as 0 rather than left at a sentinel.
    row.holeNumber = record.HasHoleNumber() ? record.HoleNumber() : 0;
    row.readQual = record.HasReadAccuracy() ? record.ReadAccuracy() : 0.0f;
    row.ctxtFlag = record.HasLocalContextFlags() ? record.LocalContextFlags() : 0;
    row.fileOffset = virtualOffset;

    row.tId = record.ReferenceId();
    // The uint32_t cast turns a negative coordinate such as -1 into 0xFFFFFFFF, the same value the
    // struct holds when nothing is set.
    row.tStart = static_cast<uint32_t>(record.ReferenceStart());
    row.tEnd = static_cast<uint32_t>(record.ReferenceEnd());
    row.aStart = static_cast<uint32_t>(record.AlignedStart());
    row.aEnd = static_cast<uint32_t>(record.AlignedEnd());
    row.revStrand = (record.AlignedStrand() == Strand::REVERSE) ? 1 : 0;
    const auto matches = record.NumMatchesAndMismatches();
    row.nM = static_cast<uint32_t>(matches.first);
    row.nMM = static_cast<uint32_t>(matches.second);
    row.mapQV = record.MapQuality();

    // Barcodes are read only when both the bc tag and its quality are present; otherwise the -1
    // defaults stay.
    if (record.HasBarcodes() && record.HasBarcodeQuality()) {
        const auto barcodes = BarcodePair(record);
        const auto quality = static_cast<int8_t>(record.BarcodeQuality());
        // A bc pair of (65535, 65535) with quality 255 narrows to -1, -1, -1 and is skipped. Any
        // other combination is stored, even when one part is negative.
        if (!(barcodes.first < 0 && barcodes.second < 0 && quality < 0)) {
            row.bcForward = barcodes.first;
            row.bcReverse = barcodes.second;
            row.bcQual = quality;
        }
    }
    return row;
}

}  // namespace internal

void ZqiBuilder::AddRecord(BamRecord& record, const int64_t virtualOffset)
{
    AddRow(internal::ZqiRowValuesFromRecord(record, virtualOffset));
}

// Appends one entry to each of the eight basic columns. It uses the same query-range and
// zero-default rules as ZqiRowValuesFromRecord but does not refresh the tag map or cached
// positions first.
void ZqiBasicData::AddRecord(const BamRecord& record, const int64_t offset)
{
    const RecordType type = record.Type();
    const bool noRange = (type == RecordType::CCS || type == RecordType::TRANSCRIPT);
    const int32_t readGroup = internal::ZqiReadGroupNumber(record);
    const int32_t start = noRange ? 0 : record.QueryStart();
    const int32_t end = noRange ? record.Impl().SequenceLength() : record.QueryEnd();
    const int32_t hole = record.HasHoleNumber() ? record.HoleNumber() : 0;
    const float accuracy = record.HasReadAccuracy() ? record.ReadAccuracy() : 0.0f;
    const uint8_t context = record.HasLocalContextFlags() ? record.LocalContextFlags() : 0;

    rgId.push_back(readGroup);
    qStart.push_back(start);
    qEnd.push_back(end);
    holeNumber.push_back(hole);
    readQual.push_back(accuracy);
    ctxt_flag.push_back(context);
    fileOffset.push_back(offset);
    // The file number column is 0 for every record added here.
    fileNumber.push_back(0);
}

// Appends one entry to each of the nine mapped columns; negative coordinates wrap to 0xFFFFFFFF
// through the uint32_t casts.
void ZqiMappedData::AddRecord(const BamRecord& record)
{
    const auto matches = record.NumMatchesAndMismatches();
    tId.push_back(record.ReferenceId());
    tStart.push_back(static_cast<uint32_t>(record.ReferenceStart()));
    tEnd.push_back(static_cast<uint32_t>(record.ReferenceEnd()));
    aStart.push_back(static_cast<uint32_t>(record.AlignedStart()));
    aEnd.push_back(static_cast<uint32_t>(record.AlignedEnd()));
    revStrand.push_back(record.AlignedStrand() == Strand::REVERSE ? 1 : 0);
    nM.push_back(static_cast<uint32_t>(matches.first));
    nMM.push_back(static_cast<uint32_t>(matches.second));
    mapQV.push_back(record.MapQuality());
}

// Appends -1 to all three barcode columns unless the record has both barcode tags and both ids are
// non-negative after the int16_t wrap.
void ZqiBarcodeData::AddRecord(const BamRecord& record)
{
    int16_t forward = -1;
    int16_t reverse = -1;
    int8_t quality = -1;
    if (record.HasBarcodes() && record.HasBarcodeQuality()) {
        const auto barcodes = internal::BarcodePair(record);
        if (barcodes.first >= 0 && barcodes.second >= 0) {
            forward = barcodes.first;
            reverse = barcodes.second;
            // numeric_cast throws rather than wrapping, so a quality above 127 makes AddRecord
            // throw instead of storing a negative value.
            quality = boost::numeric_cast<int8_t>(record.BarcodeQuality());
        }
    }
    bc_forward.push_back(forward);
    bc_reverse.push_back(reverse);
    bc_qual.push_back(quality);
}

}  // namespace BAM
}  // namespace Zorvik
