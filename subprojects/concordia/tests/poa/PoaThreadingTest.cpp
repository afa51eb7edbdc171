/*
 * Tests how reads are threaded into the graph: the first read becomes a plain chain, and later
 * reads are aligned and committed, adding vertices for mismatches and insertions and edges around
 * deletions. Prune removes weakly supported vertices and renumbers the rest. Checks look at vertex
 * and edge counts, per-vertex Reads and SpanningReads, and the Id paths that AddRead and
 * ThreadFirstRead write out. Two failing cases also check that the read count stays as it was.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "poa/PoaConsensus.h"
#include "poa/PoaDagImpl.h"

using namespace Zorvik;
using namespace Zorvik::Poa;
using namespace Zorvik::Poa::detail;
using Align::AlignMode;

namespace {

const Align::AlignConfig Global = DefaultPoaSettings(AlignMode::GLOBAL);

/// The read vertices (neither enter nor exit) in list order.
std::vector<Vertex> ReadVertices(const PoaDagImpl& graph)
{
    // Keeps the boost vertex-list order, which the tests use as creation order.
    std::vector<Vertex> result;
    for (const Vertex v : boost::make_iterator_range(boost::vertices(graph.Graph()))) {
        if (v != graph.EnterVertex() && v != graph.ExitVertex()) result.push_back(v);
    }
    return result;
}

bool HasEdge(const PoaDagImpl& graph, const Vertex from, const Vertex to)
{
    // boost::edge reports in .second whether an edge from one vertex to the other exists.
    return boost::edge(from, to, graph.Graph()).second;
}

}  // namespace

TEST(PoaThreading, FirstReadBecomesAChain)
{
    PoaDagImpl graph;
    // The path starts non-empty to show that ThreadFirstRead replaces its contents rather than
    // appending.
    std::vector<std::size_t> path{99};
    graph.ThreadFirstRead("ACG", &path);
    // Ids 2 to 4 follow enter 0 and exit 1; the four edges are enter → A → C → G → exit.
    EXPECT_EQ((std::vector<std::size_t>{2, 3, 4}), path);
    EXPECT_EQ(1u, graph.ReadCount());
    EXPECT_EQ(4u, boost::num_edges(graph.Graph()));
    const std::vector<Vertex> chain = ReadVertices(graph);
    ASSERT_EQ(3u, chain.size());
    EXPECT_TRUE(HasEdge(graph, graph.EnterVertex(), chain[0]));
    EXPECT_TRUE(HasEdge(graph, chain[0], chain[1]));
    EXPECT_TRUE(HasEdge(graph, chain[1], chain[2]));
    EXPECT_TRUE(HasEdge(graph, chain[2], graph.ExitVertex()));
    for (const Vertex v : chain) {
        EXPECT_EQ(1, graph.Node(v).Reads);
        EXPECT_EQ(1, graph.Node(v).SpanningReads);
    }
    // Enter and exit never count as spanned by a read.
    EXPECT_EQ(0, graph.Node(graph.EnterVertex()).SpanningReads);
    EXPECT_EQ(0, graph.Node(graph.ExitVertex()).SpanningReads);
}

TEST(PoaThreading, EmptyFirstReadIsRefused)
{
    PoaDagImpl graph;
    // Both entry points refuse an empty read and leave the graph as it was.
    EXPECT_THROW(graph.ThreadFirstRead(""), std::invalid_argument);
    EXPECT_THROW(graph.AddRead("", Global), std::invalid_argument);
    EXPECT_EQ(0u, graph.ReadCount());
    EXPECT_EQ(2u, boost::num_vertices(graph.Graph()));
}

TEST(PoaThreading, IdenticalReadMatchesEveryVertex)
{
    PoaDagImpl graph;
    std::vector<std::size_t> first;
    std::vector<std::size_t> second;
    // The third argument is left null; the fourth receives the read's vertex Ids.
    graph.AddRead("GATTACA", Global, nullptr, &first);
    graph.AddRead("GATTACA", Global, nullptr, &second);
    EXPECT_EQ(first, second);
    // Seven read vertices plus enter and exit, joined by a single chain of eight edges.
    EXPECT_EQ(9u, boost::num_vertices(graph.Graph()));
    EXPECT_EQ(8u, boost::num_edges(graph.Graph()));
    for (const Vertex v : ReadVertices(graph)) {
        EXPECT_EQ(2, graph.Node(v).Reads);
        EXPECT_EQ(2, graph.Node(v).SpanningReads);
    }
    EXPECT_EQ(2u, graph.ReadCount());
}

TEST(PoaThreading, SubstitutionAddsAVertexBesideTheMismatch)
{
    PoaDagImpl graph;
    std::vector<std::size_t> path;
    graph.AddRead("GATTACA", Global);
    // GATCACA differs at index 3, so a new C is created beside the T and joined to its neighbours
    // by two new edges.
    graph.AddRead("GATCACA", Global, nullptr, &path);
    const std::vector<Vertex> vertices = ReadVertices(graph);
    ASSERT_EQ(8u, vertices.size());
    const Vertex added = vertices.back();
    EXPECT_EQ('C', graph.Node(added).Base);
    EXPECT_EQ(1, graph.Node(added).Reads);
    // The mismatched T keeps only the first read.
    EXPECT_EQ(1, graph.Node(vertices[3]).Reads);  // the mismatched T
    EXPECT_TRUE(HasEdge(graph, vertices[2], added));
    EXPECT_TRUE(HasEdge(graph, added, vertices[4]));
    EXPECT_EQ(8u + 2u, boost::num_edges(graph.Graph()));
    // The path records the new C at index 3 and the shared A after it.
    EXPECT_EQ(graph.Node(added).Id, path[3]);
    EXPECT_EQ(graph.Node(vertices[4]).Id, path[4]);
}

TEST(PoaThreading, MissingBaseIsBypassedByOneEdge)
{
    PoaDagImpl graph;
    graph.AddRead("GATTACA", Global);
    graph.AddRead("GATACA", Global);
    const std::vector<Vertex> vertices = ReadVertices(graph);
    ASSERT_EQ(7u, vertices.size());
    // Eight chain edges plus one edge that jumps over the skipped T.
    EXPECT_EQ(9u, boost::num_edges(graph.Graph()));
    // One of the two T's is skipped; it keeps one read but is spanned twice.
    int skipped = 0;
    for (const Vertex v : vertices) {
        // Every vertex counts as spanned by both reads, the skipped T included.
        EXPECT_EQ(2, graph.Node(v).SpanningReads);
        if (graph.Node(v).Reads == 1) {
            ++skipped;
            EXPECT_EQ('T', graph.Node(v).Base);
        }
    }
    EXPECT_EQ(1, skipped);
}

TEST(PoaThreading, NewVertexStartsWithTheSpanOfItsNeighbour)
{
    PoaDagImpl graph;
    for (int i = 0; i < 3; ++i)
        graph.AddRead("ACGT", Global);
    graph.AddRead("ACCGT", Global);
    const std::vector<Vertex> vertices = ReadVertices(graph);
    ASSERT_EQ(5u, vertices.size());
    const PoaNode& inserted = graph.Node(vertices.back());
    EXPECT_EQ(1, inserted.Reads);
    // Created with the 3 of the vertex the walk passed, then spanned once more.
    EXPECT_EQ(4, inserted.SpanningReads);
}

TEST(PoaThreading, LocalReadKeepsItsUnalignedEndsAsChains)
{
    PoaDagImpl graph;
    const Align::AlignConfig local = DefaultPoaSettings(AlignMode::LOCAL);
    std::vector<std::size_t> path;
    graph.AddRead("CCCCACGTACGT", local);
    graph.AddRead("GGGGACGTACGTTTTT", local, nullptr, &path);
    EXPECT_EQ(2u, graph.ReadCount());
    // The path has one Id per base of the 16-base read.
    ASSERT_EQ(16u, path.size());
    // The four G's and the four T's are new; the middle matched.
    const auto first = graph.VertexOfId(path.front());
    const auto last = graph.VertexOfId(path.back());
    EXPECT_EQ('G', graph.Node(first).Base);
    EXPECT_EQ('T', graph.Node(last).Base);
    EXPECT_TRUE(HasEdge(graph, graph.EnterVertex(), graph.VertexOfId(path[0])));
    EXPECT_TRUE(HasEdge(graph, graph.VertexOfId(path[15]), graph.ExitVertex()));
    // Path entries 4 to 11 are the ACGTACGT shared with the first read.
    for (std::size_t k = 4; k < 12; ++k)
        EXPECT_EQ(2, graph.Node(graph.VertexOfId(path[k])).Reads) << k;
    // Two fixed vertices, 12 from the first read and 8 new G's and T's: 22.
    EXPECT_EQ(2u + 12u + 8u, boost::num_vertices(graph.Graph()));
}

TEST(PoaThreading, UnsetMoveInTheWalkIsUnreachable)
{
    PoaDagImpl graph;
    graph.AddRead("ACGT", Global);
    auto matrix = graph.AlignRead("ACGT", Global);
    auto& impl = dynamic_cast<PoaAlignmentMatrixImpl&>(*matrix);
    // Setting the exit's last move to None makes the traceback hit an unset move; CommitRead
    // throws "unreachable" and the read count stays at 1.
    impl.Columns.at(graph.ExitVertex())->Moves.back() = PoaMove::None;
    try {
        graph.CommitRead(matrix.get());
        FAIL() << "expected a runtime error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("unreachable", e.what());
    }
    EXPECT_EQ(1u, graph.ReadCount());
}

TEST(PoaThreading, MatrixOfAnotherGraphIsRefused)
{
    PoaDagImpl graph;
    graph.AddRead("ACGT", Global);
    // The copy has the same content, but a matrix aligned against it is refused by the original
    // with std::invalid_argument.
    PoaDagImpl other{graph};
    const auto matrix = other.AlignRead("ACGT", Global);
    EXPECT_THROW(graph.CommitRead(matrix.get()), std::invalid_argument);
}

TEST(PoaThreading, PruneKeepsWellSupportedVerticesAndRenumbers)
{
    PoaDagImpl graph;
    graph.AddRead("ACGTA", Global);
    graph.AddRead("ACCTA", Global);  // C beside G
    graph.AddRead("ACGTA", Global);
    // Prune(2) drops the C that only ACCTA carries.
    graph.Prune(2);

    // Enter and exit stay although they carry no read.
    const std::vector<Vertex> order = graph.TopologicalOrder();
    std::string bases;
    for (const Vertex v : order)
        bases += graph.Node(v).Base;
    EXPECT_EQ("^ACGTA$", bases);
    std::vector<std::size_t> indices;
    std::vector<std::size_t> ids;
    for (const Vertex v : boost::make_iterator_range(boost::vertices(graph.Graph()))) {
        indices.push_back(graph.Index(v));
        ids.push_back(graph.Node(v).Id);
    }
    // After pruning, indices and Ids run 0 to 6 without gaps in vertex-list order.
    EXPECT_EQ((std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}), indices);
    EXPECT_EQ((std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}), ids);
    EXPECT_EQ(7u, graph.VertexById().size());
    EXPECT_THROW(graph.VertexOfId(7), std::out_of_range);
    // Pruning doesn't lower the counters: Ids 0 to 7 were handed out before it, so the next is
    // still 8.
    EXPECT_EQ(8u, graph.NextId());
    EXPECT_EQ(8u, graph.NextIndex());
    // Only the chain enter → A → C → G → T → A → exit remains, six edges.
    EXPECT_EQ(6u, boost::num_edges(graph.Graph()));
}

TEST(PoaThreading, ReadsCanStillBeAddedAfterPruningCutsAVertexLoose)
{
    // The three first bases differ, so pruning removes every predecessor of
    // the A that follows them.
    PoaDagImpl graph;
    for (const char* read : {"GACGT", "TACGT", "CACGT"})
        graph.AddRead(read, Global);
    graph.Prune(2);
    // Guards the premise: the three single-read first bases are pruned, so enter has no outgoing
    // edge left.
    ASSERT_EQ(0u, boost::out_degree(graph.EnterVertex(), graph.Graph()));

    // A read can still be added afterwards even though enter has no successor.
    graph.AddRead("ACGT", Global);
    EXPECT_EQ(4u, graph.ReadCount());
    EXPECT_EQ("ACGT", graph.FindConsensus(Global, 0)->Sequence);
    // New vertices take numbers above every earlier one.
    EXPECT_EQ(graph.NextIndex() - 1, graph.Index(ReadVertices(graph).back()));
}
