/*
 * Tests consensus building: FindPoaConsensus on read lists, and PoaDagImpl's FindConsensus,
 * BestPath and CandidateVariants on graphs built with AddRead. Reads are added first; a consensus
 * call then scores every vertex and picks the best path, returning its vertex Ids in Path. The
 * expected vertex scores fit 2 × Reads minus the larger of SpanningReads and the minimum coverage,
 * minus 0.0001, which is why values such as 0.9999 and -1.0001 appear. A seeded random test checks
 * that noisy copies of one template give the template back in every mode.
 */
#include <random>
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
using Consensus::Mutation;
using Consensus::ScoredMutation;

namespace {

// Shared global settings: match 3, mismatch -5, insertion and deletion -4, as the DefaultSettings
// test pins.
const Align::AlignConfig Global = DefaultPoaSettings(AlignMode::GLOBAL);

std::string RandomBases(std::mt19937& random, const std::size_t length)
{
    static const char bases[] = "ACGT";
    // Each base is drawn uniformly from ACGT with the caller's generator, so a fixed seed
    // reproduces the same sequence.
    std::uniform_int_distribution<int> pick{0, 3};
    std::string result;
    for (std::size_t i = 0; i < length; ++i)
        result += bases[pick(random)];
    return result;
}

/// A copy of the template with substitutions, insertions and deletions,
/// each at the given rate per base.
std::string WithErrors(const std::string& templ, const double rate, std::mt19937& random)
{
    std::uniform_real_distribution<double> chance{0.0, 1.0};
    std::string read;
    for (const char base : templ) {
        // One roll per template base splits [0, 1): below rate deletes the base, below 2 × rate
        // substitutes it, below 3 × rate inserts a random base before keeping it; at rate 0.01
        // about 97% of bases copy unchanged.
        const double roll = chance(random);
        if (roll < rate) continue;  // deletion
        if (roll < 2 * rate) {      // substitution
            std::string other = RandomBases(random, 1);
            // Redraws until the base differs, so a substitution always changes the read.
            while (other[0] == base)
                other = RandomBases(random, 1);
            read += other;
            continue;
        }
        if (roll < 3 * rate) read += RandomBases(random, 1);  // insertion
        read += base;
    }
    return read;
}

Vertex VertexAt(const PoaDagImpl& graph, const std::vector<std::size_t>& path, const std::size_t k)
{
    // Maps the k-th Id of a consensus path to its vertex; path.at throws for k past the end.
    return graph.VertexOfId(path.at(k));
}

}  // namespace

TEST(PoaConsensus, DefaultSettings)
{
    const Align::AlignConfig config = DefaultPoaSettings(AlignMode::SEMIGLOBAL);
    EXPECT_EQ(3, config.Params.Match);
    EXPECT_EQ(-5, config.Params.Mismatch);
    EXPECT_EQ(-4, config.Params.Insert);
    EXPECT_EQ(-4, config.Params.Delete);
    EXPECT_EQ(AlignMode::SEMIGLOBAL, config.Mode);
}

TEST(PoaConsensus, NoisyReadsGiveBackTheTemplate)
{
    // 15 reads with 1% substitutions, 1% insertions and 1% deletions each.
    // Outside GLOBAL mode a minimum coverage of more than half the reads
    // keeps bases that only a read's own overhang spans out of the consensus.
    std::mt19937 random{20240611};
    for (const AlignMode mode : {AlignMode::GLOBAL, AlignMode::SEMIGLOBAL, AlignMode::LOCAL}) {
        for (int trial = 0; trial < 5; ++trial) {
            const std::string templ = RandomBases(random, 120);
            std::vector<std::string> reads;
            for (int i = 0; i < 15; ++i)
                reads.push_back(WithErrors(templ, 0.01, random));
            // A minimum coverage of 8 is more than half of the 15 reads.
            const auto result = FindPoaConsensus(reads, mode, 8);
            EXPECT_EQ(templ, result->Sequence) << "mode " << static_cast<int>(mode) << " trial " << trial;
            // The path holds one vertex Id per consensus base.
            EXPECT_EQ(result->Sequence.size(), result->Path.size());
        }
    }
}

TEST(PoaConsensus, OneReadIsItsOwnConsensus)
{
    PoaDagImpl graph;
    graph.AddRead("GATTACA", Global);
    const auto result = graph.FindConsensus(Global, 0);
    EXPECT_EQ("GATTACA", result->Sequence);
    ASSERT_EQ(7u, result->Path.size());
    for (std::size_t k = 0; k < result->Path.size(); ++k) {
        const PoaNode& node = graph.Node(VertexAt(graph, result->Path, k));
        EXPECT_EQ(1, node.Reads);
        // One read on one vertex gives 2 × 1 - 1 - 0.0001 = 0.9999.
        EXPECT_FLOAT_EQ(0.9999f, node.Score);
        // ReachingScore adds up along the path, so the k-th vertex holds (k + 1) × 0.9999.
        EXPECT_NEAR((k + 1) * 0.9999, node.ReachingScore, 1e-5);
    }
}

TEST(PoaConsensus, NoReadsGiveAnEmptyConsensus)
{
    // With no reads the result is an empty sequence and path rather than an error.
    const auto result = FindPoaConsensus({});
    EXPECT_EQ("", result->Sequence);
    EXPECT_TRUE(result->Path.empty());
}

