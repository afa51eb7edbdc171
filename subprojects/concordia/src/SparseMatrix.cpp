/*
 * Implements the column-by-column fill and the accounting of the banded matrix. ResetColumn and
 * CloseColumn bracket the filling of one column through currentColumn_, Reset throws every column
 * away, and the counts read the ranges recorded at close or the capacity each stored column holds.
 */
#include "SparseMatrix.h"

#include <algorithm>

namespace Zorvik {
namespace Consensus {

namespace {
constexpr size_t margin = 8;
}

SparseMatrix::SparseMatrix(size_t rows, size_t columns)
    : columns_(columns), rows_{rows}, usedRanges_(columns, {0, 0})
{
}

SparseMatrix::~SparseMatrix() = default;

void SparseMatrix::Reset(size_t rows, size_t columns)
{
    // Swapping with a fresh vector destroys every column and also releases the outer vector's
    // storage.
    std::vector<std::optional<SparseColumn>>(columns).swap(columns_);
    rows_ = rows;
    usedRanges_.assign(columns, {0, 0});
    currentColumn_ = -1;
}

void SparseMatrix::ResetColumn(size_t column, size_t beginRow, size_t endRow)
{
    currentColumn_ = static_cast<int64_t>(column);
    // Checked before subtracting so the row cannot wrap; example: rows [5, 20) on 100 rows store
    // rows [0, 28).
    const size_t begin = beginRow > margin ? beginRow - margin : 0;
    const size_t end = std::min(endRow + margin, rows_);
    if (!columns_[column])
        columns_[column].emplace(rows_, begin, end);
    else
        columns_[column]->Reset(begin, end);
}

void SparseMatrix::CloseColumn(size_t beginRow, size_t endRow)
{
    // With no column open, as after a second close, nothing is recorded.
    if (currentColumn_ < 0) return;
    usedRanges_[static_cast<size_t>(currentColumn_)] = {beginRow, endRow};
    currentColumn_ = -1;
}

void SparseMatrix::ToDenseArray(double** out, int* rows, int* columns) const
{
    DenseCopy(out, rows, columns, [](double value, size_t) { return value; });
}

size_t SparseMatrix::UsedEntries() const
{
    // Only closed columns count; a column never closed keeps its {0, 0} range.
    size_t used = 0;
    for (const auto& range : usedRanges_)
        used += range.second - range.first;
    return used;
}

float SparseMatrix::UsedEntriesRatio() const
{
    return static_cast<float>(UsedEntries()) / static_cast<float>(Rows() * Columns());
}

size_t SparseMatrix::AllocatedEntries() const
{
    size_t allocated = 0;
    for (const auto& column : columns_)
        if (column) allocated += column->Capacity();
    return allocated;
}

}  // namespace Consensus
}  // namespace Zorvik
