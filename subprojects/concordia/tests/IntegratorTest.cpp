#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Integrator.h"
#include "IntegratorTestSupport.h"
#include "ModelError.h"
#include "Sequence.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;
using Zorvik::Data::StrandType;

namespace {

constexpr double negativeInfinity = -std::numeric_limits<double>::infinity();

const IntegratorConfig config{-3.4, 25.0};
const std::string tpl100 = RandomBases(11, 100);

void ExpectClose(double expected, double actual, const std::string& where)
{
    EXPECT_NEAR(expected, actual, 1e-9 * std::abs(expected)) << where;
}

}  // namespace

TEST(IntegratorTest, ConfigRefusesANonPositiveScoreDiff)
{
    for (double diff : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        try {
            IntegratorConfig{-3.4, diff};
            ADD_FAILURE() << diff;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("Score diff must be > 0", e.what());
        }
    }
}

TEST(IntegratorTest, WithoutReadsEverythingIsNeutral)
{
    Integrator ai{tpl100, config};
    EXPECT_EQ(100u, ai.TemplateLength());
    EXPECT_EQ(tpl100, static_cast<std::string>(ai));
    EXPECT_EQ(tpl100[7], ai[7]);
    EXPECT_EQ(0.0, ai.LL());
    EXPECT_EQ(0.0, ai.LL(Mutation::Substitution(5, 'A')));
    EXPECT_EQ(0.0, ai.LL(Mutation::Deletion(10, 2)));
    EXPECT_EQ(0, ai.MaxNumFlipFlops());
    EXPECT_EQ(0.0f, ai.MaxAlphaPopulated());
    EXPECT_EQ(0.0f, ai.MaxBetaPopulated());
    EXPECT_TRUE(std::isnan(ai.AverageZScore()));
    EXPECT_TRUE(ai.States().empty());
    EXPECT_THROW(ai.GetEvaluator(0), std::out_of_range);
}

// A reverse-strand read is scored against the reverse complement: the same
// read placed forward on the reverse complement of the template gives the
// same likelihoods, window for window and mutation for mutation.
TEST(IntegratorTest, ReverseReadsMatchTheirForwardTwinOnTheOtherStrand)
{
    const std::string rc = ReverseComplement(tpl100);
    struct Case
    {
        size_t Start;
        size_t End;
        bool PinStart;
        bool PinEnd;
    };
    for (const Case& c : {Case{10, 30, false, false}, Case{0, 30, true, false},
                          Case{60, 100, false, true}, Case{0, 100, true, true}}) {
        const std::string where = "[" + std::to_string(c.Start) + ", " + std::to_string(c.End) + ")";
        // The read copies its window with one substitution planted.
        std::string bases = ReverseComplement(tpl100.substr(c.Start, c.End - c.Start));
        bases[bases.size() / 2] = bases[bases.size() / 2] == 'A' ? 'C' : 'A';

        Integrator reverse{tpl100, config};
        ASSERT_EQ(EvaluatorState::VALID,
                  reverse.AddRead(PlacedRead(bases, StrandType::REVERSE, c.Start, c.End,
                                             c.PinStart, c.PinEnd)))
            << where;
        // The window of the reverse read is [100 - end, 100 - start) of the
        // reverse complement, with the pins swapped.
        Integrator twin{rc, config};
        ASSERT_EQ(EvaluatorState::VALID,
                  twin.AddRead(PlacedRead(bases, StrandType::FORWARD, 100 - c.End, 100 - c.Start,
                                          c.PinEnd, c.PinStart)))
            << where;
        EXPECT_EQ(StrandType::REVERSE, reverse.StrandTypes().front());
        ExpectClose(twin.LL(), reverse.LL(), where);

        const size_t first = c.Start > 0 ? c.Start - 1 : 0;
        const size_t last = std::min<size_t>(c.End, 99);
        for (const auto& m : SingleBaseMutations(first, last)) {
            if (m.Start > 100) continue;
            ExpectClose(twin.LL(ToReverseStrand(m, 100)), reverse.LL(m), where + " " + m.ToString());
        }
    }
}

