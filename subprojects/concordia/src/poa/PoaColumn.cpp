/*
 * Stores one vertex's slice of the alignment matrix as three parallel vectors (scores, moves,
 * previous vertices) over the rows [BeginRow, EndRow). A read row becomes a vector index by
 * subtracting BeginRow. Moves are named by a letter for printing.
 */
#include "poa/PoaColumn.h"

#include <algorithm>
#include <stdexcept>

namespace Zorvik {
namespace Poa {
namespace detail {

char MoveLetter(const PoaMove move)
{
    // Indexed by the move's value.
    static constexpr char letters[] = "ZSE=XDI";
    const auto k = static_cast<std::size_t>(move);
    // sizeof counts the terminating null, hence the minus 1, and any value past the letters gives
    // '?'.
    return k < sizeof(letters) - 1 ? letters[k] : '?';
}

PoaColumn::PoaColumn(const Vertex vertex, const std::size_t beginRow, const std::size_t endRow)
    : VertexOf{vertex}
    , Scores(endRow - beginRow, UnsetScore)
    , Moves(endRow - beginRow, PoaMove::None)
    , Previous(endRow - beginRow, NullVertex())
    , BeginRow{beginRow}
    , EndRow{endRow}
{}

bool PoaColumn::HasRow(const std::size_t row) const { return row >= BeginRow && row < EndRow; }

PoaCell PoaColumn::At(const std::size_t row) const
{
    if (!HasRow(row)) throw std::out_of_range{"row outside the alignment column"};
    const std::size_t k = row - BeginRow;
    return PoaCell{Scores[k], Moves[k], Previous[k]};
}

void PoaColumn::Set(const std::size_t row, const PoaCell& cell)
{
    // There is no HasRow check here. A row below BeginRow wraps to a huge index and a row at or
    // past EndRow overshoots, and at throws std::out_of_range for both.
    const std::size_t k = row - BeginRow;
    Scores.at(k) = cell.Score;
    Moves.at(k) = cell.Move;
    Previous.at(k) = cell.Previous;
}

std::size_t PoaColumn::BestRow() const
{
    // max_element returns the first of equal highest scores. On an empty column it returns end,
    // whose offset 0 gives BeginRow.
    return BeginRow + (std::max_element(Scores.begin(), Scores.end()) - Scores.begin());
}

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik
