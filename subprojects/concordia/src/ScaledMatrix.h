#ifndef CONCORDIA_SCALEDMATRIX_H
#define CONCORDIA_SCALEDMATRIX_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "SparseMatrix.h"

namespace Zorvik {
namespace Consensus {

/// A banded matrix whose columns are divided by their maximum, with the
/// logarithms of those divisors accumulated in the direction of filling: a
/// cell stands for Get(r, c) × exp(LogScale(c)). FORWARD (alpha and forward
/// extensions) accumulates columns 0..c, REVERSE (beta) columns c..last.
class ScaledMatrix : public SparseMatrix
{
public:
    enum Direction : int32_t
    {
        FORWARD = 0,
        REVERSE = 1
    };

    ScaledMatrix(size_t rows, size_t columns, Direction direction);

    /// The shared empty matrix: the guide of a recursion without one.
    static const ScaledMatrix& Null();

    /// Discards every column and takes the new shape with log scales 0; the
    /// direction stays.
    void Reset(size_t rows, size_t columns) override;

    Direction GetDirection() const { return direction_; }

    /// Sets the direction and every log scale to 0; the cells stay. Returns
    /// the previous direction.
    Direction SetDirection(Direction direction);

    double LogScale(size_t column) const { return logScales_[column]; }

    /// Sum of the logarithms of the divisors of columns [beginColumn,
    /// endColumn).
    double LogProdScales(size_t beginColumn, size_t endColumn) const;
    /// The same over all columns: the whole matrix's scale.
    double LogProdScales() const { return LogProdScales(0, Columns()); }

    /// Divides rows [beginRow, endRow) by their maximum (when it is neither 0
    /// nor 1; negative values and NaN never count), records the column's
    /// cumulative log scale and closes the column.
    void NormalizeColumn(size_t column, size_t beginRow, size_t endRow);

    /// The same with the maximum the caller tracked while it filled the rows.
    void NormalizeColumn(size_t column, size_t beginRow, size_t endRow, double maximum);

    /// Cells as log(stored value) + log scale of their column.
    void ToDenseArray(double** out, int* rows, int* columns) const override;

private:
    std::vector<double> logScales_;
    Direction direction_;
};

/// "MATRIX (rows, columns) BEGIN", one line per row of log values, "END".
std::ostream& operator<<(std::ostream& out, const ScaledMatrix& matrix);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_SCALEDMATRIX_H
