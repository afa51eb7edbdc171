/*
 * Checks the Q3-D9 model, taken from the registry under its compiled Snr name. The forward (alpha)
 * and reverse (beta) matrices that its recursor fills must give the same printed log-likelihood.
 * Transition values are checked for each of the eight contexts and for worked templates, including
 * ambiguous, single-base and empty ones. Further tests cover clamping of the signal-to-noise
 * ratio, template and read validation with their messages, the counter-weight correction, the
 * emission hooks and moments, and that repeated registration adds nothing.
 */
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AbstractRecursor.h"
#include "BaseCodes.h"
#include "EngineTestSupport.h"
#include "ModelRegistry.h"
#include "ScaledMatrix.h"
#include "StateError.h"
#include "TestTemplates.h"
#include "models/Q3D9Model.h"

using namespace Zorvik::Consensus;
using Zorvik::Data::SNR;

namespace {

std::unique_ptr<ModelConfig> Q3D9(const SNR& snr = SNR{10, 7, 5, 12})
{
    return ModelRegistry().at(ModelName{ModelOrigin::Compiled, ModelForm::Snr, "Q3-D9"})->Create(snr);
}

Zorvik::Data::MappedRead MakeRead(const std::string& bases)
{
    // The same all-ones vector fills both per-base feature fields of the read.
    const std::vector<uint8_t> features(bases.size(), 1);
    return Zorvik::Data::MappedRead{
        Zorvik::Data::Read{"r", bases, features, features, SNR{10, 7, 5, 12}, "Q3-D9"},
        Zorvik::Data::StrandType::FORWARD, 0, bases.size(), true, true};
}

void ExpectPosition(const TemplatePosition& p, char base, uint8_t code,
                    const std::vector<double>& probs, const std::string& where)
{
    EXPECT_EQ(base, p.Base) << where;
    EXPECT_EQ(code, p.BaseCode) << where;
    const double actual[4] = {p.Match, p.SameBaseInsert, p.OtherBaseInsert, p.Deletion};
    for (size_t k = 0; k < 4; ++k)  // six significant digits
        EXPECT_NEAR(probs[k], actual[k], 5e-6 * probs[k] + 1e-12) << where << " move " << k;
}

/// |actual - printed| within half a unit of the printed value's last digit.
void ExpectPrinted(const std::string& printed, double actual, const std::string& where)
{
    // The printed value must contain a decimal point. The tolerance is half a unit of its last
    // digit: "-0.005063321570" has 12 decimals, giving 5e-13, and "-3.916158483" has 9, giving
    // 5e-10.
    const size_t point = printed.find('.');
    const int digits = static_cast<int>(printed.size() - point - 1);
    EXPECT_NEAR(std::stod(printed), actual, 0.5 * std::pow(10.0, -digits)) << where;
}

}  // namespace

TEST(Q3D9ModelTest, WorkedLogLikelihoodsInBothDirections)
{
    struct Case
    {
        std::string Template;
        std::string Read;
        std::string LL;
    };
    const std::vector<Case> cases{
        {"A", "A", "-0.005063321570"},
        {"A", "C", "-6.386875456"},
        {"ACGT", "ACGT", "-0.2710774169"},
        {"ACGTACGT", "ACGTACGT", "-0.7382344025"},
        {"ACGTACGT", "ACGGTACGT", "-3.916158483"},
        {"ACGTACGT", "ACTACGT", "-3.424492279"},
        {"ACGTTGCA", "ACGTTTGCA", "-3.090875603"},
    };
    for (const auto& c : cases) {
        const concordia_test::PositionsTemplate tpl{Q3D9(), c.Template};
        const auto recursor = tpl.CreateRecursor(MakeRead(c.Read), 25.0);
        const size_t n = c.Read.size();
        ScaledMatrix alpha{n + 1, tpl.Length() + 1, ScaledMatrix::FORWARD};
        ScaledMatrix beta{n + 1, tpl.Length() + 1, ScaledMatrix::REVERSE};
        // A return value of 0 is expected on every case.
        EXPECT_EQ(0, recursor->FillAlphaBeta(tpl, alpha, beta, 1e-4)) << c.Template << " " << c.Read;
        const double correction = recursor->CounterWeightCorrection(n);
        // The matrices keep scaled values. The log-likelihood adds the log of the stored cell, the
        // log of the product of scales and the counter-weight correction. Alpha is read at its
        // last cell and beta at (0, 0), and the two must agree to the printed digits.
        const double llAlpha = std::log(alpha.Get(n, tpl.Length())) + alpha.LogProdScales() + correction;
        const double llBeta = std::log(beta.Get(0, 0)) + beta.LogProdScales() + correction;
        ExpectPrinted(c.LL, llAlpha, "alpha " + c.Template + " / " + c.Read);
        ExpectPrinted(c.LL, llBeta, "beta " + c.Template + " / " + c.Read);
    }
    // The single-base case A/A equals the log of the match emission value that EmissionHooks
    // expects, consistent with its only position having Match 1.
    EXPECT_NEAR(std::log(0.9949494754352703), -0.005063321570, 5e-13);
}

