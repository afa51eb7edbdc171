#pragma once

#include <iterator>

namespace Zorvik {
namespace BAM {
namespace internal {

template <typename T>
class QueryBase;

// One-pass input iterator over a query. The begin iterator fetches the first
// item at once; an exhausted query turns it into the end iterator.
template <typename T>
class QueryIterator
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    QueryIterator() = default;
    explicit QueryIterator(QueryBase<T>* query) : query_{query}
    {
        if (query_ && !query_->GetNext(item_)) query_ = nullptr;
    }

    T& operator*() { return item_; }
    const T& operator*() const { return item_; }
    T* operator->() { return &item_; }
    const T* operator->() const { return &item_; }

    QueryIterator& operator++()
    {
        if (query_ && !query_->GetNext(item_)) query_ = nullptr;
        return *this;
    }

    bool operator==(const QueryIterator& other) const { return query_ == other.query_; }
    bool operator!=(const QueryIterator& other) const { return query_ != other.query_; }

private:
    QueryBase<T>* query_ = nullptr;
    T item_{};
};

// A query yields every item of a dataset, one at a time; there is no rewind.
template <typename T>
class QueryBase
{
public:
    using iterator = QueryIterator<T>;

    virtual ~QueryBase() = default;

    // Fills the item with the next one and returns true, or returns false
    // when the query is exhausted (the item's content is then unspecified).
    virtual bool GetNext(T& item) = 0;

    iterator begin() { return iterator{this}; }
    iterator end() { return iterator{}; }

protected:
    QueryBase() = default;
    QueryBase(const QueryBase&) = delete;
    QueryBase& operator=(const QueryBase&) = delete;
};

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
