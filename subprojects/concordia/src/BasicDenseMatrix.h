#ifndef CONCORDIA_BASICDENSEMATRIX_H
#define CONCORDIA_BASICDENSEMATRIX_H

#include <cstddef>
#include <memory>

#include "AbstractMatrix.h"

namespace Zorvik {
namespace Consensus {

/// A plain row-major matrix, for inspecting the recursion matrices.
class BasicDenseMatrix : public AbstractMatrix
{
public:
    /// The values are not initialised.
    BasicDenseMatrix(size_t rows, size_t columns);

    size_t Rows() const { return rows_; }
    size_t Columns() const { return columns_; }
    double Get(size_t row, size_t column) const { return values_[row * columns_ + column]; }
    void Set(size_t row, size_t column, double value) { values_[row * columns_ + column] = value; }

    void ToDenseArray(double** out, int* rows, int* columns) const override;
    /// The three statistics throw std::runtime_error "Unimplemented!".
    size_t UsedEntries() const override;
    float UsedEntriesRatio() const override;
    size_t AllocatedEntries() const override;

private:
    size_t columns_;
    size_t rows_;
    std::unique_ptr<double[]> values_;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_BASICDENSEMATRIX_H
