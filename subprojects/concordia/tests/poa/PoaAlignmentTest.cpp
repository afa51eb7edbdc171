/*
 * Tests the alignment matrix that PoaDagImpl::AlignRead builds for a read against the graph, read
 * back through the PoaAlignmentMatrixImpl it returns. Each test builds a small graph with AddRead
 * or ThreadFirstRead, aligns one read, and checks single cells by vertex column and read row:
 * score, move and previous vertex. Rows run from 0 to the read length, so row r holds the state
 * after r read bases, and the enter and exit vertices have columns of their own. The cases pin
 * tie-breaking, the start and end rules of each mode, and the printed layout.
 */
#include <cfloat>
#include <string>

#include <gtest/gtest.h>

#include "poa/PoaConsensus.h"
#include "poa/PoaDagImpl.h"

using namespace Zorvik;
using namespace Zorvik::Poa;
using namespace Zorvik::Poa::detail;
using Align::AlignConfig;
using Align::AlignMode;
using Align::AlignParams;

namespace {

// Downcasts to the concrete matrix so its columns can be read; a reference dynamic_cast throws
// std::bad_cast if AlignRead ever returns another matrix type.
const PoaAlignmentMatrixImpl& Impl(const std::unique_ptr<PoaAlignmentMatrix>& matrix)
{
    return dynamic_cast<const PoaAlignmentMatrixImpl&>(*matrix);
}

// Returns the first vertex in topological order that carries the base, so with repeated bases the
// earliest one wins; throwing when none has it fails the test instead of handing on a wrong
// vertex.
Vertex VertexWithBase(const PoaDagImpl& graph, const char base)
{
    for (const Vertex v : graph.TopologicalOrder()) {
        if (graph.Node(v).Base == base) return v;
    }
    throw std::logic_error{std::string{"no vertex with base "} + base};
}

// Global mode with one zero and three -1 parameters; the tie test relies on a match costing
// nothing and a mismatch, insertion or deletion each costing 1.
AlignConfig UnitCosts() { return AlignConfig{AlignParams{0, -1, -1, -1}, AlignMode::GLOBAL}; }

}  // namespace

TEST(PoaAlignment, NewGraphHasOnlyEnterAndExit)
{
    // A fresh graph already holds the enter vertex '^' (Id and index 0) and the exit '$' (Id and
    // index 1) with no edges, so the next Id and index handed out are both 2.
    const PoaDagImpl graph;
    EXPECT_EQ(2u, boost::num_vertices(graph.Graph()));
    EXPECT_EQ(0u, boost::num_edges(graph.Graph()));
    EXPECT_EQ('^', graph.Node(graph.EnterVertex()).Base);
    EXPECT_EQ('$', graph.Node(graph.ExitVertex()).Base);
    EXPECT_EQ(0u, graph.Node(graph.EnterVertex()).Id);
    EXPECT_EQ(1u, graph.Node(graph.ExitVertex()).Id);
    EXPECT_EQ(0u, graph.Index(graph.EnterVertex()));
    EXPECT_EQ(1u, graph.Index(graph.ExitVertex()));
    EXPECT_EQ(2u, graph.NextId());
    EXPECT_EQ(2u, graph.NextIndex());
    EXPECT_EQ(0u, graph.ReadCount());
    EXPECT_EQ(2u, graph.VertexById().size());
}

TEST(PoaAlignment, NewGraphInGlobalModeCannotReachTheExit)
{
    PoaDagImpl graph;
    // With no edges between enter and exit, the exit column has no predecessor to take a score
    // from.
    const auto matrix = graph.AlignRead("ACG", DefaultPoaSettings(AlignMode::GLOBAL));
    const PoaColumn& enter = Impl(matrix).Column(graph.EnterVertex());
    // Row 0 is the empty start with move None; each later row extends the one above by an
    // insertion at -4, so row 3 holds -12.
    for (std::size_t r = 0; r <= 3; ++r) {
        EXPECT_FLOAT_EQ(-4.0f * r, enter.At(r).Score);
        EXPECT_EQ(r == 0 ? PoaMove::None : PoaMove::Insertion, enter.At(r).Move);
    }
    const PoaCell exit = Impl(matrix).Column(graph.ExitVertex()).At(3);
    EXPECT_EQ(-FLT_MAX, exit.Score);
    EXPECT_EQ(PoaMove::End, exit.Move);
    EXPECT_EQ(NullVertex(), exit.Previous);
    // The unreachable exit cell keeps -FLT_MAX and no Previous, and that value becomes the matrix
    // score.
    EXPECT_EQ(-FLT_MAX, matrix->Score());
    // Rows are the read length plus one; the two columns are enter and exit.
    EXPECT_EQ(4u, matrix->NumRows());
    EXPECT_EQ(2u, matrix->NumCols());
}

TEST(PoaAlignment, EqualPredecessorsGoToTheSmallerIndex)
{
    // A and G both precede C; the read's first base matches neither.
    PoaDagImpl graph;
    const AlignConfig config = DefaultPoaSettings(AlignMode::GLOBAL);
    graph.AddRead("AC", config);
    graph.AddRead("GC", config);
    const Vertex a = VertexWithBase(graph, 'A');
    const Vertex g = VertexWithBase(graph, 'G');
    // Guards the premise: A came from the first read, so its index is smaller than G's.
    ASSERT_LT(graph.Index(a), graph.Index(g));

    const auto matrix = graph.AlignRead("TC", config);
    const PoaCell cell = Impl(matrix).Column(VertexWithBase(graph, 'C')).At(2);
    EXPECT_EQ(PoaMove::Match, cell.Move);
    EXPECT_EQ(a, cell.Previous);
    // From either A or G, row 1 mismatches T for -5 and the C match adds 3, giving -2; the tie
    // goes to A, the smaller index.
    EXPECT_FLOAT_EQ(-5.0f + 3.0f, cell.Score);
}

