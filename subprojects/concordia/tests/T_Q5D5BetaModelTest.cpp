/*
 * Tests the compiled marginal T/Q5-D5/beta model: the transition probabilities of its template
 * positions, its match and insertion emission lookups, its emission log-likelihood moments, its
 * recursor's counter-weight and read checks, its indifference to SNR, and its registry entry. Each
 * test makes a fresh model through the CompiledModelCase beta. Expected numbers are fixed tables,
 * compared exactly, within 1e-15, or to a given number of significant digits through
 * ExpectSignificant. ExpectPosition checks a position's base, code and its four move probabilities
 * in the order Match, SameBaseInsert, OtherBaseInsert, Deletion.
 */
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AbstractRecursor.h"
#include "EngineTestSupport.h"
#include "Evaluator.h"
#include "StateError.h"
#include "Template.h"
#include "models/T_Q5D5BetaModel.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;
using Zorvik::Data::SNR;

namespace {

// Single-bit NCBI4na codes for the four bases; N, at 15, has all four bits set.
const uint8_t A = 1, C = 2, G = 4, T = 8, N = 15;
// Kept in the same order as "ACGT", so bases[x] is the code of "ACGT"[x].
const uint8_t bases[4] = {A, C, G, T};
const CompiledModelCase beta{"T/Q5-D5/beta", ModelForm::Marginal};

// probs must hold four values in the order Match, SameBaseInsert, OtherBaseInsert, Deletion. Each
// is compared within 1e-15, while the base and its code must match exactly.
void ExpectPosition(const TemplatePosition& p, char base, uint8_t code,
                    const std::vector<double>& probs, const std::string& where)
{
    EXPECT_EQ(base, p.Base) << where;
    EXPECT_EQ(code, p.BaseCode) << where;
    const double actual[4] = {p.Match, p.SameBaseInsert, p.OtherBaseInsert, p.Deletion};
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(probs[k], actual[k], 1e-15) << where << " move " << k;
}

/// Within half a unit of the printed value's last significant digit.
void ExpectSignificant(double printed, double actual, int digits, const std::string& where)
{
    // unit is one step in the printed value's last digit. For printed = -23.462435402 and digits =
    // 11, floor(log10(23.46)) is 1, so unit = 10^(1 - 11 + 1) = 1e-9 and the tolerance is 5e-10.
    // printed must not be zero, since log10 of zero is minus infinity.
    const double unit = std::pow(10.0, std::floor(std::log10(std::abs(printed))) - digits + 1);
    EXPECT_NEAR(printed, actual, 0.5 * unit) << where;
}

}  // namespace

TEST(T_Q5D5BetaModelTest, EveryRowKeepsItsBounds)
{
    const auto model = beta.Create();
    for (uint8_t x = 0; x < 4; ++x) {
        for (uint8_t y = 0; y < 4; ++y) {
            const uint8_t a = bases[x], b = bases[y];
            const std::string where = "context " + std::to_string(x) + std::to_string(y);
            // The first position of a two-base template carries the row for base x followed by
            // base y.
            const auto p = model->MakeTemplatePositions(std::string{"ACGT"[x], "ACGT"[y]})[0];
            // The four move probabilities of each row must sum to one within 2e-9.
            EXPECT_NEAR(1.0, p.Match + p.SameBaseInsert + p.OtherBaseInsert + p.Deletion, 2e-9)
                << where;
            double match = 0;
            for (uint8_t r = 0; r < 4; ++r) {
                match += T_Q5D5Beta::MatchEmissionPr(r, a, b);
                // Here r is a read code from 0 to 3, while a and b are NCBI4na codes. A same-base
                // insertion emits only the next base y, with probability one, and every other read
                // code gets zero.
                EXPECT_EQ(r == y ? 1.0 : 0.0,
                          T_Q5D5Beta::InsertionEmissionPr(MoveType::SAME_BASE_INSERT, r, a, b))
                    << where;
                const double other =
                    T_Q5D5Beta::InsertionEmissionPr(MoveType::OTHER_BASE_INSERT, r, a, b);
                // An other-base insertion is the reverse case: zero for y and positive for each of
                // the other three read codes.
                if (r == y) {
                    EXPECT_EQ(0.0, other) << where;
                } else {
                    EXPECT_GT(other, 0.0) << where;
                }
            }
            // The MATCH row of C after another base sums to 1.000000027.
            EXPECT_NEAR(1.0, match, x != y && y == 1 ? 2.8e-8 : 2e-9) << where;
        }
    }
}

