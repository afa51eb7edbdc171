/*
 * Holds one read's alignment to a partial-order graph as a map of per-vertex columns plus the
 * final score, and prints it as a table. The print walks the graph's topological order for two
 * header rows (vertex Id, then base) and for each read row. Each vertex's column is asked whether
 * it stores that row, and rows it does not store print blank. Column uses at, so Print throws
 * std::out_of_range unless every vertex in the order has a column, the enter and exit vertices
 * included.
 */
#include "poa/PoaAlignmentMatrixImpl.h"

#include <iomanip>
#include <iostream>
#include <string>
#include <utility>

#include "poa/PoaDagImpl.h"

namespace Zorvik {
namespace Poa {
namespace detail {
namespace {

/// A cell as the print shows it: the score (truncated to an integer, -inf
/// when unset) followed by the move letter.
std::string CellText(const PoaCell& cell)
{
    // UnsetScore is -FLT_MAX, the fill value of a fresh column, so such cells print as -inf rather
    // than a huge negative integer. Other scores are truncated toward zero, so 7.9 prints 7 and
    // -2.5 prints -2.
    const std::string score =
        cell.Score == UnsetScore ? "-inf" : std::to_string(static_cast<long long>(cell.Score));
    return score + MoveLetter(cell.Move);
}

}  // namespace

PoaAlignmentMatrixImpl::PoaAlignmentMatrixImpl(const PoaDagImpl* const graph, std::string read,
                                               const Align::AlignMode mode)
    : Graph{graph}, Read{std::move(read)}, Mode{mode}, FinalScore{UnsetScore}
{}

PoaAlignmentMatrixImpl::~PoaAlignmentMatrixImpl() = default;

float PoaAlignmentMatrixImpl::Score() const { return FinalScore; }

// Row 0 is the state before any read base is placed, so a read of 4 bases gives 5 rows.
std::size_t PoaAlignmentMatrixImpl::NumRows() const { return Read.size() + 1; }

std::size_t PoaAlignmentMatrixImpl::NumCols() const { return Columns.size(); }

const PoaColumn& PoaAlignmentMatrixImpl::Column(const Vertex v) const { return *Columns.at(v); }

void PoaAlignmentMatrixImpl::Print() const
{
    constexpr int width = 6;
    const std::vector<Vertex> order = Graph->TopologicalOrder();

    std::cout << std::setw(width) << "";
    for (const Vertex v : order)
        std::cout << std::setw(width) << Graph->Node(v).Id;
    std::cout << std::endl;

    std::cout << std::setw(width) << "";
    for (const Vertex v : order)
        std::cout << std::setw(width) << Graph->Node(v).Base;
    std::cout << std::endl;

    for (std::size_t r = 0; r <= Read.size(); ++r) {
        // Row 0 is labelled '-', and row r shows read base r - 1, the last base placed to reach
        // it.
        std::cout << std::setw(width) << (r == 0 ? '-' : Read[r - 1]);
        for (const Vertex v : order) {
            const PoaColumn& column = Column(v);
            std::cout << std::setw(width) << (column.HasRow(r) ? CellText(column.At(r)) : "");
        }
        std::cout << std::endl;
    }
}

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik
