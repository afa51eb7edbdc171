/*
 * Tests the value semantics of the public PoaDag handle: copying, moving and splitting AddRead
 * into AlignRead plus CommitRead. Graphs are compared through verbose ToGraphViz text, so any
 * difference in vertices, edges, counts or scores shows up.
 */
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "poa/PoaConsensus.h"
#include "poa/PoaDag.h"

using namespace Zorvik;
using namespace Zorvik::Poa;

namespace {

const Align::AlignConfig Global = DefaultPoaSettings(Align::AlignMode::GLOBAL);

}  // namespace

TEST(PoaDag, CopiesAreIndependent)
{
    PoaDag graph;
    graph.AddRead("GATTACA", Global);
    // The copy is deep: adding a read to it leaves the original's text and read count unchanged.
    PoaDag copy{graph};
    const std::string text = graph.ToGraphViz(VerboseNodes, nullptr);
    EXPECT_EQ(text, copy.ToGraphViz(VerboseNodes, nullptr));
    EXPECT_EQ(1u, copy.ReadCount());

    copy.AddRead("GATCACA", Global);
    EXPECT_EQ(2u, copy.ReadCount());
    EXPECT_EQ(1u, graph.ReadCount());
    EXPECT_EQ(text, graph.ToGraphViz(VerboseNodes, nullptr));

    // The copy hands out its own new numbers and keeps its own vertex map.
    EXPECT_EQ("GATTACA", copy.FindConsensus(Global, 0)->Sequence);
    graph = copy;
    EXPECT_EQ(copy.ToGraphViz(VerboseNodes, nullptr), graph.ToGraphViz(VerboseNodes, nullptr));
    const PoaDag& self = graph;
    // Self-assignment through a const reference must leave the graph intact.
    graph = self;
    EXPECT_EQ(2u, graph.ReadCount());
}

TEST(PoaDag, MoveTransfersTheGraph)
{
    PoaDag graph;
    graph.AddRead("ACGT", Global);
    PoaDag moved{std::move(graph)};
    EXPECT_EQ(1u, moved.ReadCount());
    PoaDag assigned;
    assigned = std::move(moved);
    EXPECT_EQ(1u, assigned.ReadCount());
    graph = assigned;  // a moved-from handle can be assigned again
    EXPECT_EQ(1u, graph.ReadCount());
}

TEST(PoaDag, AlignThenCommitEqualsAddRead)
{
    PoaDag added;
    added.AddRead("ACGTTGCA", Global);
    PoaDag committed{added};
    added.AddRead("ACGATGCA", Global);
    // AlignRead leaves the graph unchanged; CommitRead then threads the read from that matrix into
    // the same graph it was aligned against.
    const auto alignment = committed.AlignRead("ACGATGCA", Global);
    committed.CommitRead(alignment.get());
    EXPECT_EQ(added.ToGraphViz(VerboseNodes, nullptr), committed.ToGraphViz(VerboseNodes, nullptr));
    EXPECT_EQ(2u, committed.ReadCount());
}
