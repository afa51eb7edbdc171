#ifndef ZVBAM_INDEX_FILTERWRAPPER_H
#define ZVBAM_INDEX_FILTERWRAPPER_H

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace Zorvik {
namespace BAM {

class ZqiRawData;

namespace internal {

// Owning, type-erased handle of one filter inside a ZqiFilter, so that any
// mix of leaf types and nested composites can sit in one composite. Copies
// clone the held filter; moves transfer it.
class FilterWrapper
{
public:
    class WrapperInterface
    {
    public:
        virtual ~WrapperInterface() = default;
        virtual WrapperInterface* Clone() const = 0;
        virtual bool Accepts(const ZqiRawData& index, uint64_t row) const = 0;
    };

    template <typename T>
    class WrapperImpl final : public WrapperInterface
    {
    public:
        explicit WrapperImpl(T filter) : filter_{std::move(filter)} {}
        WrapperInterface* Clone() const override { return new WrapperImpl<T>{filter_}; }
        bool Accepts(const ZqiRawData& index, const uint64_t row) const override
        {
            return filter_.Accepts(index, row);
        }

    private:
        T filter_;
    };

    // Not for wrappers themselves: a non-const wrapper lvalue must reach the
    // copy constructor, not be wrapped a second time.
    template <typename T,
              typename = std::enable_if_t<!std::is_same<std::decay_t<T>, FilterWrapper>::value>>
    explicit FilterWrapper(T filter)
        : self_{std::make_unique<WrapperImpl<T>>(std::move(filter))}
    {}

    FilterWrapper(const FilterWrapper& other)
        : self_{other.self_ ? other.self_->Clone() : nullptr}
    {}

    FilterWrapper& operator=(const FilterWrapper& other)
    {
        if (this != &other) {
            std::unique_ptr<WrapperInterface> copy{other.self_ ? other.self_->Clone() : nullptr};
            self_ = std::move(copy);
        }
        return *this;
    }

    FilterWrapper(FilterWrapper&&) noexcept = default;
    FilterWrapper& operator=(FilterWrapper&&) noexcept = default;
    ~FilterWrapper() = default;

    bool Accepts(const ZqiRawData& index, const uint64_t row) const
    {
        return self_->Accepts(index, row);
    }

private:
    std::unique_ptr<WrapperInterface> self_;
};

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