TEST(IntegratorTest, LongerMutationsAreTranslatedForReverseReads)
{
    const std::string rc = ReverseComplement(tpl100);
    Integrator reverse{tpl100, config};
    reverse.AddRead(PlacedRead(rc, StrandType::REVERSE, 0, 100, true, true));
    Integrator twin{rc, config};
    twin.AddRead(PlacedRead(rc, StrandType::FORWARD, 0, 100, true, true));
    // A deletion of 2 at 10 is a deletion of 2 at 88 on the other strand; an
    // insertion of AC at 10 is an insertion of GT at 90.
    ExpectClose(twin.LL(Mutation::Deletion(88, 2)), reverse.LL(Mutation::Deletion(10, 2)), "del");
    ExpectClose(twin.LL(Mutation::Insertion(90, "GT")), reverse.LL(Mutation::Insertion(10, "AC")),
                "ins");
    ExpectClose(twin.LL(Mutation::Substitution(48, "TG")),
                reverse.LL(Mutation::Substitution(50, "CA")), "sub");
}

TEST(IntegratorTest, AppliedMutationsReachBothStrandsAndEveryRead)
{
    // The reads support the mutated template; both integrators start from the
    // unmutated one and apply the same change in their own coordinates.
    std::vector<Mutation> forward{Mutation::Substitution(50, tpl100[50] == 'A' ? 'C' : 'A'),
                                  Mutation::Substitution(5, tpl100[5] == 'G' ? 'T' : 'G')};
    std::vector<Mutation> copy = forward;
    const std::string truth = ApplyMutations(tpl100, &copy);

    Integrator ai{tpl100, config};
    ai.AddRead(PlacedRead(truth, StrandType::FORWARD, 0, 100, true, true, "f"));
    ai.AddRead(PlacedRead(ReverseComplement(truth), StrandType::REVERSE, 0, 100, true, true, "r"));
    // The reverse-strand evaluators get the substitutions at 49 and 94.
    Integrator twin{ReverseComplement(tpl100), config};
    twin.AddRead(PlacedRead(ReverseComplement(truth), StrandType::FORWARD, 0, 100, true, true));
    std::vector<Mutation> reverse{Mutation::Substitution(49, Complement(forward[0].Bases)),
                                  Mutation::Substitution(94, Complement(forward[1].Bases))};

    const double before = ai.LL();
    ai.ApplyMutations(&forward);
    twin.ApplyMutations(&reverse);
    EXPECT_EQ(truth, static_cast<std::string>(ai));
    EXPECT_EQ(ReverseComplement(truth), static_cast<std::string>(twin));
    EXPECT_GT(ai.LL(), before);
    ExpectClose(twin.LL(), ai.LLs()[1], "reverse read after the change");

    // A single mutation, and its undoing, go the same way.
    Integrator one{truth, config};
    one.AddRead(PlacedRead(ReverseComplement(truth), StrandType::REVERSE, 0, 100, true, true));
    const double supported = one.LL();
    one.ApplyMutation(Mutation::Insertion(20, 'T'));
    EXPECT_EQ(truth.substr(0, 20) + "T" + truth.substr(20), static_cast<std::string>(one));
    EXPECT_LT(one.LL(), supported);
    one.ApplyMutation(Mutation::Deletion(20, 1));
    ExpectClose(supported, one.LL(), "undone");
}

TEST(IntegratorTest, AMutationThatDoesNotFitChangesNothing)
{
    Integrator ai{tpl100, config};
    ai.AddRead(PlacedRead(tpl100, StrandType::FORWARD, 0, 100, true, true));
    const double before = ai.LL();
    EXPECT_THROW(ai.ApplyMutation(Mutation::Deletion(99, 3)), std::out_of_range);
    EXPECT_THROW(ai.ApplyMutation(Mutation::Insertion(101, 'A')), std::out_of_range);
    EXPECT_EQ(tpl100, static_cast<std::string>(ai));
    EXPECT_EQ(before, ai.LL());
}