TEST(T_Q5D5BetaModelTest, TemplatePositions)
{
    const auto model = beta.Create();
    // The last position of a template has Match 1 and no other move, as the "C", "N" and "A alone"
    // cases show; a trailing N keeps its code 15.
    const auto aac = model->MakeTemplatePositions("AAC");
    ASSERT_EQ(3u, aac.size());
    ExpectPosition(aac[0], 'A', A, {0.888913751, 0.021169653, 0.034937054, 0.054979542}, "AA");
    ExpectPosition(aac[1], 'A', A, {0.846000625, 0.032981179, 0.076759732, 0.044258463}, "AC");
    ExpectPosition(aac[2], 'C', C, {1, 0, 0, 0}, "C");
    const auto an = model->MakeTemplatePositions("AN");
    ExpectPosition(an[0], 'A', A, {0.873866131, 0.02969331575, 0.052016064, 0.044424489}, "AN");
    ExpectPosition(an[1], 'N', N, {1, 0, 0, 0}, "N");
    EXPECT_TRUE(model->MakeTemplatePositions("").empty());
    ExpectPosition(model->MakeTemplatePositions("A")[0], 'A', A, {1, 0, 0, 0}, "A alone");

    // The message names the character, its ordinal as a signed char (0xC3 becomes -61) and its
    // zero-based position.
    ExpectInvalidTemplate(*model, "AXG",
                          "invalid character ('X', ordinal 88) in template at position 1!");
    ExpectInvalidTemplate(*model, std::string{static_cast<char>(0xC3), 'A'},
                          "invalid character ('\xC3', ordinal -61) in template at position 0!");

    // The namespace's BuildPositions is the model's, and the simulator's.
    for (const std::string tpl : {"AAC", "AN", "GATTACA", "A", ""}) {
        // The model's own positions are the reference. BuildPositions, and the positions drawn by
        // TemplatePositionsForSnr with a seeded engine, must match them within 1e-15, the empty
        // template included.
        const auto expected = model->MakeTemplatePositions(tpl);
        std::minstd_rand0 engine{9};
        // .second of the returned pair holds the positions; the SNR part in .first is not checked.
        const auto drawn = T_Q5D5Beta::TemplatePositionsForSnr(&engine, tpl).second;
        for (const auto& actual : {T_Q5D5Beta::BuildPositions(tpl), drawn}) {
            ASSERT_EQ(expected.size(), actual.size()) << tpl;
            for (size_t i = 0; i < expected.size(); ++i)
                ExpectPosition(actual[i], expected[i].Base, expected[i].BaseCode,
                               {expected[i].Match, expected[i].SameBaseInsert,
                                expected[i].OtherBaseInsert, expected[i].Deletion},
                               tpl + " " + std::to_string(i));
        }
    }
    EXPECT_THROW(T_Q5D5Beta::BuildPositions("AXG"), std::invalid_argument);
}

TEST(T_Q5D5BetaModelTest, EmissionLookupsAndMoments)
{
    EXPECT_EQ(0.98041757, T_Q5D5Beta::MatchEmissionPr(0, A, A));
    EXPECT_EQ(0.979840156, T_Q5D5Beta::MatchEmissionPr(0, C, A));
    // With N in the context, the probability is close to a quarter, so it is checked within 1e-15
    // rather than exactly.
    EXPECT_NEAR(0.249779924, T_Q5D5Beta::MatchEmissionPr(0, A, N), 1e-15);
    EXPECT_NEAR(0.249295619625, T_Q5D5Beta::MatchEmissionPr(1, N, N), 1e-15);
    // In context (A, C), read code 1 is the only emission of a same-base insertion, and an
    // other-base insertion gives it zero. Read code 2 is the reverse: zero for a same-base
    // insertion and 0.473482915 for an other-base one.
    EXPECT_EQ(1.0, T_Q5D5Beta::InsertionEmissionPr(MoveType::SAME_BASE_INSERT, 1, A, C));
    EXPECT_EQ(0.0, T_Q5D5Beta::InsertionEmissionPr(MoveType::OTHER_BASE_INSERT, 1, A, C));
    EXPECT_EQ(0.0, T_Q5D5Beta::InsertionEmissionPr(MoveType::SAME_BASE_INSERT, 2, A, C));
    EXPECT_EQ(0.473482915, T_Q5D5Beta::InsertionEmissionPr(MoveType::OTHER_BASE_INSERT, 2, A, C));

    // First and second moments of the single-base contexts (A, C, G, T after
    // the same base, then after another base).
    const double moments[8][4] = {
        {-0.114428246329, 0.467394075951, -0.968315588316, 1.18632005179},
        {-0.129089040568, 0.402687266144, -0.926310431012, 1.0887525975},
        {-0.179081122999, 0.560453028951, -1.02194387585, 1.18923805431},
        {-0.327570401543, 0.62737453556, -0.980940369969, 1.1506646374},
        {-0.116730825221, 0.471996214725, -0.931397807798, 1.188248906},
        {-0.0804468752339, 0.273101988464, -1.02223345068, 1.17710962653},
        {-0.180584777474, 0.562070316123, -0.966039887623, 1.18605695498},
        {-0.371585729297, 0.630951875422, -1.0052945544, 1.1580541611}};
    const auto model = beta.Create();
    for (size_t context = 0; context < 8; ++context) {
        // Contexts 0 to 3 put b after itself. Contexts 4 to 7 put b after the next base in A, C,
        // G, T order, wrapping from T to A: context 4 is C then A, and context 7 is A then T.
        const uint8_t b = bases[context % 4];
        const uint8_t a = context < 4 ? b : bases[(context + 1) % 4];
        const std::string where = "context " + std::to_string(context);
        // second = false asks for the first moment and true for the second; both are checked to 12
        // significant digits.
        ExpectSignificant(moments[context][0], model->EmissionLLMoment(MoveType::MATCH, a, b, false), 12, where);
        ExpectSignificant(moments[context][1], model->EmissionLLMoment(MoveType::MATCH, a, b, true), 12, where);
        ExpectSignificant(moments[context][2],
                          model->EmissionLLMoment(MoveType::OTHER_BASE_INSERT, a, b, false), 12, where);
        ExpectSignificant(moments[context][3],
                          model->EmissionLLMoment(MoveType::OTHER_BASE_INSERT, a, b, true), 12, where);
    }
    ExpectSignificant(-0.186761407083, model->EmissionLLMoment(MoveType::MATCH, A, N, false), 12, "AN");
    // The second moment of (A, N) is checked to only 11 digits.
    ExpectSignificant(0.48337956399, model->EmissionLLMoment(MoveType::MATCH, A, N, true), 11, "AN");
    // For every pair of codes from 1 to 15, the same-base insertion's moment is zero, and the
    // match and other-base insertion moments are never NaN.
    for (uint8_t a = 1; a < 16; ++a) {
        for (uint8_t b = 1; b < 16; ++b) {
            for (bool second : {false, true}) {
                EXPECT_EQ(0.0, model->EmissionLLMoment(MoveType::SAME_BASE_INSERT, a, b, second));
                EXPECT_FALSE(std::isnan(model->EmissionLLMoment(MoveType::MATCH, a, b, second)));
                EXPECT_FALSE(
                    std::isnan(model->EmissionLLMoment(MoveType::OTHER_BASE_INSERT, a, b, second)));
            }
        }
    }
    // DELETION emits no read base, so asking for its moment throws.
    EXPECT_THROW(model->EmissionLLMoment(MoveType::DELETION, A, C, false), std::invalid_argument);
}

