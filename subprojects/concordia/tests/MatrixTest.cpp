/*
 * Exercises sparse, scaled and dense matrices through AbstractMatrix. Sparse columns store only a
 * row range widened by a margin and read zero outside it. ScaledMatrix divides each column by its
 * largest value and keeps a running log scale that accumulates in its direction, forward or
 * reverse. ToDenseArray allocates an array that the caller must free. The tests follow the call
 * order the scaled matrix expects: ResetColumn, then Set, then NormalizeColumn or CloseColumn.
 */
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "BasicDenseMatrix.h"
#include "ScaledMatrix.h"

using namespace Zorvik::Consensus;

namespace {

// ToDenseArray writes a new array and its shape through the pointers; the unique_ptr<double[]>
// takes the array over, so delete[] frees it.
std::unique_ptr<double[]> Dense(const AbstractMatrix& m, int* rows, int* columns)
{
    double* out = nullptr;
    m.ToDenseArray(&out, rows, columns);
    return std::unique_ptr<double[]>{out};
}

}  // namespace

TEST(MatrixTest, CellsOutsideStoredRowsReadZeroAndDenseNaN)
{
    ScaledMatrix m{12, 3, ScaledMatrix::FORWARD};
    // A column that was never reset reads as 0 through Get.
    EXPECT_EQ(0.0, m.Get(4, 1));
    // Rows 5..6 plus the 8-row margin cover all 12 rows, so row 0 of column 1 is stored as zero,
    // while column 0 has no storage at all.
    m.ResetColumn(1, 5, 6);
    m.Set(5, 1, 0.5);
    m.CloseColumn(5, 6);
    int rows = 0;
    int columns = 0;
    SparseMatrix& sparse = m;
    double* raw = nullptr;
    // The qualified call skips ScaledMatrix's own ToDenseArray and gives raw values, with NaN for
    // unstored cells; the call through Dense gives logs, where a stored zero becomes -inf.
    sparse.SparseMatrix::ToDenseArray(&raw, &rows, &columns);
    std::unique_ptr<double[]> dense{raw};
    EXPECT_EQ(12, rows);
    EXPECT_EQ(3, columns);
    EXPECT_TRUE(std::isnan(dense[0 * 3 + 0]));  // column 0 never reset
    EXPECT_EQ(0.5, dense[5 * 3 + 1]);
    EXPECT_EQ(0.0, dense[0 * 3 + 1]);  // inside the margin
    const auto logs = Dense(m, &rows, &columns);
    EXPECT_DOUBLE_EQ(std::log(0.5), logs[5 * 3 + 1]);
    EXPECT_TRUE(std::isinf(logs[0 * 3 + 1]));
}

TEST(MatrixTest, ResetColumnKeepsAMarginOfEightRows)
{
    SparseMatrix small{12, 2};
    // The margin of 8 is clamped to the matrix: rows [5,10) of 12 become [max(0,5-8),
    // min(12,10+8)) = [0,12), and rows [20,21) of 100 become [12,29).
    small.ResetColumn(0, 5, 10);
    EXPECT_EQ(0u, small.ColumnAt(0)->BeginRow());
    EXPECT_EQ(12u, small.ColumnAt(0)->EndRow());
    SparseMatrix large{100, 2};
    large.ResetColumn(1, 20, 21);
    EXPECT_EQ(12u, large.ColumnAt(1)->BeginRow());
    EXPECT_EQ(29u, large.ColumnAt(1)->EndRow());
}

TEST(MatrixTest, ColumnBufferFollowsTheFourFifthsRule)
{
    struct Case
    {
        size_t NewStored;
        bool Kept;
        size_t Size;
    };
    // A 500-row column storing [100,200) is reset to 100+NewStored rows. For 85 or 80 rows (at
    // least four fifths of the 100-entry buffer, and no more than it) the buffer of 100 is kept;
    // 79 is too small and 120 too big, so both reallocate to the exact size. In every case the old
    // value at row 150 is cleared.
    for (const Case c : {Case{85, true, 100}, Case{80, true, 100}, Case{79, false, 79},
                         Case{120, false, 120}}) {
        SparseColumn column{500, 100, 200};
        column.Set(150, 3.0);
        column.Reset(100, 100 + c.NewStored);
        EXPECT_EQ(c.Size, column.Size()) << c.NewStored;
        EXPECT_EQ(c.Kept ? 0u : 1u, column.Reallocations()) << c.NewStored;
        EXPECT_EQ(0.0, column.Get(150)) << c.NewStored;
    }
}

