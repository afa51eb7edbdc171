/*
 * Implements the per-row tests of the ZQI filter types. Each Accepts reads one row's column values
 * from an index and compares them through the shared column-compare base, deriving a value first
 * where needed: aligned length, identity, query length or clamped accuracy. Filters on alignment
 * or barcode columns first check that the index has those columns. A filter applied to an index of
 * unaligned or unbarcoded records therefore fails with a message naming the property and the
 * index. The ZMW modulo filter hashes hole numbers for sampling, and the two barcode filters join
 * forward and reverse barcode filters as a union or an intersection.
 */
#include "index/ZqiFilterTypes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace {

float ClampAccuracy(const float value)
{
    // Out-of-range values snap to the nearest bound: 1.2 becomes 1 and -0.1 becomes 0.
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;  // NaN passes unchanged
}

std::vector<float> ClampAccuracies(std::vector<float> values)
{
    for (auto& value : values) value = ClampAccuracy(value);
    return values;
}

std::string IndexName(const ZqiRawData& index)
{
    // An index with an empty file name is called just "the index" in error messages.
    return index.Filename().empty() ? std::string{"the index"}
                                    : "the index " + Utility::QuotedPath(index.Filename());
}

// The alignment columns, which an index of unaligned records does not have;
// out of range like any other missing column, but saying which.
const ZqiMappedData& MappedColumns(const ZqiRawData& index, const uint64_t row,
                                   const char* property)
{
    const ZqiMappedData& mapped = index.MappedData();
    // Only the reference-id column's length is checked here; a row past the end of a shorter
    // column still fails, through at() in the caller.
    if (row >= mapped.tId.size()) {
        throw std::out_of_range{std::string{"a filter on "} + property +
                                " needs aligned records, but " + IndexName(index) +
                                " has no alignment columns (its BAM file holds unaligned "
                                "records)"};
    }
    return mapped;
}

// The barcode columns, which an index of records without barcodes does not have.
const ZqiBarcodeData& BarcodeColumns(const ZqiRawData& index, const uint64_t row,
                                     const char* property)
{
    const ZqiBarcodeData& barcodes = index.BarcodeData();
    if (row >= barcodes.bc_forward.size()) {
        throw std::out_of_range{std::string{"a filter on "} + property +
                                " needs records with barcodes, but " + IndexName(index) +
                                " has no barcode columns"};
    }
    return barcodes;
}

}  // namespace

bool ZqiAlignedEndFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return CompareColumn(MappedColumns(index, row, "the aligned end").aEnd.at(row));
}

bool ZqiAlignedLengthFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    const auto& mapped = MappedColumns(index, row, "the aligned length");
    // Aligned span as end minus start: aStart 100 and aEnd 1600 give 1500.
    const uint32_t length = mapped.aEnd.at(row) - mapped.aStart.at(row);
    return CompareColumn(length);
}

bool ZqiAlignedStartFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return CompareColumn(MappedColumns(index, row, "the aligned start").aStart.at(row));
}

bool ZqiBarcodeForwardFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return CompareColumn(BarcodeColumns(index, row, "the forward barcode").bc_forward.at(row));
}

bool ZqiBarcodeQualityFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    // The column is signed on disk; a missing quality (-1) compares as 255.
    return CompareColumn(
        static_cast<uint8_t>(BarcodeColumns(index, row, "the barcode quality").bc_qual.at(row)));
}

bool ZqiBarcodeReverseFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return CompareColumn(BarcodeColumns(index, row, "the reverse barcode").bc_reverse.at(row));
}

bool ZqiIdentityFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    const auto& mapped = MappedColumns(index, row, "the identity");
    const auto& basic = index.BasicData();
    const auto delIns = mapped.NumDeletedAndInsertedBasesAt(row);
    // Errors are mismatches plus deleted and inserted bases, taken over the query span: nMM 10, 5
    // deletions, 5 insertions, qStart 0 and qEnd 1000 give 1 - 20/1000 = 0.98.
    const uint32_t errors = mapped.nMM.at(row) + delIns.first + delIns.second;
    const int32_t length = basic.qEnd.at(row) - basic.qStart.at(row);
    const float identity =
        1.0f - static_cast<float>(errors) / static_cast<float>(length);
    return CompareColumn(identity);
}

bool ZqiMapQualityFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return CompareColumn(MappedColumns(index, row, "the mapping quality").mapQV.at(row));
}

bool ZqiQueryEndFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return CompareColumn(index.BasicData().qEnd.at(row));
}

bool ZqiQueryLengthFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    const auto& basic = index.BasicData();
    const int32_t qEnd = basic.qEnd.at(row);
    const int32_t qStart = basic.qStart.at(row);
    // 32-bit wrapping difference, computed unsigned to stay well defined.
    const auto length = static_cast<int32_t>(static_cast<uint32_t>(qEnd) -
                                             static_cast<uint32_t>(qStart));
    // Example: qStart 200 and qEnd 1200 give 1000.
    return CompareColumn(length);
}

bool ZqiQueryStartFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return CompareColumn(index.BasicData().qStart.at(row));
}

bool ZqiReferenceEndFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return CompareColumn(MappedColumns(index, row, "the reference end").tEnd.at(row));
}

bool ZqiReferenceIdFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return CompareColumn(MappedColumns(index, row, "the reference").tId.at(row));
}

bool ZqiReferenceStartFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return CompareColumn(MappedColumns(index, row, "the reference start").tStart.at(row));
}

