#ifndef CONCORDIA_POA_POACOLUMN_H
#define CONCORDIA_POA_POACOLUMN_H

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "poa/PoaGraph.h"

namespace Zorvik {
namespace Poa {
namespace detail {

/// How a cell of the alignment matrix was reached.
enum class PoaMove : std::int32_t
{
    None = 0,       ///< cell not set
    Start = 1,      ///< the alignment starts here
    End = 2,        ///< exit column only: best end of the alignment
    Match = 3,      ///< read base placed on the vertex, bases equal
    Mismatch = 4,   ///< read base placed on the vertex, bases differ
    Deletion = 5,   ///< vertex skipped by the read
    Insertion = 6,  ///< read base placed on no vertex
};

/// The letter a matrix print shows for a move.
char MoveLetter(PoaMove move);

/// Score of a cell that was never set.
constexpr float UnsetScore = -FLT_MAX;

/// The content of one cell: its score, how it was reached and from where.
struct PoaCell
{
    float Score;
    PoaMove Move;
    Vertex Previous;
};

/// The dynamic-programming column of one vertex over the read rows
/// [BeginRow, EndRow); row r means that the first r read bases are placed.
/// Cells outside that range do not exist.
struct PoaColumn
{
    PoaColumn(Vertex vertex, std::size_t beginRow, std::size_t endRow);

    bool HasRow(std::size_t row) const;
    /// The cell of a stored row; a row outside the range throws std::out_of_range.
    PoaCell At(std::size_t row) const;
    void Set(std::size_t row, const PoaCell& cell);
    /// BeginRow plus the position of the highest score (the first of equal
    /// ones); BeginRow for an empty column.
    std::size_t BestRow() const;

    Vertex VertexOf;
    std::vector<float> Scores;
    std::vector<PoaMove> Moves;
    std::vector<Vertex> Previous;
    std::size_t BeginRow;
    std::size_t EndRow;
};

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik

#endif