TEST(PoaConsensus, MajorityBaseWins)
{
    PoaDagImpl graph;
    for (const char* read : {"GACTA", "GACTA", "GATTA"})
        graph.AddRead(read, Global);
    const auto result = graph.FindConsensus(Global, 0);
    EXPECT_EQ("GACTA", result->Sequence);
    // BestPath returns vertices; index 2 is the C after G and A.
    const std::vector<Vertex> path = graph.BestPath(AlignMode::GLOBAL, 0);
    const Vertex c = path[2];
    // Enter and exit hold Ids 0 and 1, the first read takes 2 to 6, so the third read's T gets Id
    // 7.
    const Vertex t = graph.VertexOfId(7);  // made by the third read, beside C
    EXPECT_FLOAT_EQ(0.9999f, graph.Node(c).Score);
    // C has 2 of 3 spanning reads, 4 - 3 - 0.0001 = 0.9999; the T has one, 2 - 3 - 0.0001 =
    // -1.0001.
    EXPECT_FLOAT_EQ(-1.0001f, graph.Node(t).Score);
}

TEST(PoaConsensus, SpanningReadsAndMinCoverageWeighOutsideGlobalMode)
{
    PoaDagImpl graph;
    const Align::AlignConfig semi = DefaultPoaSettings(AlignMode::SEMIGLOBAL);
    for (const char* read : {"ACGTA", "ACGTA", "ACCTA"})
        graph.AddRead(read, semi);
    const std::vector<Vertex> path = graph.BestPath(AlignMode::SEMIGLOBAL, 5);
    ASSERT_EQ(5u, path.size());
    const PoaNode& g = graph.Node(path[2]);
    ASSERT_EQ('G', g.Base);
    EXPECT_EQ(2, g.Reads);
    EXPECT_EQ(3, g.SpanningReads);
    // All three reads span G but only two carry it; a minimum coverage of 5 above those 3 gives 2
    // × 2 - 5 - 0.0001 = -1.0001.
    EXPECT_FLOAT_EQ(-1.0001f, g.Score);
    // Below the spanning count the minimum coverage has no effect.
    graph.BestPath(AlignMode::SEMIGLOBAL, 1);
    EXPECT_FLOAT_EQ(0.9999f, graph.Node(path[2]).Score);
}

TEST(PoaConsensus, EqualPathsGoToTheSmallerIndex)
{
    // Two disjoint reads threaded as separate chains score the same, so the consensus is the one
    // threaded first, whose vertices have the smaller indices.
    for (const auto& order : {std::vector<std::string>{"AC", "GT"}, std::vector<std::string>{"GT", "AC"}}) {
        PoaDagImpl graph;
        for (const std::string& read : order)
            graph.ThreadFirstRead(read);
        const auto result = graph.FindConsensus(DefaultPoaSettings(AlignMode::SEMIGLOBAL), 0);
        EXPECT_EQ(order.front(), result->Sequence);
    }
}

TEST(PoaConsensus, EmptyReadIsRefused)
{
    try {
        // An empty read anywhere in the list is refused with this exact message.
        FindPoaConsensus({"ACGT", "", "ACGT"});
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("input sequences must have nonzero length.", e.what());
    }
}

TEST(PoaConsensus, ResultKeepsItsOwnGraph)
{
    PoaDag graph;
    graph.AddRead("ACGT", Global);
    const auto result = graph.FindConsensus(Global, 0);
    // The result carries its own copy of the graph, so adding a read to the source afterwards
    // leaves the result's text as it was.
    const std::string before = result->Graph.ToGraphViz(VerboseNodes, nullptr);
    EXPECT_EQ(before, graph.ToGraphViz(VerboseNodes, nullptr));
    graph.AddRead("ACCT", Global);
    EXPECT_EQ(before, result->Graph.ToGraphViz(VerboseNodes, nullptr));
    EXPECT_NE(before, graph.ToGraphViz(VerboseNodes, nullptr));
}

TEST(PoaConsensus, CandidateVariantsAroundEachInnerPosition)
{
    PoaDagImpl graph;
    for (const char* read : {"ACGTA", "ACGTA", "ACGTA", "ACGCA", "ACGA", "ACGCTA"})
        graph.AddRead(read, Global);
    const auto result = graph.FindConsensus(Global, 0);
    ASSERT_EQ("ACGTA", result->Sequence);

    // T sits on 4 of the 6 reads; ACGA drops it, ACGCA swaps it for C and ACGCTA inserts C before
    // it, so all three candidates sit at position 3.
    const std::vector<ScoredMutation> variants = graph.CandidateVariants(result->Path);
    // Six reads: T has 4 of them, each variant base one.
    const std::vector<ScoredMutation> expected{
        ScoredMutation{Mutation::Deletion(3, 1), -1.9999f},
        ScoredMutation{Mutation::Insertion(3, 'C'), -4.0001f},
        ScoredMutation{Mutation::Substitution(3, 'C'), -4.0001f},
    };
    EXPECT_EQ(expected, variants);

    std::vector<std::size_t> shorter = result->Path;
    shorter.pop_back();
    // With the final Id dropped, no variants are found.
    EXPECT_TRUE(graph.CandidateVariants(shorter).empty());
    // An Id the graph never handed out makes the lookup throw std::out_of_range.
    EXPECT_THROW(graph.CandidateVariants({2, 3, 4, 5, 999}), std::out_of_range);
}
