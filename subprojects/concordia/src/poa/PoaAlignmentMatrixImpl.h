#ifndef CONCORDIA_POA_POAALIGNMENTMATRIXIMPL_H
#define CONCORDIA_POA_POAALIGNMENTMATRIXIMPL_H

#include <memory>
#include <string>
#include <unordered_map>

#include "align/AlignConfig.h"
#include "poa/PoaAlignmentMatrix.h"
#include "poa/PoaColumn.h"
#include "poa/PoaGraph.h"

namespace Zorvik {
namespace Poa {
namespace detail {

class PoaDagImpl;

/// One column per vertex, keyed by the vertex descriptor.
using PoaColumnMap = std::unordered_map<Vertex, std::unique_ptr<PoaColumn>>;

class PoaAlignmentMatrixImpl : public PoaAlignmentMatrix
{
public:
    PoaAlignmentMatrixImpl(const PoaDagImpl* graph, std::string read, Align::AlignMode mode);
    ~PoaAlignmentMatrixImpl() override;

    float Score() const override;
    std::size_t NumRows() const override;
    std::size_t NumCols() const override;
    void Print() const override;

    /// The column of a vertex; a missing one throws std::out_of_range.
    const PoaColumn& Column(Vertex v) const;

    /// The aligned graph; not owned, it must outlive the matrix.
    const PoaDagImpl* Graph;
    PoaColumnMap Columns;
    std::string Read;
    Align::AlignMode Mode;
    float FinalScore;
};

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik

#endif
