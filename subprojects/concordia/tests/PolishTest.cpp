/*
 * Exercises the polishing stage: how candidate edits are proposed for a template, how scored ones
 * are picked and their neighbourhoods revisited, and how Polish, PolishWithMasking and
 * PolishRepeats drive an Integrator to a final sequence. Real Integrators get exact copies or
 * simulated reads. ScriptedIntegrator is given a gain per template and mutation through Script and
 * counts LLCalls, so loop control can be checked on its own. PolishResult reports rounds, tested
 * and applied counts and per-round histories such as MaxAlphaPopulated.
 */
#include <algorithm>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedLog.h"
#include "IntegratorTestSupport.h"
#include "Polish.h"
#include "Sequence.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;
using Zorvik::Data::StrandType;

namespace {

// One integrator setting shared by every real Integrator below.
const IntegratorConfig config{-3.4, 25.0};

// Turns mutations into their printed form, so a failed comparison shows readable lists.
std::vector<std::string> Texts(const std::vector<Mutation>& ms)
{
    std::vector<std::string> texts;
    for (const auto& m : ms)
        texts.push_back(m.ToString());
    return texts;
}

// Counts by start position alone, whatever the type.
size_t CountAt(const std::vector<Mutation>& ms, size_t start)
{
    return static_cast<size_t>(
        std::count_if(ms.begin(), ms.end(), [start](const Mutation& m) { return m.Start == start; }));
}

bool Has(const std::vector<Mutation>& ms, const Mutation& m)
{
    return std::find(ms.begin(), ms.end(), m) != ms.end();
}

/// Applies the mutations to a copy of tpl.
std::string Mutated(const std::string& tpl, std::vector<Mutation> ms)
{
    // Takes the vector by value because ApplyMutations sorts it in place.
    return ApplyMutations(tpl, &ms);
}

/// The first position from `from` on that starts a run (only there is a
/// deletion proposed).
size_t RunStart(const std::string& tpl, size_t from)
{
    // Needs from >= 1. Example: for "AAAT" and from 1, tpl[1] and tpl[2] repeat the A before them,
    // so 3 is returned.
    while (tpl[from] == tpl[from - 1])
        ++from;
    return from;
}


}  // namespace

TEST(PolishTest, CandidatesSkipRunsAndEquivalentBases)
{
    Integrator acgt{"ACGT", config};
    const auto all = CandidateMutations(acgt, false);
    // Positions 0..4 give 8 at 0 and 7 at each of 1..3, since no insertion repeats the base
    // before. The end gives 3, since no T goes after the last T: 8 + 21 + 3 = 32.
    EXPECT_EQ(32u, all.size());
    // Position 0: four insertions, a deletion and three substitutions.
    EXPECT_EQ(8u, CountAt(all, 0));
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(7u, CountAt(all, i)) << i;
    EXPECT_EQ(3u, CountAt(all, 4));
    EXPECT_FALSE(Has(all, Mutation::Insertion(1, 'A')));  // only lengthens the run at 0
    // Within a position, insertions come first in ACGT order, then the deletion, then the
    // substitutions.
    EXPECT_EQ(Texts({Mutation::Insertion(0, 'A'), Mutation::Insertion(0, 'C'),
                     Mutation::Insertion(0, 'G'), Mutation::Insertion(0, 'T'),
                     Mutation::Deletion(0, 1), Mutation::Substitution(0, 'C'),
                     Mutation::Substitution(0, 'G'), Mutation::Substitution(0, 'T')}),
              Texts(std::vector<Mutation>(all.begin(), all.begin() + 8)));

    Integrator aaat{"AAAT", config};
    const auto runs = CandidateMutations(aaat, 0, 4, false);
    // Inside the run of A only the run start 0 gets a deletion, and inserting another A is
    // skipped. Other bases may still go in.
    for (size_t i : {1, 2}) {
        EXPECT_FALSE(Has(runs, Mutation::Deletion(i, 1))) << i;
        EXPECT_FALSE(Has(runs, Mutation::Insertion(i, 'A'))) << i;
        EXPECT_TRUE(Has(runs, Mutation::Insertion(i, 'C'))) << i;
    }
    EXPECT_TRUE(Has(runs, Mutation::Deletion(0, 1)));
    EXPECT_TRUE(Has(runs, Mutation::Deletion(3, 1)));

    // R stands for A or G: haploid mode keeps both out of its substitutions.
    Integrator ambiguous{"CRT", config};
    // Ranges are half-open, so 1 up to 2 covers only the ambiguous base.
    const auto haploid = CandidateMutations(ambiguous, 1, 2, false);
    EXPECT_FALSE(Has(haploid, Mutation::Substitution(1, 'A')));
    EXPECT_FALSE(Has(haploid, Mutation::Substitution(1, 'G')));
    EXPECT_TRUE(Has(haploid, Mutation::Substitution(1, 'C')));
    EXPECT_TRUE(Has(haploid, Mutation::Substitution(1, 'T')));
    const auto diploid = CandidateMutations(ambiguous, 1, 2, true);
    size_t substitutions = 0;
    for (const auto& m : diploid)
        substitutions += m.Type == MutationType::SUBSTITUTION;
    // Diploid mode also proposes substitutions to ambiguity codes such as Y.
    EXPECT_EQ(9u, substitutions);
    EXPECT_TRUE(Has(diploid, Mutation::Substitution(1, 'Y')));

    EXPECT_TRUE(CandidateMutations(acgt, 2, 2, false).empty());
    // '*' maps to no base, and lowercase 'n' maps to all four bits.
    EXPECT_EQ(0, AmbiguityMask('*'));
    EXPECT_EQ(15, AmbiguityMask('n'));
}

