#ifndef ZVBAM_INDEX_ZQIFILTERTYPES_H
#define ZVBAM_INDEX_ZQIFILTERTYPES_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "index/Compare.h"
#include "index/ZqiFilter.h"
#include "index/ZqiRawData.h"

namespace Zorvik {
namespace BAM {

namespace internal {

// The shape every column compare filter shares: one value and a comparison
// kind, or a list of values tested for membership (EQUAL) or non-membership
// (NOT_EQUAL). Kinds are checked when a row is tested, not when built.
template <typename T>
class ZqiColumnCompareFilter
{
public:
    ZqiColumnCompareFilter(const T value, const Compare::Type kind) : value_{value}, kind_{kind}
    {}
    ZqiColumnCompareFilter(std::vector<T> values, const Compare::Type kind)
        : value_{}, list_{std::move(values)}, kind_{kind}
    {}

protected:
    bool CompareColumn(const T column) const
    {
        if (list_) return CompareList(column);
        return CompareSingle(column, value_, kind_);
    }

    bool CompareList(const T column) const
    {
        bool listed = false;
        for (const T entry : *list_) {
            if (entry == column) {
                listed = true;
                break;
            }
        }
        switch (kind_) {
            case Compare::EQUAL:
                return listed;
            case Compare::NOT_EQUAL:
                return !listed;
            default:
                throw std::runtime_error{"unsupported compare type on multivalue filter"};
        }
    }

    static bool CompareSingle(const T lhs, const T rhs, const Compare::Type kind)
    {
        switch (kind) {
            case Compare::EQUAL:
                return lhs == rhs;
            case Compare::NOT_EQUAL:
                return lhs != rhs;
            case Compare::LESS_THAN:
                return lhs < rhs;
            case Compare::LESS_THAN_EQUAL:
                return lhs <= rhs;
            case Compare::GREATER_THAN:
                return lhs > rhs;
            case Compare::GREATER_THAN_EQUAL:
                return lhs >= rhs;
            default:
                throw std::runtime_error{"unsupported compare type requested"};
        }
    }

    T value_;
    std::optional<std::vector<T>> list_;
    Compare::Type kind_;
};

}  // namespace internal

#define ZVBAM_DECLARE_COLUMN_FILTER(Name, Type)                                    \
    class Name : public internal::ZqiColumnCompareFilter<Type>                    \
    {                                                                              \
    public:                                                                        \
        using internal::ZqiColumnCompareFilter<Type>::ZqiColumnCompareFilter;     \
        bool Accepts(const ZqiRawData& index, uint64_t row) const;                \
    }

ZVBAM_DECLARE_COLUMN_FILTER(ZqiAlignedEndFilter, uint32_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiAlignedLengthFilter, uint32_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiAlignedStartFilter, uint32_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiBarcodeForwardFilter, int16_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiBarcodeQualityFilter, uint8_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiBarcodeReverseFilter, int16_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiIdentityFilter, float);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiMapQualityFilter, uint8_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiQueryEndFilter, int32_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiQueryLengthFilter, int32_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiQueryStartFilter, int32_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiReferenceEndFilter, uint32_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiReferenceIdFilter, int32_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiReferenceStartFilter, uint32_t);
ZVBAM_DECLARE_COLUMN_FILTER(ZqiZmwFilter, int32_t);

#undef ZVBAM_DECLARE_COLUMN_FILTER

// Local-context flags; besides the six comparisons, CONTAINS and NOT_CONTAINS
// test whether the row has any of the value's flag bits.
class ZqiLocalContextFilter : public internal::ZqiColumnCompareFilter<uint8_t>
{
public:
    using internal::ZqiColumnCompareFilter<uint8_t>::ZqiColumnCompareFilter;
    bool Accepts(const ZqiRawData& index, uint64_t row) const;
};

// Read accuracy, clamped into [0, 1] on both sides of the comparison.
class ZqiReadAccuracyFilter : public internal::ZqiColumnCompareFilter<float>
{
public:
    ZqiReadAccuracyFilter(float value, Compare::Type kind);
    ZqiReadAccuracyFilter(std::vector<float> values, Compare::Type kind);
    bool Accepts(const ZqiRawData& index, uint64_t row) const;
};

enum class FilterHash : int32_t
{
    UINT32_CAST = 0,
    BOOST_HASH_COMBINE = 1
};

// Samples molecules: hashed hole number modulo a denominator, compared with a
// remainder. A denominator of 0 has no remainder and is refused when built.
class ZqiZmwModuloFilter
{
public:
    ZqiZmwModuloFilter(uint32_t denominator, uint32_t value, FilterHash hash,
                       Compare::Type kind);
    bool Accepts(const ZqiRawData& index, uint64_t row) const;

private:
    uint32_t denominator_;
    uint32_t value_;
    FilterHash hash_;
    Compare::Type kind_;
};

// Either barcode of the row satisfies the kind.
class ZqiBarcodeFilter
{
public:
    ZqiBarcodeFilter(int16_t barcode, Compare::Type kind);
    bool Accepts(const ZqiRawData& index, uint64_t row) const;

private:
    ZqiFilter filter_;
};

// Forward barcode against the first value and reverse against the second.
class ZqiBarcodesFilter
{
public:
    ZqiBarcodesFilter(int16_t bcForward, int16_t bcReverse, Compare::Type kind);
    bool Accepts(const ZqiRawData& index, uint64_t row) const;

private:
    ZqiFilter filter_;
};

namespace internal {

// The hash kind BOOST_HASH_COMBINE of a hole number: boost's 64-bit combining
// step over its upper then lower 16 bits, from seed 0, low 32 bits kept.
uint32_t HashHoleNumber(uint32_t holeNumber);

}  // namespace internal

}  // namespace BAM
}  // namespace Zorvik

// The filters with logic of their own, so that this one header offers every
// filter type.
#include "index/ZqiNameFilters.h"
#include "index/ZqiReadGroupFilters.h"

#endif
