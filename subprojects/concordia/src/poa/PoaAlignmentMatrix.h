#ifndef CONCORDIA_POA_POAALIGNMENTMATRIX_H
#define CONCORDIA_POA_POAALIGNMENTMATRIX_H

#include <cstddef>

namespace Zorvik {
namespace Poa {

/// The alignment of one read to a partial-order graph, as made by
/// PoaDag::AlignRead. Valid only while that graph is unchanged.
class PoaAlignmentMatrix
{
public:
    virtual ~PoaAlignmentMatrix();

    /// Score of the best alignment (the exit column at the last row).
    virtual float Score() const = 0;
    /// Read length + 1.
    virtual std::size_t NumRows() const = 0;
    /// One column per graph vertex.
    virtual std::size_t NumCols() const = 0;
    /// Writes the matrix as a table to standard output.
    virtual void Print() const = 0;
};

}  // namespace Poa
}  // namespace Zorvik

#endif