TEST(MatrixTest, SetOutsideTheStoredRowsGrowsTheColumn)
{
    SparseColumn low{100, 20, 30};
    // Setting row 3, below the stored start 20, grows the range down to 0, keeps the end at 30,
    // keeps row 25's value and fills the new rows with zero.
    low.Set(25, 2.0);
    low.Set(3, 1.0);
    EXPECT_EQ(0u, low.BeginRow());
    EXPECT_EQ(30u, low.EndRow());
    EXPECT_EQ(1.0, low.Get(3));
    EXPECT_EQ(2.0, low.Get(25));
    for (size_t r = 0; r < 30; ++r) {
        if (r != 3 && r != 25) {
            EXPECT_EQ(0.0, low.Get(r)) << r;
        }
    }

    SparseColumn high{45, 20, 30};
    // Row 40 lies past the end 30, so the range grows to the row count 45, with one reallocation.
    high.Set(40, 1.0);
    EXPECT_EQ(20u, high.BeginRow());
    EXPECT_EQ(45u, high.EndRow());
    EXPECT_EQ(1u, high.Reallocations());
}

TEST(MatrixTest, NormalizeColumnScalesAndAccumulates)
{
    ScaledMatrix forward{4, 3, ScaledMatrix::FORWARD};
    forward.ResetColumn(0, 0, 1);
    forward.Set(0, 0, 1.0);
    // With a single value of 1.0 the maximum is 1, so the scale is log 1 = 0.
    forward.NormalizeColumn(0, 0, 1);
    EXPECT_EQ(0.0, forward.LogScale(0));
    forward.ResetColumn(1, 0, 3);
    forward.Set(0, 1, 0.25);
    forward.Set(1, 1, 0.5);
    // The maximum 0.5 divides the column, giving 1.0 and 0.5; the scale adds log 0.5 to the
    // previous column's 0.
    forward.NormalizeColumn(1, 0, 3);
    EXPECT_EQ(1.0, forward.Get(1, 1));
    EXPECT_EQ(0.5, forward.Get(0, 1));
    EXPECT_DOUBLE_EQ(std::log(0.5), forward.LogScale(1));
    EXPECT_EQ(0u, forward.UsedRowRange(1).first);
    EXPECT_EQ(3u, forward.UsedRowRange(1).second);

    // All zero or negative: nothing changes, the previous scale is copied.
    forward.ResetColumn(2, 0, 2);
    forward.Set(0, 2, -1.0);
    forward.NormalizeColumn(2, 0, 2);
    EXPECT_EQ(-1.0, forward.Get(0, 2));
    EXPECT_EQ(forward.LogScale(1), forward.LogScale(2));
    // Going forward, the product of all scales is the last column's running scale, and an empty
    // range [0,0) gives 0.
    EXPECT_EQ(forward.LogScale(2), forward.LogProdScales());
    EXPECT_EQ(0.0, forward.LogProdScales(0, 0));

    // Empty range: only the scale and the empty used range.
    forward.ResetColumn(2, 3, 3);
    forward.NormalizeColumn(2, 3, 3);
    EXPECT_EQ(forward.LogScale(1), forward.LogScale(2));
    // The used range records the empty [3,3).
    EXPECT_EQ(3u, forward.UsedRowRange(2).first);
    EXPECT_EQ(3u, forward.UsedRowRange(2).second);

    ScaledMatrix reverse{4, 3, ScaledMatrix::REVERSE};
    reverse.ResetColumn(2, 0, 1);
    reverse.Set(0, 2, 0.5);
    reverse.NormalizeColumn(2, 0, 1);
    EXPECT_DOUBLE_EQ(std::log(0.5), reverse.LogScale(2));  // last column: previous 0
    reverse.ResetColumn(1, 0, 1);
    reverse.Set(0, 1, 0.25);
    reverse.NormalizeColumn(1, 0, 1);
    // Reverse runs from the last column down: column 1's own 0.25 adds to column 2's log 0.5,
    // giving log 0.125.
    EXPECT_DOUBLE_EQ(std::log(0.125), reverse.LogScale(1));
    // LogProdScales(1, 2) covers column 1 alone, so it is that column's own factor 0.25, without
    // column 2's.
    EXPECT_DOUBLE_EQ(std::log(0.25), reverse.LogProdScales(1, 2));
    EXPECT_EQ(0.0, reverse.LogProdScales(0, 0));
    // In reverse, the product of all scales is column 0's running scale.
    EXPECT_EQ(reverse.LogScale(0), reverse.LogProdScales());
}

