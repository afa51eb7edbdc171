/*
 * Tests for Evaluator, which scores one read against a template and predicts how a mutation would
 * change that score. The central check compares a predicted score with a fresh evaluation of the
 * mutated template. It runs across the fake model and each compiled model, over several window
 * lengths, on both strands and for multi-base edits. Other tests pin down the states an evaluator
 * falls into on bad bases, short templates, NaN inputs, poor z-scores, non-finite predictions and
 * moves. They also cover how masking hides mutations from the score.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "Evaluator.h"
#include "EvaluatorImpl.h"
#include "StateError.h"
#include "Template.h"
#include "logging/Logging.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;
using Zorvik::Data::StrandType;

namespace {

// Forty bases that the tests cut windows from; every window used here starts inside it and ends at
// or before its end.
const std::string strand40 = "GATTACAGCCGTAGGATCAATCGGTACCATGACTTGCAAG";

}  // namespace

TEST(EvaluatorTest, SingleBaseMutationsEqualAFullRefill)
{
    // The fake model comes first under the name "fake"; each compiled model is then added under
    // its chemistry name.
    std::vector<std::pair<std::string, ModelMaker>> models{
        {"fake", [] { return std::make_unique<FakeModel>(); }}};
    for (const auto& compiled : CompiledModels())
        models.emplace_back(compiled.Chemistry, [compiled] { return compiled.Create(); });
    for (const auto& model : models)
        CheckMutationsOverWindows(model.second, model.first, {2, 3, 4, 5, 6, 8, 13, 21, 30},
                                  [](const std::string& bases) { return MakeMappedRead(bases); });
}

TEST(EvaluatorTest, LongerMutationsUseAFreshFill)
{
    // A 20-base window, with the read equal to the template.
    const std::string window = strand40.substr(0, 20);
    const auto read = MakeMappedRead(window);
    Evaluator evaluator{std::make_unique<Template>(window, Q3D9Model()), read, -100, 25.0};
    struct Case
    {
        Mutation M;
        std::string Mutated;
    };
    for (const auto& m : {Mutation::Substitution(6, "TT"), Mutation::Deletion(3, 2),
                          Mutation::Insertion(10, "GG")}) {
        std::vector<Mutation> one{m};
        const std::string mutated = ApplyMutations(window, &one);
        // The expected value comes from scoring the mutated bases from scratch over their whole
        // length with the same read, so a match shows the evaluator's shortcut for longer edits
        // adds nothing.
        const double expected = FreshLL(mutated, Q3D9Model, 0, mutated.size(), true, true, read);
        ExpectSameLL(expected, evaluator.LL(m), m.ToString());
    }
    // Outside the window: unchanged for one base, -infinity for two.
    Evaluator windowed{std::make_unique<Template>(strand40.substr(10, 20), Q3D9Model(), 10, 30,
                                                  false, false),
                       MakeMappedRead(strand40.substr(10, 20)), -100, 25.0};
    // The template covers [10, 30) of strand40, so position 35 lies past its end.
    EXPECT_EQ(windowed.LL(), windowed.LL(Mutation::Substitution(35, 'A')));
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), windowed.LL(Mutation::Deletion(35, 2)));
    // A -infinity prediction here does not change the state, unlike the non-finite predictions
    // tested further down, which mark the evaluator NON_FINITE_LL.
    EXPECT_EQ(EvaluatorState::VALID, windowed.Status());
}

TEST(EvaluatorTest, ReverseStrandReadsMatchTheirForwardTwin)
{
    const std::string forward = strand40.substr(3, 25);
    const std::string reverse = ReverseComplement(forward);
    // The read is the forward window with one substitution at 12 and one deletion at 5, so it has
    // 24 bases against a 25-base template.
    std::string noisy = forward;
    noisy[12] = 'T';
    noisy.erase(5, 1);
    const std::string readBases = ReverseComplement(noisy);

    Evaluator onReverse{std::make_unique<Template>(reverse, Q3D9Model()),
                        MakeMappedRead(readBases, "Q3-D9", StrandType::REVERSE), -100, 25.0};
    // The same bases and template but labelled FORWARD; equal scores show the strand label alone
    // does not change the likelihood.
    Evaluator twin{std::make_unique<Template>(reverse, Q3D9Model()),
                   MakeMappedRead(readBases, "Q3-D9", StrandType::FORWARD), -100, 25.0};
    ASSERT_EQ(EvaluatorState::VALID, onReverse.Status());
    EXPECT_EQ(StrandType::REVERSE, onReverse.Strand());
    EXPECT_EQ(twin.LL(), onReverse.LL());

    // Positions run from 0 to 24, the whole 25-base forward window.
    for (const auto& m : SingleBaseMutations(0, forward.size() - 1)) {
        std::vector<Mutation> one{m};
        const std::string mutatedReverse = ReverseComplement(ApplyMutations(forward, &one));
        // The forward mutation is moved into the coordinates of the 25-base reverse-complement
        // template, which the evaluator actually holds.
        const Mutation translated = ToReverseStrand(m, forward.size());
        // Expected is a fresh score of the reverse complement of the mutated forward window, with
        // the REVERSE read.
        const double expected =
            FreshLL(mutatedReverse, Q3D9Model, 0, mutatedReverse.size(), true, true,
                    MakeMappedRead(readBases, "Q3-D9", StrandType::REVERSE));
        ExpectSameLL(expected, onReverse.LL(translated), m.ToString());
        EXPECT_EQ(twin.LL(translated), onReverse.LL(translated)) << m.ToString();
    }
}

TEST(EvaluatorTest, AlphaAndBetaAgreeOnExactData)
{
    for (const auto& model : CompiledModels()) {
        for (size_t length : {2, 5, 12, 30, 40}) {
            const std::string window = strand40.substr(0, length);
            const std::string where = model.Chemistry + " " + std::to_string(length);
            Evaluator evaluator{std::make_unique<Template>(window, model.Create()),
                                MakeMappedRead(window, model.Chemistry), -100, 25.0};
            ASSERT_EQ(EvaluatorState::VALID, evaluator.Status()) << where;
            // Wide first bands (at least 4% of the matrix, never below 100
            // cells) buy three guided refills; agreement then needs no more.
            const int expectedRefills = (length + 1) * (length + 1) < 100 ? 0 : 3;
            EXPECT_EQ(expectedRefills, evaluator.NumFlipFlops()) << where;
            // Views 0 and 2 are accepted and 3 throws, as checked below.
            const auto alpha = evaluator.AlphaView(2);
            const auto beta = evaluator.BetaView(2);
            // The forward matrix's last corner and the backward matrix's origin should each hold
            // the total log-likelihood, agreeing to a relative 1e-12.
            const double llAlpha = alpha->Get(length, length);
            EXPECT_NEAR(beta->Get(0, 0), llAlpha, 1e-12 * std::abs(llAlpha)) << where;
            // The reported LL is exactly the backward origin, not merely close to it.
            EXPECT_DOUBLE_EQ(evaluator.LL(), beta->Get(0, 0)) << where;
            EXPECT_EQ(evaluator.Alpha().Get(0, 0), evaluator.AlphaView(0)->Get(0, 0));
            EXPECT_THROW(evaluator.AlphaView(3), std::invalid_argument);
        }
    }
}

TEST(EvaluatorTest, InvalidReadBasesAndShortTemplatesBecomeStates)
{
    // The N in the read makes the evaluator inactive. It then reports a placeholder name, UNMAPPED
    // strand, -infinity, empty matrices and a null view, and refuses mutations.
    Evaluator invalid{std::make_unique<Template>("ACGTACGT", Q3D9Model()),
                      MakeMappedRead("ACGNACGT"), -100, 25.0};
    EXPECT_EQ(EvaluatorState::INVALID_BASE, invalid.Status());
    EXPECT_EQ("*Inactive evaluator*", invalid.ReadName());
    EXPECT_EQ(StrandType::UNMAPPED, invalid.Strand());
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), invalid.LL());
    EXPECT_TRUE(invalid.Alpha().IsNull());
    EXPECT_EQ(0u, invalid.Beta().Rows());
    EXPECT_EQ(nullptr, invalid.AlphaView(0));
    EXPECT_FALSE(invalid.ApplyMutation(Mutation::Deletion(1, 1)));

    // Templates of zero or one base are rejected when constructed, not as a state.
    EXPECT_THROW(Template("A", Q3D9Model()), Zorvik::Exception::TemplateTooSmall);
    EXPECT_THROW(Template("", Q3D9Model()), Zorvik::Exception::TemplateTooSmall);

    Evaluator shrinking{std::make_unique<Template>("ACG", Q3D9Model()), MakeMappedRead("ACG"),
                        -100, 25.0};
    ASSERT_EQ(EvaluatorState::VALID, shrinking.Status());
    EXPECT_EQ("read1", shrinking.ReadName());
    // The first deletion leaves two bases and is accepted; the second would leave one, so it is
    // refused and the state records why.
    EXPECT_TRUE(shrinking.ApplyMutation(Mutation::Deletion(0, 1)));
    EXPECT_FALSE(shrinking.ApplyMutation(Mutation::Deletion(0, 1)));
    EXPECT_EQ(EvaluatorState::TEMPLATE_TOO_SMALL, shrinking.Status());

    // The state-only constructor builds a placeholder evaluator and refuses VALID, since a valid
    // one needs a template and a read.
    EXPECT_THROW(Evaluator{EvaluatorState::VALID}, std::invalid_argument);
    Evaluator dummy{EvaluatorState::RELEASED};
    EXPECT_EQ(EvaluatorState::RELEASED, dummy.Status());
}

TEST(EvaluatorTest, ImpossibleReadsAreAlphaBetaMismatch)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    auto read = MakeMappedRead("ACGTACGT");
    // A NaN in the first SNR value reaches the SNR-form model built from it, and the evaluator
    // ends as ALPHA_BETA_MISMATCH instead of throwing.
    read.SignalToNoise = Zorvik::Data::SNR{nan, 7, 5, 12};
    auto model = ModelRegistry()
                           .at(ModelName{ModelOrigin::Compiled, ModelForm::Snr, "Q3-D9"})
                           ->Create(read.SignalToNoise);
    Evaluator evaluator{std::make_unique<Template>("ACGTACGT", std::move(model)), read, -100, 25.0};
    EXPECT_EQ(EvaluatorState::ALPHA_BETA_MISMATCH, evaluator.Status());
}

TEST(EvaluatorTest, NonFiniteMutationScoresLeaveTheSums)
{
    struct Case
    {
        std::string Template;
        std::string Read;
        Mutation M;
    };
    // A NaN probability in the mutated window, and a deletion that leaves a
    // read of two bases on a window of one.
    const std::vector<Case> cases{{"ACTTACATAC", "ACTTACATAC", Mutation::Substitution(5, 'G')},
                                  {"AC", "AC", Mutation::Deletion(1, 1)}};
    for (const auto& c : cases) {
        // FakeModel('G') gives any template site whose base is G a NaN match probability, so the
        // substitution to G puts a NaN into the mutated window.
        Evaluator evaluator{std::make_unique<Template>(c.Template, std::make_unique<FakeModel>('G')),
                            MakeMappedRead(c.Read, "fake", StrandType::FORWARD, "r7"), -100, 25.0};
        ASSERT_EQ(EvaluatorState::VALID, evaluator.Status()) << c.M;
        // The first failing prediction throws with the read's name in the message and marks the
        // evaluator NON_FINITE_LL.
        try {
            evaluator.LL(c.M);
            FAIL() << c.M;
        } catch (const Zorvik::Exception::InvalidEvaluatorException& e) {
            EXPECT_STREQ("negative inf in mutation testing: 'r7'", e.what());
        }
        EXPECT_EQ(EvaluatorState::NON_FINITE_LL, evaluator.Status());
        EXPECT_EQ(-std::numeric_limits<double>::infinity(), evaluator.LL());
        EXPECT_EQ(0, evaluator.NumFlipFlops());
        // Once the evaluator is no longer valid, the same prediction returns -infinity instead of
        // throwing again.
        EXPECT_EQ(-std::numeric_limits<double>::infinity(), evaluator.LL(c.M));
    }
}

TEST(EvaluatorTest, ZScoreIsTestedForQ3D9ReadsOnly)
{
    const std::string tpl = "ACGTACGTACGTAC";
    // The model gives NaN emission moments. The third constructor argument is the minimum z-score,
    // and the chemistry name decides whether it is tested at all.
    auto evaluate = [&tpl](const std::string& chemistry, double minZScore) {
        return Evaluator{std::make_unique<Template>(tpl, std::make_unique<FakeModel>(0, true)),
                         MakeMappedRead(tpl, chemistry), minZScore, 25.0}
            .Status();
    };
    // Both the plain "Q3-D9" name and one with prefix and suffix around it are rejected at -3.4.
    EXPECT_EQ(EvaluatorState::POOR_ZSCORE, evaluate("Q3-D9", -3.4));
    EXPECT_EQ(EvaluatorState::POOR_ZSCORE, evaluate("S/Q3-D9/x", -3.4));
    EXPECT_EQ(EvaluatorState::VALID, evaluate("Q3-D9", -100));
    // A NaN threshold keeps the read valid, as a threshold of -100 does.
    EXPECT_EQ(EvaluatorState::VALID, evaluate("Q3-D9", std::numeric_limits<double>::quiet_NaN()));
    // A different chemistry passes even an impossible threshold, since its z-score is not tested.
    EXPECT_EQ(EvaluatorState::VALID, evaluate("T/Q5-D5.2", 1e9));

    Evaluator good{std::make_unique<Template>(tpl, Q3D9Model()), MakeMappedRead(tpl), -3.4, 25.0};
    EXPECT_EQ(EvaluatorState::VALID, good.Status());
    EXPECT_TRUE(std::isfinite(good.ZScore()));
    // With the real model an impossible threshold does reject the read, and the first normal
    // parameter is then -infinity.
    Evaluator strict{std::make_unique<Template>(tpl, Q3D9Model()), MakeMappedRead(tpl), 1e9, 25.0};
    EXPECT_EQ(EvaluatorState::POOR_ZSCORE, strict.Status());
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), strict.NormalParameters().first);
}

TEST(EvaluatorTest, SecondStateChangeOnlyLogs)
{
    // The logger writes here; static, so the stream stays alive for the whole program.
    static std::ostringstream logged;
    Zorvik::Logging::Logger::Current(
        new Zorvik::Logging::Logger{logged, Zorvik::Logging::LogLevel::ERROR});
    Evaluator evaluator{std::make_unique<Template>("ACGTAC", Q3D9Model()), MakeMappedRead("ACGTAC"),
                        -100, 25.0};
    evaluator.Release();
    EXPECT_EQ(EvaluatorState::RELEASED, evaluator.Status());
    // A state change after Release is ignored: the status stays RELEASED and only log lines record
    // the attempt.
    evaluator.Status(EvaluatorState::ALPHA_BETA_MISMATCH);
    EXPECT_EQ(EvaluatorState::RELEASED, evaluator.Status());
    // The default logger is restored before the log text is checked, so later tests log to stderr
    // again.
    Zorvik::Logging::Logger::Current(
        new Zorvik::Logging::Logger{std::cerr, Zorvik::Logging::LogLevel::INFO});
    EXPECT_NE(std::string::npos, logged.str().find("Status"));
    EXPECT_NE(std::string::npos, logged.str().find("Log this behaviour and return"));
}

TEST(EvaluatorTest, MovedEvaluatorsKeepTheirState)
{
    std::vector<Evaluator> evaluators;
    evaluators.emplace_back(std::make_unique<Template>("ACGTAC", Q3D9Model()),
                            MakeMappedRead("ACGTAC"), -100, 25.0);
    // A placeholder evaluator between two real ones checks that the vector can move both kinds
    // when it grows.
    evaluators.emplace_back(EvaluatorState::INVALID_BASE);
    evaluators.emplace_back(std::make_unique<Template>("ACGTAC", Q3D9Model()),
                            MakeMappedRead("ACGTAC"), -100, 25.0);
    EXPECT_EQ(EvaluatorState::VALID, evaluators[0].Status());
    EXPECT_TRUE(std::isfinite(evaluators[0].LL()));
    // Moving out leaves the source as RELEASED while the destination keeps a finite score.
    Evaluator taken = std::move(evaluators[2]);
    EXPECT_TRUE(std::isfinite(taken.LL()));
    EXPECT_EQ(EvaluatorState::RELEASED, evaluators[2].Status());
}

TEST(EvaluatorTest, AppliedMutationsRefillTheMatrices)
{
    const std::string window = strand40.substr(0, 20);
    std::string readBases = window;
    // The read carries T at 7, so the substitution at 7 moves the template toward the read.
    readBases[7] = 'T';
    Evaluator evaluator{std::make_unique<Template>(window, Q3D9Model()), MakeMappedRead(readBases),
                        -100, 25.0};
    std::vector<Mutation> ms{Mutation::Substitution(7, 'T'), Mutation::Insertion(2, 'A')};
    const double predicted = evaluator.LL(Mutation::Substitution(7, 'T'));
    EXPECT_TRUE(evaluator.ApplyMutations(&ms));
    // A second copy of the list is built because both calls take the mutations by pointer.
    std::vector<Mutation> again{Mutation::Substitution(7, 'T'), Mutation::Insertion(2, 'A')};
    const std::string mutated = ApplyMutations(window, &again);
    ExpectSameLL(FreshLL(mutated, Q3D9Model, 0, mutated.size(), true, true,
                         MakeMappedRead(readBases)),
                 evaluator.LL(), "applied");
    // 20 bases plus one insertion give 21, and the forward matrix has one column more than the
    // template.
    EXPECT_EQ(22u, evaluator.Alpha().Columns());
    EXPECT_GT(predicted, -100.0);
}

TEST(EvaluatorTest, MaskedMutationsKeepTheLikelihood)
{
    const std::string window = strand40.substr(0, 30);
    std::string readBases = window;
    // Four read bases disagree with the template, giving a poorly fitting stretch that masking can
    // pick out.
    readBases.replace(12, 4, "TTTT");  // a badly aligned stretch
    Evaluator evaluator{std::make_unique<Template>(window, Q3D9Model()), MakeMappedRead(readBases),
                        -100, 25.0};
    const double before = evaluator.LL();
    const Mutation inside = Mutation::Substitution(13, 'T');
    EXPECT_NE(before, evaluator.LL(inside));
    // After masking, a mutation inside the poor stretch leaves the likelihood as it was, while one
    // at 25, outside it, still changes it.
    evaluator.MaskIntervals(2, 0.5);
    EXPECT_EQ(before, evaluator.LL(inside));
    EXPECT_NE(before, evaluator.LL(Mutation::Substitution(25, 'A')));

    Evaluator everything{std::make_unique<Template>(window, Q3D9Model()), MakeMappedRead(window),
                         -100, 25.0};
    // These arguments mask the whole window, so no substitution at any position changes the score.
    everything.MaskIntervals(0, 0.0);
    for (size_t i = 0; i < window.size(); ++i)
        EXPECT_EQ(everything.LL(), everything.LL(Mutation::Substitution(i, 'A'))) << i;

    Evaluator unmapped{std::make_unique<Template>(window, Q3D9Model()),
                       MakeMappedRead(window, "Q3-D9", StrandType::UNMAPPED), -100, 25.0};
    try {
        // Masking needs a strand; an unmapped read throws with this message.
        unmapped.MaskIntervals(2, 0.5);
        FAIL();
    } catch (const Zorvik::Exception::InvalidEvaluatorException& e) {
        EXPECT_STREQ("Unmapped read in interval masking", e.what());
    }
}

// An ambiguous code stands for the mean over its bases in every model, so a
// template of N alone scores any read; an empty one has no positions.
TEST(EvaluatorTest, EveryCompiledModelScoresAllAmbiguousTemplates)
{
    for (const auto& model : CompiledModels()) {
        // An empty template yields no positions under every compiled model.
        EXPECT_TRUE(model.Create()->MakeTemplatePositions("").empty()) << model.Chemistry;
        // A template of only N scores a read of ordinary bases finitely, both as it stands and
        // after a substitution.
        Evaluator evaluator{std::make_unique<Template>("NNNNNNNNNNNN", model.Create()),
                            MakeMappedRead("ACGTTACGTACG", model.Chemistry), -100, 25.0};
        EXPECT_EQ(EvaluatorState::VALID, evaluator.Status()) << model.Chemistry;
        EXPECT_TRUE(std::isfinite(evaluator.LL())) << model.Chemistry;
        EXPECT_TRUE(std::isfinite(evaluator.LL(Mutation::Substitution(3, 'A')))) << model.Chemistry;
    }
}
