#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedLog.h"
#include "IntegratorTestSupport.h"
#include "Polish.h"
#include "QualityValues.h"
#include "Sequence.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;
using Zorvik::Data::StrandType;

namespace {

const IntegratorConfig config{-3.4, 25.0};

/// A scripted integrator whose alternatives at position `at` score `gain`
/// (deletions, insertions or substitutions only, by `kind`) and every other
/// alternative `rest` relative to the consensus.
struct Scripted
{
    ScriptedIntegrator Ai;

    Scripted(const std::string& tpl, double rest) : Ai{tpl}
    {
        for (size_t i = 0; i < tpl.size(); ++i) {
            for (const auto& m : CandidateMutations(Ai, i, i + 1, false))
                Ai.Script(tpl, m, rest);
        }
    }

    void Set(const Mutation& m, double gain) { Ai.Script(Ai, m, gain); }
};

}  // namespace

TEST(QualityValuesTest, AnEmptyTemplateHasNoValues)
{
    Integrator ai{"", config};
    const QualityValues qvs = ConsensusQVs(ai);
    EXPECT_TRUE(qvs.Qualities.empty());
    EXPECT_TRUE(qvs.DeletionQVs.empty());
    EXPECT_TRUE(qvs.InsertionQVs.empty());
    EXPECT_TRUE(qvs.SubstitutionQVs.empty());
    EXPECT_TRUE(ClampedConsensusQVs(ai).empty());
}

TEST(QualityValuesTest, ValuesFollowTheSumOfLikelihoodRatios)
{
    // Every alternative 100 below the consensus: the sum vanishes next to 1.
    Scripted certain{"ACGTTGCA", -100.0};
    const QualityValues high = ConsensusQVs(certain.Ai);
    EXPECT_EQ(std::vector<int>(8, 3077), high.Qualities);
    EXPECT_EQ(std::vector<int>(8, 3077), high.DeletionQVs);
    EXPECT_EQ(std::vector<uint8_t>(8, 93), ClampedConsensusQVs(certain.Ai));
    EXPECT_EQ(high.Qualities, ConsensusQualities(certain.Ai));

    // One alternative at ln(0.001), all others beyond what exp can show.
    struct Case
    {
        Mutation Alternative;
        int Deletion;
        int Insertion;
        int Substitution;
    };
    const std::string tpl = "ACGTTGCA";
    for (const Case& c : {Case{Mutation::Deletion(2, 1), 30, 3077, 3077},
                          Case{Mutation::Insertion(2, 'A'), 3077, 30, 3077},
                          Case{Mutation::Substitution(2, 'T'), 3077, 3077, 30}}) {
        Scripted one{tpl, -800.0};
        one.Set(c.Alternative, std::log(0.001));
        const QualityValues qvs = ConsensusQVs(one.Ai);
        const std::string where = c.Alternative.ToString();
        EXPECT_EQ(30, qvs.Qualities[2]) << where;
        EXPECT_EQ(c.Deletion, qvs.DeletionQVs[2]) << where;
        EXPECT_EQ(c.Insertion, qvs.InsertionQVs[2]) << where;
        EXPECT_EQ(c.Substitution, qvs.SubstitutionQVs[2]) << where;
        EXPECT_EQ(3077, qvs.Qualities[1]) << where;
    }

    // Sums of 1e-10, 1, 9 give 100, 3, 0.
    for (const auto& pair : {std::make_pair(1e-10, 100), std::make_pair(1.0, 3),
                             std::make_pair(9.0, 0)}) {
        Scripted sum{tpl, -800.0};
        sum.Set(Mutation::Substitution(4, 'A'), std::log(pair.first));
        EXPECT_EQ(pair.second, ConsensusQVs(sum.Ai).Qualities[4]) << pair.first;
    }

    // The insertions at the next position belong to it, not to this one.
    Scripted next{tpl, -800.0};
    next.Set(Mutation::Insertion(3, 'A'), 0.0);
    const auto qualities = ConsensusQualities(next.Ai);
    EXPECT_EQ(3077, qualities[2]);
    EXPECT_EQ(3, qualities[3]);
}