TEST(PolishTest, BestMutationsKeepWinnersApart)
{
    std::list<ScoredMutation> scored{ScoredMutation{Mutation::Substitution(10, 'A'), 5},
                                     ScoredMutation{Mutation::Substitution(30, 'A'), 5},
                                     ScoredMutation{Mutation::Substitution(12, 'A'), 7}};
    std::list<ScoredMutation> copy = scored;
    // Highest score first: 12 (score 7) wins, 10 lies within 10 of it and is dropped, and 30 is
    // kept. The input list is consumed.
    EXPECT_EQ(Texts({Mutation::Substitution(12, 'A'), Mutation::Substitution(30, 'A')}),
              Texts(BestMutations(&scored, 10)));
    EXPECT_TRUE(scored.empty());
    try {
        BestMutations(&copy, 0);
        // The untouched copy is used because the first call emptied its list; a separation of zero
        // throws.
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("nonzero separation required", e.what());
    }
    // Among equal scores the first in the list wins.
    std::list<ScoredMutation> ties{ScoredMutation{Mutation::Deletion(40, 1), 3},
                                   ScoredMutation{Mutation::Deletion(20, 1), 3}};
    // The ties are 20 apart, beyond the separation of 5, so both are kept, in list order rather
    // than by site.
    EXPECT_EQ(Texts({Mutation::Deletion(40, 1), Mutation::Deletion(20, 1)}),
              Texts(BestMutations(&ties, 5)));
}

TEST(PolishTest, NearbyMutationsFollowTheAppliedOnes)
{
    const std::string tpl99 = RandomBases(3, 99);
    Integrator ai{tpl99, config};  // the template after a deletion at 50
    std::vector<Mutation> applied{Mutation::Deletion(50, 1)};
    // The range runs from start minus radius to end plus radius: 50 - 20 = 30 and 51 + 20 = 71.
    EXPECT_EQ(Texts(CandidateMutations(ai, 30, 71, false)),
              Texts(NearbyMutations(&applied, &applied, ai, 20, false)));

    // Two far apart: two ranges; the second is shifted by the first's insertion.
    std::vector<Mutation> two{Mutation::Insertion(70, 'A'), Mutation::Substitution(10, 'C')};
    // 10 - 5 = 5 and 11 + 5 = 16. The insertion at 70 gives 65..75, moved one on to 66..76 by its
    // added base.
    auto expected = CandidateMutations(ai, 5, 16, false);
    const auto second = CandidateMutations(ai, 66, 76, false);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Texts(expected), Texts(NearbyMutations(&two, &two, ai, 5, false)));
    EXPECT_EQ(Mutation::Substitution(10, 'C'), two.front());  // sorted by site

    // Close ones join; near the end the range stops at the length.
    std::vector<Mutation> close{Mutation::Substitution(90, 'A'), Mutation::Substitution(80, 'A')};
    // The ranges 70..81 and 80..101 overlap and merge, and 101 is cut to the length 99.
    EXPECT_EQ(Texts(CandidateMutations(ai, 70, 99, false)),
              Texts(NearbyMutations(&close, &close, ai, 10, false)));
    std::vector<Mutation> none;
    EXPECT_TRUE(NearbyMutations(&none, &none, ai, 10, false).empty());
}

