#ifndef ZVBAM_INDEX_ZQIFILTER_H
#define ZVBAM_INDEX_ZQIFILTER_H

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "index/FilterWrapper.h"

namespace Zorvik {
namespace BAM {

class DataSet;
class Property;
class ZqiRawData;
class ZqiFilter;

struct ZqiFilterPrivate;

namespace internal {

struct ZqiFilterPrivateDeleter
{
    void operator()(ZqiFilterPrivate* p) const noexcept;
};

}  // namespace internal

// A record filter over .zqi index rows: a composite (all children must accept,
// or at least one must) of leaf filters and nested composites. Filters are
// values: copies are deep. A filter without children accepts every row.
class ZqiFilter
{
public:
    enum CompositeKind : int32_t
    {
        INTERSECT = 0,
        UNION = 1
    };

    // The filter of a dataset's "Filters" element: a union over its "Filter"
    // elements, each the intersection of its properties.
    // The non-const form adds an empty "Filters" element to a dataset that
    // has none.
    static ZqiFilter FromDataSet(const DataSet& dataset);
    static ZqiFilter FromDataSet(DataSet& dataset);

    // One "Property" element as a filter with exactly one child.
    static ZqiFilter FromDataSetProperty(const Property& property, const DataSet& dataset);

    static ZqiFilter Union(std::vector<ZqiFilter> filters);
    static ZqiFilter Intersection(std::vector<ZqiFilter> filters);

    ZqiFilter();
    explicit ZqiFilter(CompositeKind kind);

    // An intersection with the given leaf as its only child.
    template <typename T, typename = std::enable_if_t<
                              !std::is_same<std::decay_t<T>, ZqiFilter>::value &&
                              !std::is_same<std::decay_t<T>, CompositeKind>::value>>
    ZqiFilter(T filter) : ZqiFilter{INTERSECT}
    {
        AddWrapped(internal::FilterWrapper{std::move(filter)});
    }

    ZqiFilter(const ZqiFilter& other);
    ZqiFilter(ZqiFilter&& other) noexcept;
    ZqiFilter& operator=(const ZqiFilter& other);
    ZqiFilter& operator=(ZqiFilter&& other) noexcept;
    ~ZqiFilter();

    // Appends a leaf or a nested composite (which stays one child).
    template <typename T>
    ZqiFilter& Add(T filter)
    {
        AddWrapped(internal::FilterWrapper{std::move(filter)});
        return *this;
    }

    bool IsEmpty() const;
    size_t NumChildren() const;
    CompositeKind Kind() const;

    bool Accepts(const ZqiRawData& index, uint64_t row) const;

private:
    void AddWrapped(internal::FilterWrapper wrapper);

    std::unique_ptr<ZqiFilterPrivate, internal::ZqiFilterPrivateDeleter> d_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