// A position where the reads prefer another base counts that base in full:
// its value is low, never near-certain.
TEST(QualityValuesTest, AMoreLikelyAlternativeMakesTheValueLow)
{
    Scripted preferred{"ACGTTGCA", -100.0};
    preferred.Set(Mutation::Substitution(5, 'C'), 5.0);
    const QualityValues qvs = ConsensusQVs(preferred.Ai);
    EXPECT_EQ(0, qvs.Qualities[5]);
    EXPECT_EQ(0, qvs.SubstitutionQVs[5]);
    EXPECT_EQ(3077, qvs.DeletionQVs[5]);
    EXPECT_EQ(3077, qvs.Qualities[4]);

    // An alternative as likely as the consensus: a coin flip, 3.
    Scripted tie{"ACGTTGCA", -100.0};
    tie.Set(Mutation::Deletion(0, 1), 0.0);
    EXPECT_EQ(3, ConsensusQualities(tie.Ai)[0]);

    // Far more likely still gives a finite, lowest value.
    Scripted huge{"ACGTTGCA", -100.0};
    huge.Set(Mutation::Deletion(0, 1), 5000.0);
    EXPECT_EQ(0, ConsensusQualities(huge.Ai)[0]);
}

// After a read leaves the sums, the consensus is scored again without it
// before the next alternative is compared.
TEST(QualityValuesTest, AFailingReadIsLeftOutOfTheComparisons)
{
    const std::string tpl = "ACGTTGCA";
    Scripted scripted{tpl, -800.0};
    ScriptedIntegrator& ai = scripted.Ai;
    ai.Throws[{tpl, Mutation::Substitution(2, 'A').ToString()}] = false;
    ai.Dropped = 100.0;  // the failing read's share of every likelihood
    scripted.Set(Mutation::Substitution(6, 'A'), std::log(0.001));

    CapturedLog log{Zorvik::Logging::LogLevel::DEBUG};
    const QualityValues qvs = ConsensusQVs(ai);
    const std::string logged = log.Text();

    EXPECT_EQ(30, qvs.Qualities[6]);
    EXPECT_EQ(3077, qvs.Qualities[2]);
    EXPECT_NE(std::string::npos,
              logged.find("In Polish::ConsensusQVs(ai): negative inf in mutation testing: 'x'"));
    EXPECT_NE(std::string::npos, logged.find("ConsensusQVs"));
}

// With real reads: a polished consensus is confident everywhere; a base the
// reads disagree with is not.
TEST(QualityValuesTest, ReadsThatDisagreeGiveLowValues)
{
    const std::string truth = RandomBases(21, 80);
    Integrator agreed{truth, config};
    for (int i = 0; i < 4; ++i) {
        agreed.AddRead(PlacedRead(truth, StrandType::FORWARD, 0, 80, true, true));
        agreed.AddRead(PlacedRead(ReverseComplement(truth), StrandType::REVERSE, 0, 80, true, true));
    }
    for (int qv : ConsensusQualities(agreed))
        EXPECT_GE(qv, 20);

    std::string draft = truth;
    draft[40] = truth[40] == 'A' ? 'C' : 'A';
    Integrator unpolished{draft, config};
    for (int i = 0; i < 4; ++i)
        unpolished.AddRead(PlacedRead(truth, StrandType::FORWARD, 0, 80, true, true));
    const QualityValues qvs = ConsensusQVs(unpolished);
    EXPECT_LE(qvs.Qualities[40], 3);
    EXPECT_LE(qvs.SubstitutionQVs[40], 3);
    EXPECT_EQ(0, ClampedConsensusQVs(unpolished)[40]);
    EXPECT_GE(qvs.Qualities[10], 20);
}