TEST(PolishTest, NoIterationsTestNothing)
{
    ScriptedIntegrator ai{RandomBases(4, 30)};
    ai.Script(ai, Mutation::Substitution(3, 'A'), 10.0);
    // With no iterations nothing is scored, so the scripted gain never counts.
    const PolishResult result = Polish(&ai, PolishConfig{0, 10, 20, false});
    EXPECT_FALSE(result.HasConverged);
    EXPECT_EQ(0u, result.MutationsTested);
    EXPECT_EQ(0, result.Rounds);
    EXPECT_EQ(0, ai.LLCalls);
}

TEST(PolishTest, ASupportedTemplateConvergesAtOnce)
{
    const std::string truth = RandomBases(5, 60);
    // Exact copies agree with the template everywhere.
    Integrator exact{truth, config};
    exact.AddRead(PlacedRead(truth, StrandType::FORWARD, 0, 60, true, true));
    exact.AddRead(PlacedRead(ReverseComplement(truth), StrandType::REVERSE, 0, 60, true, true));
    const size_t candidates = CandidateMutations(exact, false).size();
    // Exact reads on both strands leave no gain, so the first round tests every candidate of the
    // whole template and stops.
    const PolishResult result = Polish(&exact, PolishConfig{40, 10, 20, false});
    EXPECT_TRUE(result.HasConverged);
    EXPECT_EQ(1, result.Rounds);
    EXPECT_EQ(candidates, result.MutationsTested);
    EXPECT_EQ(0u, result.MutationsApplied);
    EXPECT_TRUE(result.MaxAlphaPopulated.empty());
    EXPECT_TRUE(result.MaxBetaPopulated.empty());
    EXPECT_TRUE(result.MaxNumFlipFlops.empty());
    EXPECT_EQ(truth, static_cast<std::string>(exact));
}

// The polishing loop undoes substitutions, insertions and deletions planted
// in a draft, in homopolymers too, from reads simulated from the truth.
TEST(PolishTest, PolishConvergesToTheTruthFromSimulatedReads)
{
    const std::string truth =
        "GATTACAGCCGTAGGATCAATCGGTACCATGACTTGCAAGTTTTTCAGGCATCGATGACCCCGTAGCTAGGATCCATTAGC"
        "ACGGTCAAATTGCAGTCGATCCGATGTTACGGAGGCTAACGTCATGCAGGGGGTACTAGCTTACGGATCCAGTACGATGA";
    struct Case
    {
        std::string Label;
        std::vector<Mutation> Errors;  // applied to the truth to make the draft
    };
    const std::vector<Case> cases{
        {"substitutions", {Mutation::Substitution(20, 'G'), Mutation::Substitution(100, 'A')}},
        {"insertions", {Mutation::Insertion(30, 'C'), Mutation::Insertion(120, 'G')}},
        {"deletions", {Mutation::Deletion(10, 1), Mutation::Deletion(140, 1)}},
        // Runs: TTTTT at 40, CCCC at 58, AAA at 87, GGGGG at 129.
        {"homopolymers",
         {Mutation::Deletion(41, 1), Mutation::Insertion(59, 'C'), Mutation::Substitution(131, 'A')}},
        {"mixed",
         {Mutation::Substitution(5, 'A'), Mutation::Insertion(50, 'A'), Mutation::Deletion(88, 1),
          Mutation::Insertion(129, 'G'), Mutation::Deletion(150, 2)}},
    };
    for (const auto& c : cases) {
        const std::string draft = Mutated(truth, c.Errors);
        // Every planted error changes the sequence.
        for (const auto& error : c.Errors)
            ASSERT_NE(truth, Mutated(truth, {error})) << c.Label << " " << error;
        Integrator ai{draft, config};
        size_t valid = 0;
        for (const auto& read : SimulatedReads(2024, truth, 20, draft.size()))
            valid += ai.AddRead(read) == EvaluatorState::VALID;
        // Reads the integrator refuses are not counted, and at least 15 must be accepted.
        EXPECT_GE(valid, 15u) << c.Label;
        const PolishResult result = Polish(&ai, PolishConfig{40, 10, 20, false});
        EXPECT_TRUE(result.HasConverged) << c.Label;
        EXPECT_EQ(truth, static_cast<std::string>(ai)) << c.Label;
        EXPECT_GE(result.MutationsApplied, c.Errors.size()) << c.Label;
        // With edits applied, the history holds Rounds - 1 entries, e.g. 2 for 3 rounds; with none
        // it stays empty.
        EXPECT_EQ(result.MutationsApplied > 0 ? result.Rounds - 1 : 0,
                  static_cast<int>(result.MaxAlphaPopulated.size()))
            << c.Label;
    }
}

