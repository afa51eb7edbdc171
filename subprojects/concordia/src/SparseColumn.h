#ifndef CONCORDIA_SPARSECOLUMN_H
#define CONCORDIA_SPARSECOLUMN_H

#include <cstddef>
#include <vector>

namespace Zorvik {
namespace Consensus {

/// The stored rows [BeginRow, EndRow) of one matrix column; every other row
/// reads 0. Stored rows that nobody wrote hold 0.
class SparseColumn
{
public:
    /// Exactly endRow - beginRow zeroed entries.
    SparseColumn(size_t rows, size_t beginRow, size_t endRow);

    double Get(size_t row) const
    {
        return (row >= begin_ && row < end_) ? entries_[row - begin_] : 0.0;
    }

    /// Stores the value, growing the stored rows (8 rows to spare on the side
    /// that grows) when the row lies outside them. Requires row < the
    /// matrix's row count.
    void Set(size_t row, double value)
    {
        if (row < begin_ || row >= end_) Grow(row);
        entries_[row - begin_] = value;
    }

    /// Stores [beginRow, endRow), all zero: keeps the buffer unless the new
    /// size is larger than the old one or smaller than 0.8 of it.
    void Reset(size_t beginRow, size_t endRow);

    size_t BeginRow() const { return begin_; }
    size_t EndRow() const { return end_; }
    /// The entry of BeginRow; valid until the next Set that grows the
    /// column or the next Reset.
    const double* Entries() const { return entries_.data(); }
    double* Entries() { return entries_.data(); }
    /// Entries of the buffer; at least EndRow - BeginRow.
    size_t Size() const { return entries_.size(); }
    size_t Capacity() const { return entries_.capacity(); }
    /// How often the buffer was replaced or resized.
    size_t Reallocations() const { return reallocations_; }

private:
    void Grow(size_t row);

    size_t rows_;
    size_t begin_;
    size_t end_;
    std::vector<double> entries_;
    size_t reallocations_ = 0;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_SPARSECOLUMN_H