TEST(IntegratorTest, AddReadRefusesSpansItCannotCut)
{
    struct Case
    {
        std::string Label;
        Zorvik::Data::MappedRead Read;
        std::string Message;  // a std::invalid_argument whose text holds this
    };
    const std::string bases = tpl100.substr(10, 20);
    const std::vector<Case> cases{
        {"unmapped", PlacedRead(bases, StrandType::UNMAPPED, 10, 30, false, false, "u1"),
         "read is unmapped!"},
        {"empty span past the end", PlacedRead(bases, StrandType::FORWARD, 101, 101, false,
                                               false, "e1"),
         "read 'e1' spans [101, 101) of a template of 100 bases"},
        {"reversed span", PlacedRead(bases, StrandType::REVERSE, 30, 10, false, false, "r1"),
         "template span < 2!: read 'r1' spans [30, 10)"},
        {"past the end", PlacedRead(bases, StrandType::FORWARD, 90, 101, false, true, "p1"),
         "read 'p1' spans [90, 101) of a template of 100 bases"},
        {"far past the end", PlacedRead(bases, StrandType::REVERSE, 200, 220, false, false, "p2"),
         "read 'p2' spans [200, 220)"},
        {"one read base", PlacedRead("A", StrandType::FORWARD, 10, 30, false, false, "b1"),
         "read span < 2!"},
    };
    Integrator ai{tpl100, config};
    for (const auto& c : cases) {
        try {
            ai.AddRead(c.Read);
            ADD_FAILURE() << c.Label;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string::npos, std::string{e.what()}.find(c.Message))
                << c.Label << ": " << e.what();
        }
    }
    // A window of one base, or none, is too small to evaluate and adds
    // nothing.
    EXPECT_EQ(EvaluatorState::TEMPLATE_TOO_SMALL,
              ai.AddRead(PlacedRead(bases, StrandType::FORWARD, 10, 11, false, false)));
    EXPECT_EQ(EvaluatorState::TEMPLATE_TOO_SMALL,
              ai.AddRead(PlacedRead("A", StrandType::REVERSE, 99, 100, false, true)));
    EXPECT_EQ(EvaluatorState::TEMPLATE_TOO_SMALL,
              ai.AddRead(PlacedRead(bases, StrandType::FORWARD, 30, 30, false, false)));
    EXPECT_EQ(EvaluatorState::TEMPLATE_TOO_SMALL,
              ai.AddRead(PlacedRead(bases, StrandType::REVERSE, 100, 100, false, true)));
    EXPECT_EQ(EvaluatorState::TEMPLATE_TOO_SMALL,
              ai.AddRead(PlacedRead(bases, StrandType::FORWARD, 0, 0, true, false)));
    // So does a chemistry nobody registered.
    EXPECT_THROW(ai.AddRead(PlacedRead(bases, StrandType::FORWARD, 10, 30, false, false, "c1",
                                       "no such chemistry")),
                 Zorvik::Exception::ChemistryNotFound);
    EXPECT_TRUE(ai.States().empty());
}