TEST(PolishTest, DiploidModeDemandsALargerGainExceptForDeletions)
{
    const std::string tpl = RandomBases(6, 60);
    ScriptedIntegrator ai{tpl};
    const char sub = tpl[10] == 'A' ? 'C' : 'A';
    // Each base is chosen to differ from the one before or the one replaced. An insertion
    // repeating the preceding base, or a substitution to the same base, is never proposed.
    ai.Script(tpl, Mutation::Insertion(30, tpl[29] == 'G' ? 'T' : 'G'), 12.8);
    ai.Script(tpl, Mutation::Substitution(10, sub), 12.8);
    const size_t cut = RunStart(tpl, 50);
    // RunStart puts the deletion where one is proposed. Its gain of 0.1 passes in diploid mode,
    // while 12.8 for the insertion and the substitution does not.
    ai.Script(tpl, Mutation::Deletion(cut, 1), 0.1);
    const PolishResult diploid = Polish(&ai, PolishConfig{40, 10, 20, true});
    EXPECT_TRUE(diploid.HasConverged);
    EXPECT_EQ(1u, diploid.MutationsApplied);
    EXPECT_EQ(Mutated(tpl, {Mutation::Deletion(cut, 1)}), static_cast<std::string>(ai));

    // 12.9 is above the 0.995 quantile; in haploid mode any gain does.
    ScriptedIntegrator larger{tpl};
    larger.Script(tpl, Mutation::Substitution(10, sub), 12.9);
    EXPECT_EQ(1u, Polish(&larger, PolishConfig{40, 10, 20, true}).MutationsApplied);
    ScriptedIntegrator haploid{tpl};
    haploid.Script(tpl, Mutation::Substitution(10, sub), 0.01);
    EXPECT_EQ(1u, Polish(&haploid, PolishConfig{40, 10, 20, false}).MutationsApplied);
}

TEST(PolishTest, AReadThatCannotScoreRestartsThePass)
{
    const std::string tpl = RandomBases(7, 40);
    ScriptedIntegrator ai{tpl};
    const Mutation bad = Mutation::Substitution(20, tpl[20] == 'A' ? 'C' : 'A');
    // The scripted failure on this substitution cuts the first pass short. The pass then starts
    // again, and the interrupted attempt is left out of MutationsTested.
    ai.Throws[{tpl, bad.ToString()}] = false;
    ai.Dropped = 50.0;
    const size_t cut = RunStart(tpl, 5);
    ai.Script(tpl, Mutation::Deletion(cut, 1), 2.0);
    CapturedLog log{Zorvik::Logging::LogLevel::DEBUG};
    const PolishResult result = Polish(&ai, PolishConfig{40, 10, 20, false});
    const std::string text = log.Text();
    EXPECT_TRUE(result.HasConverged);
    EXPECT_EQ(1u, result.MutationsApplied);
    EXPECT_EQ(Mutated(tpl, {Mutation::Deletion(cut, 1)}), static_cast<std::string>(ai));
    // Only completed passes count: the whole template, then the neighbourhood.
    Integrator before{tpl, config};
    std::vector<Mutation> applied{Mutation::Deletion(cut, 1)};
    Integrator after{Mutated(tpl, applied), config};
    EXPECT_EQ(CandidateMutations(before, false).size() +
                  NearbyMutations(&applied, &applied, after, 20, false).size(),
              result.MutationsTested);
    // One round applies the deletion, and a second over its neighbourhood finds nothing.
    EXPECT_EQ(2, result.Rounds);
    EXPECT_NE(std::string::npos, text.find("DEBUG"));
    EXPECT_NE(std::string::npos, text.find("Polish"));
    EXPECT_NE(std::string::npos, text.find("negative inf in mutation testing: 'x'"));
}

TEST(PolishTest, ASetThatLeadsBackAppliesOnlyItsLeftmostMutation)
{
    const std::string t0 = RandomBases(8, 60);
    const Mutation to10 = Mutation::Substitution(10, t0[10] == 'A' ? 'C' : 'A');
    const Mutation to40 = Mutation::Substitution(40, t0[40] == 'G' ? 'T' : 'G');
    const std::string t1 = Mutated(t0, {to10, to40});
    const Mutation back10 = Mutation::Substitution(10, t0[10]);
    const Mutation back40 = Mutation::Substitution(40, t0[40]);
    ScriptedIntegrator ai{t0};
    // Every step scores the same, so from t1 the two moves back would lead to t0 again.
    ai.Script(t0, to10, 1.0);
    ai.Script(t0, to40, 1.0);
    ai.Script(t1, back10, 1.0);
    ai.Script(t1, back40, 1.0);
    const PolishResult result = Polish(&ai, PolishConfig{40, 10, 20, false});
    EXPECT_TRUE(result.HasConverged);
    // The three edits are to10 and to40 in the first round, then only back10, the leftmost, in the
    // second. This ends at t0 with to40, and the third round finds nothing.
    EXPECT_EQ(3u, result.MutationsApplied);
    EXPECT_EQ(Mutated(t0, {to40}), static_cast<std::string>(ai));
    EXPECT_EQ(3, result.Rounds);
    EXPECT_EQ(2u, result.MaxNumFlipFlops.size());
}

