/*
 * A row-major matrix of doubles kept in one heap array owned by a unique_ptr. Entry (r, c) sits at
 * r * columns + c. ToDenseArray hands out a separate copy of all entries.
 */
#include "BasicDenseMatrix.h"

#include <algorithm>
#include <stdexcept>

namespace Zorvik {
namespace Consensus {

BasicDenseMatrix::BasicDenseMatrix(size_t rows, size_t columns)
    : columns_{columns}, rows_{rows}, values_{new double[rows * columns]}
{
}

void BasicDenseMatrix::ToDenseArray(double** out, int* rows, int* columns) const
{
    // The caller owns the new array and releases it with delete[]. Later changes to this matrix do
    // not reach it.
    double* copy = new double[rows_ * columns_];
    std::copy(values_.get(), values_.get() + rows_ * columns_, copy);
    *out = copy;
    *rows = static_cast<int>(rows_);
    *columns = static_cast<int>(columns_);
}

size_t BasicDenseMatrix::UsedEntries() const { throw std::runtime_error("Unimplemented!"); }

float BasicDenseMatrix::UsedEntriesRatio() const { throw std::runtime_error("Unimplemented!"); }

size_t BasicDenseMatrix::AllocatedEntries() const { throw std::runtime_error("Unimplemented!"); }

}  // namespace Consensus
}  // namespace Zorvik