TEST(Q3D9ModelTest, TransitionsOfEveryContext)
{
    const auto model = Q3D9();
    // Two-letter templates whose first position has contexts 0 to 7.
    const std::vector<std::string> contexts{"CA", "AA", "AC", "CC", "AG", "GG", "AT", "TT"};
    const std::vector<std::vector<double>> expected{
        {0.87929, 0.0556544, 0.0378491, 0.0272062}, {0.853821, 0.0312848, 0.0528527, 0.0620412},
        {0.891643, 0.0331463, 0.0478289, 0.0273822}, {0.812862, 0.0259944, 0.060243, 0.1009},
        {0.868997, 0.0312392, 0.0407798, 0.0589838}, {0.809263, 0.0188842, 0.035226, 0.136627},
        {0.93224, 0.0242999, 0.0310778, 0.0123825}, {0.876006, 0.0573298, 0.0318074, 0.0348571}};
    for (size_t c = 0; c < 8; ++c) {
        const auto positions = model->MakeTemplatePositions(contexts[c]);
        ExpectPosition(positions[0], contexts[c][0], ASCIIToNCBI4na(contexts[c][0]), expected[c],
                       "context " + std::to_string(c));
        const auto& p = positions[0];
        // The four moves must sum to 1 within 1e-15.
        EXPECT_NEAR(1.0, p.Match + p.SameBaseInsert + p.OtherBaseInsert + p.Deletion, 1e-15);
    }
}

TEST(Q3D9ModelTest, WorkedTemplatePositions)
{
    const auto model = Q3D9();
    // Each position takes the row of its own context. A before C is context 2, and C before C is
    // context 3. C before T is context 6, the same as "AT". The last position is {1, 0, 0, 0}.
    const auto acct = model->MakeTemplatePositions("ACCT");
    ASSERT_EQ(4u, acct.size());
    ExpectPosition(acct[0], 'A', 1, {0.891643, 0.0331463, 0.0478289, 0.0273822}, "A");
    ExpectPosition(acct[1], 'C', 2, {0.812862, 0.0259944, 0.060243, 0.1009}, "C");
    ExpectPosition(acct[2], 'C', 2, {0.93224, 0.0242999, 0.0310778, 0.0123825}, "C");
    ExpectPosition(acct[3], 'T', 8, {1, 0, 0, 0}, "T");
    const auto amg = model->MakeTemplatePositions("AMG");
    // With M next, the values are the mean of contexts 1 and 2: (0.853821 + 0.891643) / 2 =
    // 0.872732.
    ExpectPosition(amg[0], 'A', 1, {0.872732, 0.0322155, 0.0503408, 0.0447117}, "AMG");

    EXPECT_TRUE(model->MakeTemplatePositions("").empty());
    const auto a = model->MakeTemplatePositions("A");
    ASSERT_EQ(1u, a.size());
    ExpectPosition(a[0], 'A', 1, {1, 0, 0, 0}, "A alone");
}

TEST(Q3D9ModelTest, SignalToNoiseIsClamped)
{
    // With these ratios, position 0 of "AG" has a Deletion value of 0.63596, far above any listed
    // context.
    const auto model = Q3D9(SNR{25, 19.5, -3, 8});
    const auto positions = model->MakeTemplatePositions("AG");
    ExpectPosition(positions[0], 'A', 1, {0.321969, 0.0185423, 0.0235292, 0.63596}, "G at 0");
    // The out-of-range values 25, 19.5 and −3 must give the same Match at every position as 20, 19
    // and 0.
    const auto clampedHigh = Q3D9(SNR{20, 19, 0, 8})->MakeTemplatePositions("AGACATAA");
    const auto clamped = Q3D9(SNR{25, 19.5, -3, 8})->MakeTemplatePositions("AGACATAA");
    for (size_t i = 0; i < clamped.size(); ++i)
        EXPECT_EQ(clampedHigh[i].Match, clamped[i].Match) << i;
}

