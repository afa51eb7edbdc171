/*
 * Keeps a banded matrix in range by dividing each column by its largest stored value and keeping a
 * running sum of the logarithms of those divisors, so a cell's log value is log(Get) + LogScale.
 * Columns must be normalized in the filling direction, because each one adds to the total already
 * recorded for its neighbour on the side filled first.
 */
#include "ScaledMatrix.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Zorvik {
namespace Consensus {

namespace {

/// values[k] / divisor for every k, two at a time: each lane is the same
/// IEEE division as the scalar one, so the results are the same, and the
/// divider, the slowest unit a mutation test uses, does twice the work per
/// instruction.
void DivideAll(double* values, size_t count, double divisor)
{
    // k is shared with the scalar loop, which finishes what the pairs leave: for count 5 the pairs
    // cover entries 0 to 3 and the scalar loop entry 4.
    size_t k = 0;
#ifdef __SSE2__
    const __m128d d = _mm_set1_pd(divisor);
    for (; k + 2 <= count; k += 2)
        _mm_storeu_pd(values + k, _mm_div_pd(_mm_loadu_pd(values + k), d));
#endif
    for (; k < count; ++k)
        values[k] = values[k] / divisor;
}

}  // namespace

ScaledMatrix::ScaledMatrix(size_t rows, size_t columns, Direction direction)
    : SparseMatrix{rows, columns}, logScales_(columns, 0.0), direction_{direction}
{
}

const ScaledMatrix& ScaledMatrix::Null()
{
    // Built once on first use, with shape 0 × 0.
    static const ScaledMatrix null{0, 0, FORWARD};
    return null;
}

void ScaledMatrix::Reset(size_t rows, size_t columns)
{
    logScales_.assign(columns, 0.0);
    SparseMatrix::Reset(rows, columns);
}

ScaledMatrix::Direction ScaledMatrix::SetDirection(Direction direction)
{
    const Direction previous = direction_;
    direction_ = direction;
    // Running sums built in one direction mean nothing when read in the other, so they restart at
    // 0.
    std::fill(logScales_.begin(), logScales_.end(), 0.0);
    return previous;
}

double ScaledMatrix::LogProdScales(size_t beginColumn, size_t endColumn) const
{
    const size_t n = Columns();
    // Forward sums run from column 0, so the divisors of [begin, end) are the total at end - 1
    // minus the total at begin - 1. For example, divisors e and e² give scales 1 and 3, and
    // LogProdScales(0, 2) = 3. Reverse sums run from the last column, so the roles swap, and an
    // index past the end reads 0.
    if (direction_ == FORWARD)
        return (endColumn > 0 ? logScales_[endColumn - 1] : 0.0) -
               (beginColumn > 0 ? logScales_[beginColumn - 1] : 0.0);
    return (beginColumn < n ? logScales_[beginColumn] : 0.0) -
           (endColumn < n ? logScales_[endColumn] : 0.0);
}

void ScaledMatrix::NormalizeColumn(size_t column, size_t beginRow, size_t endRow)
{
    double maximum = 0.0;
    for (size_t r = beginRow; r < endRow; ++r)
        maximum = std::max(maximum, Get(r, column));  // NaN never replaces it
    NormalizeColumn(column, beginRow, endRow, maximum);
}

void ScaledMatrix::NormalizeColumn(size_t column, size_t beginRow, size_t endRow, double maximum)
{
    double previous = 0.0;
    if (direction_ == FORWARD && column > 0) previous = logScales_[column - 1];
    if (direction_ == REVERSE && column + 1 < Columns()) previous = logScales_[column + 1];

    // A maximum of 0 (every row 0, negative or NaN) or 1 divides nothing, so the column just takes
    // over its neighbour's total. For example, previous 2 and maximum 4 divide the cells by 4 and
    // give a scale of log 4 + 2 ≈ 3.386.
    if (maximum != 0.0 && maximum != 1.0) {
        SparseColumn* col = ColumnAt(column);
        if (beginRow < endRow && col->BeginRow() <= beginRow && endRow <= col->EndRow()) {
            // The usual case: the rows are stored, so no row can grow the column.
            DivideAll(col->Entries() + (beginRow - col->BeginRow()), endRow - beginRow, maximum);
        } else {
            // Rows outside the stored band read 0, and Set grows the column to hold them.
            for (size_t r = beginRow; r < endRow; ++r)
                col->Set(r, col->Get(r) / maximum);
        }
        logScales_[column] = std::log(maximum) + previous;
    } else {
        logScales_[column] = previous;
    }
    CloseColumn(beginRow, endRow);
}

void ScaledMatrix::ToDenseArray(double** out, int* rows, int* columns) const
{
    DenseCopy(out, rows, columns,
              [this](double value, size_t c) { return std::log(value) + logScales_[c]; });
}

std::ostream& operator<<(std::ostream& out, const ScaledMatrix& matrix)
{
    out << "MATRIX (" << matrix.Rows() << ", " << matrix.Columns() << ") BEGIN" << std::endl;
    const auto flags = out.flags();
    const auto precision = out.precision();
    out << std::fixed << std::setprecision(4);
    for (size_t r = 0; r < matrix.Rows(); ++r) {
        out << ' ';
        for (size_t c = 0; c < matrix.Columns(); ++c)
            out << ' ' << std::setw(9) << std::log(matrix.Get(r, c)) + matrix.LogScale(c);
        out << std::endl;
    }
    out << "END" << std::endl;
    out.flags(flags);
    out.precision(precision);
    return out;
}

}  // namespace Consensus
}  // namespace Zorvik