bool ZqiZmwFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return CompareColumn(index.BasicData().holeNumber.at(row));
}

bool ZqiLocalContextFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    const uint8_t flags = index.BasicData().ctxt_flag.at(row);
    // CONTAINS and NOT_CONTAINS are handled here only for a single value; with a list they go to
    // the list compare, which takes only EQUAL and NOT_EQUAL. Example: flags 0b0101 and value
    // 0b0100 share a bit, so CONTAINS accepts and NOT_CONTAINS rejects.
    if (!list_) {
        if (kind_ == Compare::CONTAINS) return (flags & value_) != 0;
        if (kind_ == Compare::NOT_CONTAINS) return (flags & value_) == 0;
    }
    return CompareColumn(flags);
}

// The threshold is clamped like the column: 1.5 becomes 1.0, so GREATER_THAN_EQUAL 1.5 accepts
// every row whose clamped accuracy is 1.0.
ZqiReadAccuracyFilter::ZqiReadAccuracyFilter(const float value, const Compare::Type kind)
    : internal::ZqiColumnCompareFilter<float>{ClampAccuracy(value), kind}
{}

ZqiReadAccuracyFilter::ZqiReadAccuracyFilter(std::vector<float> values, const Compare::Type kind)
    : internal::ZqiColumnCompareFilter<float>{ClampAccuracies(std::move(values)), kind}
{}

bool ZqiReadAccuracyFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    // Clamping the column too keeps both sides in [0, 1], so a stored 1.2 compares as 1.0.
    return CompareColumn(ClampAccuracy(index.BasicData().readQual.at(row)));
}

namespace internal {

uint32_t HashHoleNumber(const uint32_t holeNumber)
{
    // Changing any constant or step here changes which hole numbers a BOOST_HASH_COMBINE modulo
    // filter accepts.
    constexpr uint64_t m = 0xc6a4a7935bd1e995ULL;
    uint64_t seed = 0;
    // The hole number is mixed as two 16-bit halves, upper first: 0x00010002 gives x = 1, then x =
    // 2.
    for (const uint64_t x : {uint64_t{holeNumber >> 16}, uint64_t{holeNumber & 0xFFFFu}}) {
        uint64_t k = x * m;
        k ^= k >> 47;
        k *= m;
        seed ^= k;
        seed *= m;
        seed += 0xe6546b64;
    }
    // Only the low 32 bits of the 64-bit seed are kept.
    return static_cast<uint32_t>(seed);
}

}  // namespace internal

ZqiZmwModuloFilter::ZqiZmwModuloFilter(const uint32_t denominator, const uint32_t value,
                                       const FilterHash hash, const Compare::Type kind)
    : denominator_{denominator}, value_{value}, hash_{hash}, kind_{kind}
{
    // Refused here so that the remainder in Accepts never divides by zero.
    if (denominator_ == 0) {
        throw std::runtime_error{"ZMW modulo filter: the modulo (denominator) must not be 0"};
    }
}

bool ZqiZmwModuloFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    // With UINT32_CAST this value is itself the hash.
    uint32_t hashed = static_cast<uint32_t>(index.BasicData().holeNumber.at(row));
    switch (hash_) {
        case FilterHash::UINT32_CAST:
            break;
        case FilterHash::BOOST_HASH_COMBINE:
            hashed = internal::HashHoleNumber(hashed);
            break;
        // An unknown hash or compare kind fails on the first row tested, not when the filter is
        // built.
        default:
            throw std::runtime_error{"unsupported filter hash type"};
    }
    // Example: hole number 1234 with UINT32_CAST, denominator 10 and value 4 gives remainder 4, so
    // EQUAL accepts and LESS_THAN rejects.
    const uint32_t remainder = hashed % denominator_;
    switch (kind_) {
        case Compare::EQUAL:
            return remainder == value_;
        case Compare::NOT_EQUAL:
            return remainder != value_;
        case Compare::LESS_THAN:
            return remainder < value_;
        case Compare::LESS_THAN_EQUAL:
            return remainder <= value_;
        case Compare::GREATER_THAN:
            return remainder > value_;
        case Compare::GREATER_THAN_EQUAL:
            return remainder >= value_;
        default:
            throw std::runtime_error{"unsupported compare type requested"};
    }
}

// A union accepts a row when either barcode passes: with barcode 5 and NOT_EQUAL, a row with
// barcodes (5, 7) is accepted because the reverse barcode 7 differs.
ZqiBarcodeFilter::ZqiBarcodeFilter(const int16_t barcode, const Compare::Type kind)
    : filter_{ZqiFilter::Union({ZqiFilter{ZqiBarcodeForwardFilter{barcode, kind}},
                                ZqiFilter{ZqiBarcodeReverseFilter{barcode, kind}}})}
{}

bool ZqiBarcodeFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return filter_.Accepts(index, row);
}

// An intersection needs both sides: with 5, 7 and EQUAL, only rows with forward 5 and reverse 7
// pass.
ZqiBarcodesFilter::ZqiBarcodesFilter(const int16_t bcForward, const int16_t bcReverse,
                                     const Compare::Type kind)
    : filter_{ZqiFilter::Intersection({ZqiFilter{ZqiBarcodeForwardFilter{bcForward, kind}},
                                       ZqiFilter{ZqiBarcodeReverseFilter{bcReverse, kind}}})}
{}

bool ZqiBarcodesFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return filter_.Accepts(index, row);
}

}  // namespace BAM
}  // namespace Zorvik