TEST(T_Q5D5BetaModelTest, CounterWeightAndReadEncoding)
{
    // A NaN in one SNR channel is accepted when the model is created.
    const auto model = beta.Create(SNR{std::nan(""), 7, 7, 7});
    const auto recursor = model->CreateRecursor(MakeMappedRead("ACGTacgt"), 25.0);
    // The correction for 100 emissions is a fixed number, and for zero emissions it is exactly
    // zero.
    ExpectSignificant(-23.462435402, recursor->CounterWeightCorrection(100), 11, "100 emissions");
    EXPECT_EQ(0.0, recursor->CounterWeightCorrection(0));
    // "ACGTacgt" was accepted above, but N, U and '-' in a read each make CreateRecursor throw a
    // StateError with INVALID_BASE and a fixed message.
    for (const std::string bad : {"ACNT", "ACUT", "AC-T"}) {
        try {
            model->CreateRecursor(MakeMappedRead(bad), 25.0);
            FAIL() << bad;
        } catch (const Zorvik::Exception::StateError& e) {
            EXPECT_EQ(EvaluatorState::INVALID_BASE, e.State()) << bad;
            EXPECT_STREQ("invalid base in read!", e.what());
        }
    }
}

// The ratios change nothing: equal positions and likelihoods at either end.
TEST(T_Q5D5BetaModelTest, SignalToNoiseIsIgnored)
{
    // The read differs from the template by one dropped C after "GATTACAGC" and one extra T before
    // the final "CGG", so the likelihood depends on the indel moves.
    const std::string tpl = "GATTACAGCCGTAGGATCAATCGG";
    const std::string read = "GATTACAGCGTAGGATCAATTCGG";
    auto ll = [&](const SNR& snr) {
        Evaluator evaluator{std::make_unique<Template>(tpl, beta.Create(snr)),
                            MakeMappedRead(read, "T/Q5-D5/beta"), -100, 25.0};
        return evaluator.LL();
    };
    // The comparison is exact: SNR 4 and SNR 20 must give bit-identical likelihoods.
    EXPECT_EQ(ll(SNR{4, 4, 4, 4}), ll(SNR{20, 20, 20, 20}));
    EXPECT_TRUE(std::isfinite(ll(SNR{4, 4, 4, 4})));
}

TEST(T_Q5D5BetaModelTest, RegisteredOnceUnderItsName)
{
    // The size is taken first, so that calling RegisterChemistries again can be shown to add no
    // entry and throw nothing, while the full name ending in ::Marginal::Compiled appears exactly
    // once.
    const auto size = ModelRegistry().size();
    EXPECT_EQ(1u, ModelRegistry().count(ModelName{"T/Q5-D5/beta::Marginal::Compiled"}));
    EXPECT_NO_THROW(T_Q5D5Beta::RegisterChemistries());
    EXPECT_EQ(size, ModelRegistry().size());
}