TEST(Q3D9ModelTest, InvalidTemplateLetters)
{
    const auto model = Q3D9();
    concordia_test::ExpectInvalidTemplate(
        *model, "AX", "invalid character ('X', ordinal 88) in template at position 1!");
    concordia_test::ExpectInvalidTemplate(
        *model, "UA", "invalid character ('U', ordinal 85) in template at position 0!");
    // The ordinal in the message is the char's signed value, so byte 0xE9 is reported as −23.
    concordia_test::ExpectInvalidTemplate(
        *model, std::string{static_cast<char>(0xE9), 'A'},
        "invalid character ('\xE9', ordinal -23) in template at position 0!");
}

TEST(Q3D9ModelTest, ReadEncodingAndCounterWeight)
{
    const auto model = Q3D9();
    const auto recursor = model->CreateRecursor(MakeRead("acgt"), 25.0);
    // The correction grows linearly with the read length: three bases give three times the
    // one-base value.
    EXPECT_DOUBLE_EQ(-0.08523004613551102, recursor->CounterWeightCorrection(1));
    EXPECT_DOUBLE_EQ(3 * -0.08523004613551102, recursor->CounterWeightCorrection(3));
    EXPECT_NO_THROW(model->CreateRecursor(MakeRead(""), 25.0));
    try {
        // N is not a valid read base for this model, unlike in templates, where an ambiguous next
        // base is averaged.
        model->CreateRecursor(MakeRead("ACNT"), 25.0);
        FAIL();
    } catch (const Zorvik::Exception::StateError& e) {
        EXPECT_EQ(EvaluatorState::INVALID_BASE, e.State());
        EXPECT_STREQ("invalid base in read!", e.what());
    }
    // Lower and upper case encode alike: equal likelihoods.
    const concordia_test::PositionsTemplate tpl{Q3D9(), "ACGT"};
    auto ll = [&tpl](const std::string& read) {
        const auto r = tpl.CreateRecursor(MakeRead(read), 25.0);
        ScaledMatrix alpha{read.size() + 1, 5, ScaledMatrix::FORWARD};
        ScaledMatrix beta{read.size() + 1, 5, ScaledMatrix::REVERSE};
        r->FillAlphaBeta(tpl, alpha, beta, 1e-4);
        return std::log(beta.Get(0, 0)) + beta.LogProdScales();
    };
    // The two likelihoods are compared for exact equality, not with a tolerance.
    EXPECT_EQ(ll("ACGT"), ll("acgt"));
}

TEST(Q3D9ModelTest, EmissionHooks)
{
    const uint8_t A = 1, C = 2, M = 3, N = 15;
    EXPECT_EQ(0.9949494754352703, Q3D9NoCov::MatchEmissionPr(1, A, C));
    EXPECT_EQ(0.0016835081882432233, Q3D9NoCov::MatchEmissionPr(0, A, C));
    // With M as the second code, the value is the mean of the two values above:
    // (0.9949494754352703 + 0.0016835081882432233) / 2.
    EXPECT_DOUBLE_EQ(0.4983164918117568, Q3D9NoCov::MatchEmissionPr(1, A, M));
    for (uint8_t r = 0; r < 4; ++r)
        EXPECT_DOUBLE_EQ(0.25, Q3D9NoCov::MatchEmissionPr(r, A, N));
    EXPECT_EQ(1.0, Q3D9NoCov::InsertionEmissionPr(MoveType::SAME_BASE_INSERT, 1, A, C));
    EXPECT_EQ(0.0, Q3D9NoCov::InsertionEmissionPr(MoveType::SAME_BASE_INSERT, 2, A, C));
    EXPECT_DOUBLE_EQ(1.0 / 6.0, Q3D9NoCov::InsertionEmissionPr(MoveType::OTHER_BASE_INSERT, 1, A, M));

    const auto model = Q3D9();
    // Moments are compared exactly. A deletion has no emission and throws invalid_argument with
    // the message "invalid move!".
    EXPECT_EQ(1.206948960812582, model->EmissionLLMoment(MoveType::OTHER_BASE_INSERT, A, N, true));
    EXPECT_EQ(-0.03729482052000359, model->EmissionLLMoment(MoveType::MATCH, A, C, false));
    try {
        model->EmissionLLMoment(MoveType::DELETION, A, C, false);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("invalid move!", e.what());
    }
}

TEST(Q3D9ModelTest, RegisteredOnceUnderItsName)
{
    const auto& registry = ModelRegistry();
    const auto size = registry.size();
    EXPECT_EQ(1u, registry.count(ModelName{"Q3-D9::Snr::Compiled"}));
    // Registering the chemistry or all models again must not throw or change the registry size.
    EXPECT_NO_THROW(Q3D9NoCov::RegisterChemistries());
    EXPECT_NO_THROW(RegisterModels());
    EXPECT_EQ(size, ModelRegistry().size());
}