TEST(PoaAlignment, DiagonalBeatsAnEqualDeletionAndInsertion)
{
    struct Case
    {
        const char* graph;
        const char* read;
        char base;
        std::size_t row;
    };
    // With unit costs: column C row 1 of "G" against AC has a mismatch and a
    // deletion of -2; column A row 2 of "GG" against A a mismatch and an
    // insertion of -2.
    for (const Case& c : {Case{"AC", "G", 'C', 1}, Case{"A", "GG", 'A', 2}}) {
        PoaDagImpl graph;
        graph.ThreadFirstRead(c.graph);
        const auto matrix = graph.AlignRead(c.read, UnitCosts());
        const PoaCell cell = Impl(matrix).Column(VertexWithBase(graph, c.base)).At(c.row);
        // On an equal score the mismatch move is kept over the gap pair.
        EXPECT_EQ(PoaMove::Mismatch, cell.Move) << c.graph << " " << c.read;
        EXPECT_FLOAT_EQ(-2.0f, cell.Score) << c.graph << " " << c.read;
    }
}

TEST(PoaAlignment, LocalCellsWithoutPositiveCandidateStart)
{
    PoaDagImpl graph;
    graph.ThreadFirstRead("AAAA");
    // In LOCAL mode a cell whose candidates are all at most zero restarts at zero with a Start
    // move from the enter vertex.
    const auto matrix = graph.AlignRead("TTAA", DefaultPoaSettings(AlignMode::LOCAL));
    const PoaColumn& first = Impl(matrix).Column(VertexWithBase(graph, 'A'));
    // Rows 0 to 2 cover the empty prefix and the two T's, none of which can match A.
    for (std::size_t r = 0; r <= 2; ++r) {
        EXPECT_EQ(0.0f, first.At(r).Score) << r;
        EXPECT_EQ(PoaMove::Start, first.At(r).Move) << r;
        EXPECT_EQ(graph.EnterVertex(), first.At(r).Previous) << r;
    }
    EXPECT_EQ(PoaMove::Match, first.At(3).Move);
    // Row 3 matches A for +3, and the best local alignment is the two A's, 3 + 3 = 6.
    EXPECT_FLOAT_EQ(6.0f, matrix->Score());
}

TEST(PoaAlignment, ExitColumnTakesTheBestEndOfEachMode)
{
    struct Case
    {
        AlignMode mode;
        float score;
    };
    // Graph ACGTACGT, read CGTA: GLOBAL pays four deletions, SEMIGLOBAL and
    // LOCAL align the read inside the graph.
    for (const Case& c : {Case{AlignMode::GLOBAL, 12.0f - 16.0f}, Case{AlignMode::SEMIGLOBAL, 12.0f},
                          Case{AlignMode::LOCAL, 12.0f}}) {
        PoaDagImpl graph;
        graph.ThreadFirstRead("ACGTACGT");
        const auto matrix = graph.AlignRead("CGTA", DefaultPoaSettings(c.mode));
        // Worked: four matches give 12 in every mode, and GLOBAL adds four deletions at -4 each
        // for -16.
        EXPECT_FLOAT_EQ(c.score, matrix->Score()) << static_cast<int>(c.mode);
        const PoaCell end = Impl(matrix).Column(graph.ExitVertex()).At(4);
        EXPECT_EQ(PoaMove::End, end.Move);
        // GLOBAL must run through the last graph vertex, a T; the other modes may leave right
        // after the A that ends the read's match.
        if (c.mode == AlignMode::GLOBAL)
            EXPECT_EQ('T', graph.Node(end.Previous).Base);
        else
            EXPECT_EQ('A', graph.Node(end.Previous).Base);
    }
}

TEST(PoaAlignment, EmptyReadHasOneRow)
{
    PoaDagImpl graph;
    graph.ThreadFirstRead("ACGT");
    const auto matrix = graph.AlignRead("", DefaultPoaSettings(AlignMode::GLOBAL));
    // An empty read leaves only row 0; the six columns are four bases plus enter and exit.
    EXPECT_EQ(1u, matrix->NumRows());
    EXPECT_EQ(6u, matrix->NumCols());
    // Global alignment deletes all four vertices: 4 × -4 = -16.
    EXPECT_FLOAT_EQ(-16.0f, matrix->Score());
}

TEST(PoaAlignment, PrintShowsScoresAndMoves)
{
    PoaDagImpl graph;
    graph.ThreadFirstRead("A");
    const auto matrix = graph.AlignRead("T", DefaultPoaSettings(AlignMode::GLOBAL));
    // Print writes to stdout, so the output is captured here to be compared.
    testing::internal::CaptureStdout();
    matrix->Print();
    const std::string printed = testing::internal::GetCapturedStdout();
    // Columns in topological order: enter (Id 0), A (Id 2), exit (Id 1); the
    // exit's row 0 was never set.
    EXPECT_EQ(
        "           0     2     1\n"
        "           ^     A     $\n"
        "     -    0Z   -4D -infZ\n"
        "     T   -4I   -5X   -5E\n",
        printed);
}
