/*
 * Checks SierraWorkflowHelper's consensus step and its sequence swap on small hand-built read
 * lists. Each test makes reads with MakeRead and joins them into clusters by giving every read a
 * link to its representative. It then runs ConsensusSpoa with the same list as both read lists and
 * inspects each read's Consensus field. The checks cover which members feed the graph, where the
 * result is stored, independence from the thread count and the exit on a cluster that lacks its
 * representative.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MM2Helper.h"
#include "tests/sierra/ClusterTestUtils.h"

using namespace Zorvik;
using Zorvik::tests::MakeRead;
using Zorvik::tests::RandomBases;
using Zorvik::tests::WithSubstitutions;

namespace {

// Clusters are given only by these links: every member, the representative included, links to its
// representative, and a read that links only to itself forms a cluster of one.
void Link(ReadList& reads, int from, int to)
{
    reads[from]->Mapped.push_back(ReadMapping::Link(to));
}

}  // namespace

TEST(ClusterConsensus, GraphIsBuiltFromTheMembersWithMostPasses)
{
    const std::string truth = RandomBases(300, 60);
    // Passes 9, 12, 12, 3: with coverage 2 only the two 12-pass members count.
    ReadList reads{MakeRead(0, "rep", WithSubstitutions(truth, 20, 1), 9),
                   MakeRead(1, "a", truth, 12), MakeRead(2, "b", truth, 12),
                   MakeRead(3, "c", WithSubstitutions(truth, 25, 2), 3)};
    for (int i = 0; i < 4; ++i)
        Link(reads, i, 0);
    const SierraWorkflowHelper helper{1, false};
    // Sorted by passes the members are 12, 12, 9 and 3, so coverage 2 keeps a and b, both exact
    // copies of truth. The consensus must then equal truth, although the representative itself
    // carries substitutions.
    helper.ConsensusSpoa(reads, reads, 2);
    // Only the representative receives the consensus; every member is left empty.
    EXPECT_EQ(truth, reads[0]->Consensus);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(reads[i]->Consensus.empty());

    // Coverage 0 adds nothing and leaves an earlier consensus alone.
    reads[0]->Consensus = "EARLIER";
    helper.ConsensusSpoa(reads, reads, 0);
    EXPECT_EQ("EARLIER", reads[0]->Consensus);
}

TEST(ClusterConsensus, SingleMemberClustersGetNoConsensusAndSavedSequencesAreUsed)
{
    const std::string truth = RandomBases(200, 61);
    ReadList reads{MakeRead(0, "rep", "GARBAGEGARBAGE"), MakeRead(1, "m", truth),
                   MakeRead(2, "alone", RandomBases(200, 62))};
    // The representative's Sequence is junk, so an exact truth consensus shows that SavedSequence
    // is used in its place.
    reads[0]->SavedSequence = truth;  // its own bases from before an earlier round
    Link(reads, 0, 0);
    Link(reads, 1, 0);
    // Read 2 links only to itself, a cluster of one.
    Link(reads, 2, 2);
    const SierraWorkflowHelper helper{1, false};
    helper.ConsensusSpoa(reads, reads, 10);
    EXPECT_EQ(truth, reads[0]->Consensus);
    EXPECT_TRUE(reads[2]->Consensus.empty());
}

TEST(ClusterConsensus, ResultsDoNotDependOnTheThreadCount)
{
    const auto build = [] {
        ReadList reads;
        for (int c = 0; c < 120; ++c) {
            const std::string bases = RandomBases(120, static_cast<unsigned>(100 + c));
            const int rep = static_cast<int>(reads.size());
            reads.push_back(MakeRead(rep, "rep" + std::to_string(c), bases));
            reads.push_back(
                MakeRead(rep + 1, "m" + std::to_string(c), WithSubstitutions(bases, 30)));
            reads.push_back(MakeRead(rep + 2, "n" + std::to_string(c), bases));
            for (int k = 0; k < 3; ++k)
                reads[rep + k]->Mapped.push_back(ReadMapping::Link(rep));
        }
        return reads;
    };
    ReadList single = build();
    // Built twice because ConsensusSpoa writes into the reads, so the two runs must not share
    // them.
    ReadList pooled = build();
    SierraWorkflowHelper{1, false}.ConsensusSpoa(single, single, 10);
    SierraWorkflowHelper{2, false}.ConsensusSpoa(pooled, pooled, 10);
    for (size_t i = 0; i < single.size(); ++i)
        EXPECT_EQ(single[i]->Consensus, pooled[i]->Consensus) << i;
    // Guards against the runs agreeing only because both left every consensus empty.
    EXPECT_FALSE(single[0]->Consensus.empty());
}

TEST(ClusterConsensus, ConsensusReplacesSequenceAndTheFirstSequenceIsKept)
{
    ReadList reads{MakeRead(0, "a", "AAAA"), MakeRead(1, "b", "CCCC")};
    reads[0]->Consensus = "GGGGGG";
    // The consensus moves into Sequence with Length updated (6 here), the old bases go to
    // SavedSequence and Consensus is cleared. A read without a consensus keeps its sequence and
    // gets no saved copy.
    SierraWorkflowHelper::UseConsensusAsSequence(reads);
    EXPECT_EQ("GGGGGG", reads[0]->Sequence);
    EXPECT_EQ(6u, reads[0]->Length);
    EXPECT_EQ("AAAA", reads[0]->SavedSequence);
    EXPECT_TRUE(reads[0]->Consensus.empty());
    EXPECT_EQ("CCCC", reads[1]->Sequence);
    EXPECT_TRUE(reads[1]->SavedSequence.empty());

    reads[0]->Consensus = "TTT";
    // A second swap keeps the first saved bases, AAAA, rather than the previous consensus.
    SierraWorkflowHelper::UseConsensusAsSequence(reads);
    EXPECT_EQ("TTT", reads[0]->Sequence);
    EXPECT_EQ("AAAA", reads[0]->SavedSequence);
}

TEST(ClusterConsensusDeathTest, ClusterWithoutItsRepresentativeEndsTheRun)
{
    ReadList reads{MakeRead(0, "rep", "ACGTACGT"), MakeRead(1, "x", "ACGTACGT"),
                   MakeRead(2, "y", "ACGTACGA")};
    // Read 0 gets no link to itself, so the cluster pointing at it lacks its representative.
    Link(reads, 1, 0);
    Link(reads, 2, 0);
    // Also from a worker thread: the run ends instead of waiting for it.
    for (const size_t threads : {size_t{1}, size_t{2}}) {
        const SierraWorkflowHelper helper{threads, false};
        // The message names the representative, then each member after a tab.
        EXPECT_EXIT(helper.ConsensusSpoa(reads, reads, 10), testing::ExitedWithCode(1),
                    "PROBLEM for cluster rep and reads \tx\ty")
            << threads << " threads";
    }
}
