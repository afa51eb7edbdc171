#ifndef CONCORDIA_ABSTRACTMATRIX_H
#define CONCORDIA_ABSTRACTMATRIX_H

#include <cstddef>

namespace Zorvik {
namespace Consensus {

/// What every recursion matrix reports about itself.
class AbstractMatrix
{
public:
    /// A new row-major copy in *out (released by the caller with delete[]),
    /// with the shape written to *rows and *columns.
    virtual void ToDenseArray(double** out, int* rows, int* columns) const = 0;
    virtual size_t UsedEntries() const = 0;
    virtual float UsedEntriesRatio() const = 0;
    virtual size_t AllocatedEntries() const = 0;
    virtual ~AbstractMatrix() = default;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_ABSTRACTMATRIX_H
