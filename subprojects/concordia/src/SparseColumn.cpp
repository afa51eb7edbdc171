/*
 * Manages the buffer behind one column's stored band. Reset reuses or replaces it for a new band,
 * Grow widens it around a row written outside the band, and each replacement counts toward
 * Reallocations.
 */
#include "SparseColumn.h"

#include <algorithm>

namespace Zorvik {
namespace Consensus {

namespace {
constexpr size_t margin = 8;
}

SparseColumn::SparseColumn(size_t rows, size_t beginRow, size_t endRow)
    : rows_{rows}, begin_{beginRow}, end_{endRow}, entries_(endRow - beginRow, 0.0)
{
}

void SparseColumn::Reset(size_t beginRow, size_t endRow)
{
    const size_t newSize = endRow - beginRow;
    const size_t oldSize = end_ - begin_;
    if (newSize > oldSize) {
        entries_.assign(newSize, 0.0);
        ++reallocations_;
    } else if (newSize < static_cast<size_t>(static_cast<double>(oldSize) * 0.8)) {
        // The band shrank by more than a fifth: give the memory back.
        std::vector<double>(newSize, 0.0).swap(entries_);
        ++reallocations_;
    } else {
        std::fill(entries_.begin(), entries_.end(), 0.0);
    }
    begin_ = beginRow;
    end_ = endRow;
}

void SparseColumn::Grow(size_t row)
{
    // For example, with band [10, 20) of 100 rows, row 25 gives [10, 33). Row 3 gives [0, 20),
    // with the old entries copied to offset 10.
    const size_t newBegin = row > margin ? std::min(row - margin, begin_) : 0;
    const size_t newEnd = std::min(std::max(row + margin, end_), rows_);
    std::vector<double> grown(newEnd - newBegin, 0.0);
    // Only the band's entries are copied, since a buffer kept by Reset can be longer than the
    // band.
    std::copy(entries_.begin(), entries_.begin() + (end_ - begin_),
              grown.begin() + (begin_ - newBegin));
    entries_.swap(grown);
    begin_ = newBegin;
    end_ = newEnd;
    ++reallocations_;
}

}  // namespace Consensus
}  // namespace Zorvik