TEST(PolishTest, PolishWithMaskingPolishesTwiceOnlyWithARadius)
{
    const std::string tpl = RandomBases(9, 40);
    ConsensusSettings settings;
    ScriptedIntegrator once{tpl};
    // With the default settings one Polish runs; a nonzero MaskRadius adds a second.
    EXPECT_TRUE(PolishWithMasking(once, settings, false));
    EXPECT_EQ(1, once.LLCalls);  // one scoring pass of one Polish

    settings.MaskRadius = 3;
    ScriptedIntegrator twice{tpl};
    EXPECT_TRUE(PolishWithMasking(twice, settings, false));
    EXPECT_EQ(2, twice.LLCalls);

    settings.MaxIterations = 0;
    ScriptedIntegrator none{tpl};
    // With no iterations Polish cannot converge, so false comes back.
    EXPECT_FALSE(PolishWithMasking(none, settings, false));
}

TEST(PolishTest, PolishWithMaskingFixesADraftWithTheDefaults)
{
    const std::string truth = RandomBases(10, 120);
    const std::string draft =
        Mutated(truth, {Mutation::Substitution(30, truth[30] == 'A' ? 'G' : 'A'),
                        Mutation::Deletion(80, 1)});
    // Both without and with masking, the planted substitution and deletion are undone.
    for (size_t radius : {0, 3}) {
        Integrator ai{draft, config};
        for (const auto& read : SimulatedReads(10, truth, 12, draft.size()))
            ai.AddRead(read);
        ConsensusSettings settings;
        settings.MaskRadius = radius;
        settings.MaskErrorRate = 0.5;
        EXPECT_TRUE(PolishWithMasking(ai, settings, false)) << radius;
        EXPECT_EQ(truth, static_cast<std::string>(ai)) << radius;
    }
}

TEST(PolishTest, RepeatMutationsFindWholeUnits)
{
    Integrator ai{"ACACACGT", config};
    // Only AC repeats three times, starting at 0, so it alone yields a one-unit insertion and
    // deletion there.
    EXPECT_EQ(Texts({Mutation::Insertion(0, "AC"), Mutation::Deletion(0, 2)}),
              Texts(RepeatMutations(ai, RepeatConfig{2, 3, 10})));
    const auto single = RepeatMutations(ai, RepeatConfig{2, 1, 10});
    // Lowering the second value to 1 admits more two-base units (6 mutations), yet none starts
    // inside the repeat at 1..4.
    EXPECT_EQ(6u, single.size());
    EXPECT_TRUE(Has(single, Mutation::Insertion(5, "CG")));
    EXPECT_TRUE(Has(single, Mutation::Deletion(6, 2)));
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(0u, CountAt(single, i)) << i;
    EXPECT_TRUE(RepeatMutations(ai, RepeatConfig{1, 3, 10}).empty());
    EXPECT_TRUE(RepeatMutations(ai, RepeatConfig{2, 0, 10}).empty());
}

TEST(PolishTest, PolishRepeatsRestoresAMissingUnit)
{
    const std::string truth = "GATTACAGCCGTAGGATCACACACACACAGGTACCATGACTTGCAAG";
    const std::string draft = Mutated(truth, {Mutation::Deletion(18, 2)});
    Integrator ai{draft, config};
    for (int i = 0; i < 3; ++i) {
        ai.AddRead(PlacedRead(truth, StrandType::FORWARD, 0, draft.size(), true, true));
        ai.AddRead(PlacedRead(ReverseComplement(truth), StrandType::REVERSE, 0, draft.size(), true,
                              true));
    }
    // The draft lost one AC unit at 18. PolishRepeats puts it back as one applied mutation,
    // counting no tests and no rounds.
    const PolishResult result = PolishRepeats(&ai, RepeatConfig{3, 3, 10});
    EXPECT_TRUE(result.HasConverged);
    EXPECT_EQ(1u, result.MutationsApplied);
    EXPECT_EQ(0u, result.MutationsTested);
    EXPECT_EQ(0, result.Rounds);
    EXPECT_EQ(truth, static_cast<std::string>(ai));
}