// Reads that fail stay in the array with their state and leave the sums.
// Repeat polishing deletes whole units, which may reach across the border of
// a read's window: every read keeps scoring, on the part of its window that
// remains.
TEST(IntegratorTest, ALongDeletionAcrossReadWindowsKeepsEveryRead)
{
    // No z-score test: the fresh reads below no longer fit their windows.
    const IntegratorConfig config{-100, 25.0};
    Integrator ai{tpl100, config};
    ai.AddRead(PlacedRead(tpl100.substr(0, 52), StrandType::FORWARD, 0, 52, true, false, "left"));
    ai.AddRead(PlacedRead(tpl100.substr(52), StrandType::FORWARD, 52, 100, false, true, "right"));
    ai.AddRead(PlacedRead(ReverseComplement(tpl100.substr(30, 40)), StrandType::REVERSE, 30, 70,
                          false, false, "middle"));
    std::vector<Mutation> unit{Mutation::Deletion(50, 4)};
    ASSERT_NO_THROW(ai.ApplyMutations(&unit));
    std::vector<Mutation> again{Mutation::Deletion(50, 4)};
    const std::string mutated = ApplyMutations(tpl100, &again);
    EXPECT_EQ(mutated, static_cast<std::string>(ai));
    for (auto state : ai.States())
        EXPECT_EQ(EvaluatorState::VALID, state);

    // Each read as if it had been placed on the mutated template.
    Integrator fresh{mutated, config};
    fresh.AddRead(PlacedRead(tpl100.substr(0, 52), StrandType::FORWARD, 0, 50, true, false, "left"));
    fresh.AddRead(PlacedRead(tpl100.substr(52), StrandType::FORWARD, 50, 96, false, true, "right"));
    fresh.AddRead(PlacedRead(ReverseComplement(tpl100.substr(30, 40)), StrandType::REVERSE, 30, 66,
                             false, false, "middle"));
    const auto lls = ai.LLs();
    const auto expected = fresh.LLs();
    for (size_t i = 0; i < lls.size(); ++i)
        EXPECT_NEAR(expected[i], lls[i], 1e-9 * std::abs(expected[i])) << i;
}

TEST(IntegratorTest, FailedReadsKeepTheirStateAndLeaveTheSums)
{
    const std::string good = tpl100.substr(0, 60);
    Integrator alone{tpl100, config};
    ASSERT_EQ(EvaluatorState::VALID,
              alone.AddRead(PlacedRead(good, StrandType::FORWARD, 0, 60, true, false, "good")));

    Integrator ai{tpl100, config};
    ai.AddRead(PlacedRead(good, StrandType::FORWARD, 0, 60, true, false, "good"));
    // A read of another sequence fits too badly for its z-score.
    EXPECT_EQ(EvaluatorState::POOR_ZSCORE,
              ai.AddRead(PlacedRead(RandomBases(99, 60), StrandType::FORWARD, 0, 60, true, false,
                                    "stranger")));
    EXPECT_EQ(EvaluatorState::INVALID_BASE,
              ai.AddRead(PlacedRead(good.substr(0, 20) + "N" + good.substr(21), StrandType::REVERSE,
                                    40, 100, false, true, "withN")));

    const std::vector<EvaluatorState> states{EvaluatorState::VALID, EvaluatorState::POOR_ZSCORE,
                                             EvaluatorState::INVALID_BASE};
    EXPECT_EQ(states, ai.States());
    EXPECT_EQ((std::vector<std::string>{"good", "*Inactive evaluator*", "*Inactive evaluator*"}),
              ai.ReadNames());
    EXPECT_EQ((std::vector<StrandType>{StrandType::FORWARD, StrandType::UNMAPPED,
                                       StrandType::UNMAPPED}),
              ai.StrandTypes());
    EXPECT_EQ(negativeInfinity, ai.LLs()[1]);
    EXPECT_EQ(negativeInfinity, ai.ZScores()[2]);
    EXPECT_EQ(negativeInfinity, ai.NormalParameters()[1].first);
    EXPECT_EQ(0, ai.NumFlipFlops()[1]);
    EXPECT_EQ(0u, ai.GetAlpha(1).Rows());

    EXPECT_EQ(alone.LL(), ai.LL());
    const Mutation m = Mutation::Substitution(30, tpl100[30] == 'T' ? 'G' : 'T');
    EXPECT_EQ(alone.LL(m), ai.LL(m));
    EXPECT_EQ(negativeInfinity, ai.LLs(m)[2]);
    EXPECT_EQ(alone.MaxAlphaPopulated(), ai.MaxAlphaPopulated());
    EXPECT_GT(ai.MaxBetaPopulated(), 0.0f);
    EXPECT_EQ(alone.AverageZScore(), ai.AverageZScore());
    ai.ApplyMutation(m);  // skips the failed reads
    EXPECT_EQ(states, ai.States());

    // With only failed reads nothing is populated.
    Integrator failed{tpl100, config};
    failed.AddRead(PlacedRead(RandomBases(99, 60), StrandType::FORWARD, 0, 60, true, false));
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), failed.MaxAlphaPopulated());
    EXPECT_EQ(0.0, failed.LL());
}

