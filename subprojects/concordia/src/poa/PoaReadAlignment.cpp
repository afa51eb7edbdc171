// Alignment of one read to the graph: one dynamic-programming column per
// vertex, filled in topological order.

#include <stdexcept>

#include "poa/PoaDagImpl.h"
#include "poa/SdpRangeFinder.h"

namespace Zorvik {
namespace Poa {
namespace detail {
namespace {

using Align::AlignMode;

/// The alignment scores as floats.
struct ColumnScores
{
    explicit ColumnScores(const Align::AlignParams& params)
        : Match{static_cast<float>(params.Match)}
        , Mismatch{static_cast<float>(params.Mismatch)}
        , Insert{static_cast<float>(params.Insert)}
        , Delete{static_cast<float>(params.Delete)}
    {}

    float Match;
    float Mismatch;
    float Insert;
    float Delete;
};

/// A candidate replaces the best cell only when it scores strictly higher,
/// so among equal candidates the one tried first wins.
void Consider(PoaCell& best, const float score, const PoaMove move, const Vertex previous)
{
    if (score > best.Score) best = PoaCell{score, move, previous};
}

}  // namespace

std::vector<const PoaColumn*> PoaDagImpl::PredecessorColumns(const Vertex v,
                                                             const PoaColumnMap& columns) const
{
    std::vector<const PoaColumn*> result;
    for (const Vertex u : Predecessors(v))
        result.push_back(columns.at(u).get());
    return result;
}

std::unique_ptr<PoaColumn> PoaDagImpl::MakeColumn(const Vertex v, const PoaColumnMap& columns,
                                                  const std::string& read,
                                                  const Align::AlignConfig& config,
                                                  const std::size_t beginRow,
                                                  const std::size_t endRow) const
{
    const PoaCell startCell{0.0f, PoaMove::Start, enterVertex_};
    if (endRow < beginRow) {
        // The band finder left no row for this vertex: an alignment may only
        // start here.
        auto column = std::make_unique<PoaColumn>(v, 0, 1);
        column->Set(0, startCell);
        return column;
    }

    auto column = std::make_unique<PoaColumn>(v, beginRow, endRow);
    const std::vector<const PoaColumn*> predecessors = PredecessorColumns(v, columns);
    const ColumnScores s{config.Params};
    const PoaCell unset{UnsetScore, PoaMove::None, NullVertex()};
    const char base = graph_[v].Base;

    for (std::size_t r = beginRow; r < endRow; ++r) {
        PoaCell best = config.Mode == AlignMode::LOCAL ? startCell : unset;
        if (r == 0) {
            if (predecessors.empty()) {
                // A vertex whose predecessors were all pruned starts the
                // alignment like a successor of the enter vertex, so that a
                // trace-back reaching it ends instead of finding no move.
                best = v == enterVertex_ ? PoaCell{0.0f, PoaMove::None, NullVertex()} : startCell;
            } else if (config.Mode != AlignMode::GLOBAL) {
                best = startCell;
            } else {
                for (const PoaColumn* p : predecessors) {
                    if (p->HasRow(0))
                        Consider(best, p->At(0).Score + s.Delete, PoaMove::Deletion, p->VertexOf);
                }
            }
        } else {
            const bool match = base == read[r - 1];
            for (const PoaColumn* p : predecessors) {
                if (p->HasRow(r - 1))
                    Consider(best, p->At(r - 1).Score + (match ? s.Match : s.Mismatch),
                             match ? PoaMove::Match : PoaMove::Mismatch, p->VertexOf);
                if (p->HasRow(r))
                    Consider(best, p->At(r).Score + s.Delete, PoaMove::Deletion, p->VertexOf);
            }
            if (column->HasRow(r - 1))
                Consider(best, column->At(r - 1).Score + s.Insert, PoaMove::Insertion, v);
        }
        column->Set(r, best);
    }
    return column;
}

std::unique_ptr<PoaColumn> PoaDagImpl::MakeExitColumn(const Vertex v, const PoaColumnMap& columns,
                                                      const std::string& read,
                                                      const Align::AlignConfig& config) const
{
    const std::size_t readLength = read.size();
    auto column = std::make_unique<PoaColumn>(v, 0, readLength + 1);
    PoaCell best{UnsetScore, PoaMove::End, NullVertex()};

    if (config.Mode == AlignMode::GLOBAL) {
        for (const PoaColumn* p : PredecessorColumns(v, columns)) {
            if (p->HasRow(readLength))
                Consider(best, p->At(readLength).Score, PoaMove::End, p->VertexOf);
        }
    } else {
        // The alignment may end at any vertex: after the whole read in
        // SEMIGLOBAL mode, at the column's best row in LOCAL mode.
        for (const Vertex u : boost::make_iterator_range(boost::vertices(graph_))) {
            if (u == exitVertex_) continue;
            const PoaColumn& c = *columns.at(u);
            const std::size_t row = config.Mode == AlignMode::LOCAL ? c.BestRow() : readLength;
            if (c.HasRow(row)) Consider(best, c.At(row).Score, PoaMove::End, u);
        }
    }
    column->Set(readLength, best);
    return column;
}

std::unique_ptr<PoaAlignmentMatrix> PoaDagImpl::AlignRead(const std::string& read,
                                                          const Align::AlignConfig& config,
                                                          SdpRangeFinder* const rangeFinder)
{
    if (rangeFinder != nullptr) {
        const std::vector<Vertex> path = BestPath(config.Mode, -2147483647);
        rangeFinder->Init(*this, PathIds(path), PathSequence(path), read);
    }

    auto matrix = std::make_unique<PoaAlignmentMatrixImpl>(this, read, config.Mode);
    const std::size_t readLength = read.size();
    for (const Vertex v : TopologicalOrder()) {
        std::unique_ptr<PoaColumn> column;
        if (v == exitVertex_) {
            column = MakeExitColumn(v, matrix->Columns, read, config);
        } else if (rangeFinder == nullptr) {
            column = MakeColumn(v, matrix->Columns, read, config, 0, readLength + 1);
        } else {
            const ReadInterval range = rangeFinder->AlignableRange(graph_[v].Id);
            // An empty band gives a column without rows to fill.
            if (range.IsEmpty())
                column = MakeColumn(v, matrix->Columns, read, config, 1, 0);
            else
                column = MakeColumn(v, matrix->Columns, read, config, range.Left, range.Right + 1);
        }
        matrix->Columns.emplace(v, std::move(column));
    }
    matrix->FinalScore = matrix->Column(exitVertex_).At(readLength).Score;
    return matrix;
}

}  // namespace detail
}  // namespace Poa
}  // namespace Zorvik
