#ifndef CONCORDIA_SPARSEMATRIX_H
#define CONCORDIA_SPARSEMATRIX_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "AbstractMatrix.h"
#include "SparseColumn.h"

namespace Zorvik {
namespace Consensus {

/// A matrix that stores a band of rows per column. Rows index read
/// positions, columns template positions. A recursion fills each column by
/// ResetColumn, Set for each computed cell, then CloseColumn with the rows it
/// declares meaningful (the used row range). No operation checks indices.
class SparseMatrix : public AbstractMatrix
{
public:
    SparseMatrix(size_t rows, size_t columns);
    ~SparseMatrix() override;

    SparseMatrix(const SparseMatrix&) = delete;
    SparseMatrix& operator=(const SparseMatrix&) = delete;

    /// Discards every column and takes the new shape.
    virtual void Reset(size_t rows, size_t columns);

    size_t Rows() const { return rows_; }
    size_t Columns() const { return columns_.size(); }
    bool IsNull() const { return rows_ == 0 && columns_.empty(); }

    /// The stored value; 0 for a column never reset or a row outside the
    /// column's stored rows.
    double Get(size_t row, size_t column) const
    {
        const auto& col = columns_[column];
        return col ? col->Get(row) : 0.0;
    }

    /// Requires the column to have been reset.
    void Set(size_t row, size_t column, double value) { columns_[column]->Set(row, value); }

    /// Makes the column current with zeroed stored rows around [beginRow,
    /// endRow): 8 rows to spare on each side, clipped to the matrix.
    void ResetColumn(size_t column, size_t beginRow, size_t endRow);

    /// Records [beginRow, endRow) as the current column's used row range and
    /// leaves no column current.
    void CloseColumn(size_t beginRow, size_t endRow);

    std::pair<size_t, size_t> UsedRowRange(size_t column) const { return usedRanges_[column]; }

    /// The column's storage; null before its first reset. The recursions
    /// read and write cells through it without a lookup per cell.
    const SparseColumn* ColumnAt(size_t column) const
    {
        return columns_[column] ? &*columns_[column] : nullptr;
    }
    SparseColumn* ColumnAt(size_t column) { return columns_[column] ? &*columns_[column] : nullptr; }

    void ToDenseArray(double** out, int* rows, int* columns) const override;
    size_t UsedEntries() const override;
    float UsedEntriesRatio() const override;
    size_t AllocatedEntries() const override;

protected:
    /// The row-major copy with each stored cell passed through `convert`
    /// and NaN for cells outside the stored rows.
    template <typename Convert>
    void DenseCopy(double** out, int* rows, int* columns, Convert convert) const;

    int64_t CurrentColumn() const { return currentColumn_; }

private:
    // Held in place, not one allocation each: a refill makes every column
    // anew.
    std::vector<std::optional<SparseColumn>> columns_;
    size_t rows_;
    int64_t currentColumn_ = -1;
    std::vector<std::pair<size_t, size_t>> usedRanges_;
};

template <typename Convert>
void SparseMatrix::DenseCopy(double** out, int* rows, int* columns, Convert convert) const
{
    const size_t nRows = Rows();
    const size_t nColumns = Columns();
    double* values = new double[nRows * nColumns];
    for (size_t r = 0; r < nRows; ++r) {
        for (size_t c = 0; c < nColumns; ++c) {
            const SparseColumn* col = ColumnAt(c);
            const bool stored = col != nullptr && r >= col->BeginRow() && r < col->EndRow();
            values[r * nColumns + c] =
                stored ? convert(col->Get(r), c) : std::numeric_limits<double>::quiet_NaN();
        }
    }
    *out = values;
    *rows = static_cast<int>(nRows);
    *columns = static_cast<int>(nColumns);
}

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_SPARSEMATRIX_H