TEST(IntegratorTest, MaskedReadsIgnoreSingleBaseMutations)
{
    Integrator ai{tpl100, config};
    ai.AddRead(PlacedRead(tpl100, StrandType::FORWARD, 0, 100, true, true));
    ai.AddRead(PlacedRead(ReverseComplement(tpl100), StrandType::REVERSE, 0, 100, true, true));
    const Mutation m = Mutation::Substitution(40, tpl100[40] == 'C' ? 'G' : 'C');
    EXPECT_LT(ai.LL(m), ai.LL());
    // Any error rate is at least 0: every range is masked.
    ai.MaskIntervals(3, 0.0);
    EXPECT_EQ(ai.LL(), ai.LL(m));
}

TEST(IntegratorTest, BestMutationHistogramCountsEachReadsFavourite)
{
    std::string variant = tpl100;
    variant[40] = tpl100[40] == 'C' ? 'G' : 'C';
    Integrator ai{tpl100, config};
    ai.AddRead(PlacedRead(variant, StrandType::FORWARD, 0, 100, true, true, "v1"));
    ai.AddRead(PlacedRead(ReverseComplement(variant), StrandType::REVERSE, 0, 100, true, true, "v2"));
    ai.AddRead(PlacedRead(tpl100, StrandType::FORWARD, 0, 100, true, true, "t"));

    const auto histogram = ai.BestMutationHistogram(40, MutationType::SUBSTITUTION);
    ASSERT_EQ(4u, histogram.size());
    // The reads of the variant vote for its base; the template's read finds
    // no substitution better than its own base and does not vote.
    EXPECT_EQ(variant[40], histogram[0].first);
    EXPECT_EQ(2, histogram[0].second);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(0, histogram[i].second);
    EXPECT_THROW(ai.BestMutationHistogram(40, MutationType::DELETION), std::runtime_error);
}

// A mutation scored again gets the same answer, until a read leaves the
// sums during another mutation test: from then on it no longer counts.
TEST(IntegratorTest, AReadThatFailsAMutationTestLeavesLaterScoresOfOtherMutations)
{
    const IntegratorConfig noZScore{-100.0, 25.0};
    const auto good = PlacedRead(tpl100, StrandType::FORWARD, 0, 100, true, true, "good");
    // Two bases on a window of two: deleting one leaves no way to emit them.
    const auto tiny = PlacedRead(tpl100.substr(50, 2), StrandType::FORWARD, 50, 52, false, false,
                                 "tiny");
    Integrator alone{tpl100, noZScore};
    alone.AddRead(good);
    Integrator ai{tpl100, noZScore};
    ai.AddRead(good);
    ASSERT_EQ(EvaluatorState::VALID, ai.AddRead(tiny));

    const Mutation elsewhere = Mutation::Substitution(30, tpl100[30] == 'T' ? 'G' : 'T');
    const double withTiny = ai.LL(elsewhere);
    EXPECT_EQ(withTiny, ai.LL(elsewhere));
    EXPECT_EQ(alone.LL(elsewhere) + ai.LLs()[1], withTiny);

    EXPECT_THROW(ai.LL(Mutation::Deletion(51, 1)), Zorvik::Exception::InvalidEvaluatorException);
    EXPECT_EQ(EvaluatorState::NON_FINITE_LL, ai.States()[1]);
    EXPECT_EQ(alone.LL(elsewhere), ai.LL(elsewhere));
}