TEST(MatrixTest, SetDirectionZeroesScalesOnly)
{
    ScaledMatrix m{3, 2, ScaledMatrix::FORWARD};
    m.ResetColumn(0, 0, 1);
    m.Set(0, 0, 0.5);
    m.NormalizeColumn(0, 0, 1);
    EXPECT_NE(0.0, m.LogScale(0));
    // SetDirection returns the old direction and resets every log scale to 0, but leaves
    // normalized values in place (0.5 became 1.0).
    EXPECT_EQ(ScaledMatrix::FORWARD, m.SetDirection(ScaledMatrix::REVERSE));
    EXPECT_EQ(0.0, m.LogScale(0));
    EXPECT_EQ(1.0, m.Get(0, 0));
    EXPECT_EQ(ScaledMatrix::REVERSE, m.GetDirection());
}

TEST(MatrixTest, StatisticsAndReset)
{
    ScaledMatrix m{10, 4, ScaledMatrix::FORWARD};
    m.ResetColumn(0, 0, 3);
    m.NormalizeColumn(0, 0, 3);
    m.ResetColumn(1, 2, 6);
    m.NormalizeColumn(1, 2, 6);
    // Used entries are the ranges given to NormalizeColumn: 3 + 4 = 7, out of 10*4 = 40 cells.
    EXPECT_EQ(7u, m.UsedEntries());
    EXPECT_FLOAT_EQ(7.0f / 40.0f, m.UsedEntriesRatio());
    // Each column's storage spans all 10 rows, because the 8-row margin stretches both [0,3) and
    // [2,6) to the row count.
    EXPECT_EQ(10u + 10u, m.AllocatedEntries());
    // Reset drops all storage and takes the new shape, but keeps the direction.
    m.Reset(5, 2);
    EXPECT_EQ(0u, m.UsedEntries());
    EXPECT_EQ(0u, m.AllocatedEntries());
    EXPECT_EQ(5u, m.Rows());
    EXPECT_EQ(2u, m.Columns());
    EXPECT_EQ(ScaledMatrix::FORWARD, m.GetDirection());
    // A 0-by-0 matrix has a ratio of 0/0, hence NaN.
    EXPECT_TRUE(std::isnan(ScaledMatrix{0, 0, ScaledMatrix::FORWARD}.UsedEntriesRatio()));
    EXPECT_TRUE(ScaledMatrix::Null().IsNull());
    // Null() hands out one shared instance.
    EXPECT_EQ(&ScaledMatrix::Null(), &ScaledMatrix::Null());
}

TEST(MatrixTest, TextForm)
{
    ScaledMatrix m{2, 2, ScaledMatrix::FORWARD};
    m.ResetColumn(0, 0, 1);
    m.Set(0, 0, 1.0);
    m.NormalizeColumn(0, 0, 1);
    std::ostringstream out;
    out << m;
    // Cells print as logs: the stored 1.0 shows as 0.0000, and both the stored zero in row 1 and
    // the never-reset column show -inf.
    EXPECT_EQ("MATRIX (2, 2) BEGIN\n     0.0000      -inf\n       -inf      -inf\nEND\n",
              out.str());
}

TEST(MatrixTest, DenseMatrixCopiesAndRefusesStatistics)
{
    BasicDenseMatrix m{2, 3};
    for (size_t r = 0; r < 2; ++r)
        for (size_t c = 0; c < 3; ++c)
            m.Set(r, c, r * 10.0 + c);
    int rows = 0;
    int columns = 0;
    const auto dense = Dense(m, &rows, &columns);
    // The layout is row-major: entry (1,2) sits at 1*3+2 and holds 1*10+2 = 12.
    EXPECT_EQ(12.0, dense[1 * 3 + 2]);
    // A dense matrix has no used-entry statistics and throws instead.
    EXPECT_THROW(m.UsedEntries(), std::runtime_error);
    EXPECT_THROW(m.UsedEntriesRatio(), std::runtime_error);
    EXPECT_THROW(m.AllocatedEntries(), std::runtime_error);
}
