/*
 * Implements the composite record filter behind a private struct holding the composite kind and
 * the wrapped children. Public methods forward to that struct. Union and Intersection build a
 * composite whose children are the given filters, and Accepts walks the children, so nested
 * composites evaluate recursively through FilterWrapper. Copies duplicate the private struct and
 * moves transfer it.
 */
#include "index/ZqiFilter.h"

#include <stdexcept>

namespace Zorvik {
namespace BAM {

struct ZqiFilterPrivate
{
    explicit ZqiFilterPrivate(const ZqiFilter::CompositeKind k) : kind{k} {}

    bool Accepts(const ZqiRawData& index, const uint64_t row) const
    {
        // With no children, either kind accepts every row, so an empty union accepts too.
        if (children.empty()) return true;
        switch (kind) {
            case ZqiFilter::INTERSECT:
                // Stops at the first child that rejects the row; the UNION branch below stops at
                // the first child that accepts.
                for (const auto& child : children) {
                    if (!child.Accepts(index, row)) return false;
                }
                return true;
            case ZqiFilter::UNION:
                for (const auto& child : children) {
                    if (child.Accepts(index, row)) return true;
                }
                return false;
        }
        // Reached only for a kind value outside the enum, such as one cast from an integer.
        throw std::runtime_error{"invalid composite filter type in ZqiFilterPrivate::Accepts"};
    }

    ZqiFilter::CompositeKind kind;
    std::vector<internal::FilterWrapper> children;
};

namespace internal {

// Defined here, where the private struct is complete, so the header can hold the struct in a
// unique_ptr while it is still an incomplete type.
void ZqiFilterPrivateDeleter::operator()(ZqiFilterPrivate* p) const noexcept { delete p; }

}  // namespace internal

ZqiFilter::ZqiFilter() : ZqiFilter{INTERSECT} {}

ZqiFilter::ZqiFilter(const CompositeKind kind) : d_{new ZqiFilterPrivate{kind}} {}

ZqiFilter::ZqiFilter(const ZqiFilter& other) : d_{new ZqiFilterPrivate{*other.d_}} {}

ZqiFilter::ZqiFilter(ZqiFilter&& other) noexcept = default;

ZqiFilter& ZqiFilter::operator=(const ZqiFilter& other)
{
    if (this != &other) {
        // The copy is complete before the old children are released.
        std::unique_ptr<ZqiFilterPrivate, internal::ZqiFilterPrivateDeleter> copy{
            new ZqiFilterPrivate{*other.d_}};
        d_ = std::move(copy);
    }
    return *this;
}

ZqiFilter& ZqiFilter::operator=(ZqiFilter&& other) noexcept = default;

ZqiFilter::~ZqiFilter() = default;

ZqiFilter ZqiFilter::Union(std::vector<ZqiFilter> filters)
{
    // Each filter becomes exactly one child, even a composite, so its own kind is kept inside the
    // result.
    ZqiFilter result{UNION};
    for (auto& filter : filters) result.AddWrapped(internal::FilterWrapper{std::move(filter)});
    return result;
}

ZqiFilter ZqiFilter::Intersection(std::vector<ZqiFilter> filters)
{
    ZqiFilter result{INTERSECT};
    for (auto& filter : filters) result.AddWrapped(internal::FilterWrapper{std::move(filter)});
    return result;
}

void ZqiFilter::AddWrapped(internal::FilterWrapper wrapper)
{
    d_->children.push_back(std::move(wrapper));
}

bool ZqiFilter::IsEmpty() const { return d_->children.empty(); }

size_t ZqiFilter::NumChildren() const { return d_->children.size(); }

ZqiFilter::CompositeKind ZqiFilter::Kind() const { return d_->kind; }

bool ZqiFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    return d_->Accepts(index, row);
}

}  // namespace BAM
}  // namespace Zorvik
