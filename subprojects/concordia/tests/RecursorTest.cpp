/*
 * Checks the recursor's banded forward (alpha) and backward (beta) fills against an unbanded
 * reference likelihood, for the fake model and for Q3D9. It also checks band shape, one-position
 * templates, reads that cannot be aligned, empty templates, and what the recursor keeps. Fill
 * turns each filled matrix into a log-likelihood by adding the log of its end cell, the log
 * product of its column scales and the counter-weight correction. Alpha's end is (n, L), beta's is
 * (0, 0), and both must agree with the reference.
 */
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "FakeModel.h"
#include "Recursor.h"
#include "ReferenceFill.h"
#include "ScaledMatrix.h"
#include "StateError.h"
#include "Template.h"
#include "TestTemplates.h"
#include "models/Q3D9Model.h"

using namespace Zorvik::Consensus;
using namespace concordia_test;

namespace {

// All IPD and PW features are 1 and the ratios are fixed, so only the bases vary between reads.
Zorvik::Data::MappedRead MakeRead(const std::string& bases)
{
    const std::vector<uint8_t> features(bases.size(), 1);
    return Zorvik::Data::MappedRead{
        Zorvik::Data::Read{"r", bases, features, features, Zorvik::Data::SNR{8, 8, 8, 8}, "fake"},
        Zorvik::Data::StrandType::FORWARD, 0, 0, true, true};
}

std::unique_ptr<AbstractRecursor> MakeRecursor(const std::string& bases)
{
    return FakeModel{}.CreateRecursor(MakeRead(bases), 25.0);
}

ReferenceModel FakeReference()
{
    // The shared pointer keeps one FakeRecursor alive for both copied lambdas. Multiplying by
    // FakeRecursor::weight gives each emitted read base one weight factor.
    const auto hooks = std::make_shared<FakeRecursor>(MakeRead("A"), 25.0, std::vector<uint8_t>{0});
    return ReferenceModel{[hooks](uint8_t r, uint8_t a, uint8_t b) {
                              return hooks->MatchEmissionPr(r, a, b) * FakeRecursor::weight;
                          },
                          [hooks](MoveType m, uint8_t r, uint8_t a, uint8_t b) {
                              return hooks->InsertionEmissionPr(m, r, a, b) * FakeRecursor::weight;
                          }};
}

struct Filled
{
    double LLAlpha;
    double LLBeta;
    int Refills;
    std::unique_ptr<ScaledMatrix> Alpha;
    std::unique_ptr<ScaledMatrix> Beta;
};

Filled Fill(const AbstractTemplate& tpl, const std::string& read)
{
    const auto recursor = MakeRecursor(read);
    const size_t n = read.size();
    Filled f;
    // Rows count read bases consumed and columns count template positions consumed, so (n, L) is
    // alpha's end and (0, 0) is beta's.
    f.Alpha = std::make_unique<ScaledMatrix>(n + 1, tpl.Length() + 1, ScaledMatrix::FORWARD);
    f.Beta = std::make_unique<ScaledMatrix>(n + 1, tpl.Length() + 1, ScaledMatrix::REVERSE);
    f.Refills = recursor->FillAlphaBeta(tpl, *f.Alpha, *f.Beta, 1e-4);
    const double correction = recursor->CounterWeightCorrection(n);
    // The matrix stores scaled values, so the true log value is the log of the cell plus
    // LogProdScales.
    f.LLAlpha = std::log(f.Alpha->Get(n, tpl.Length())) + f.Alpha->LogProdScales() + correction;
    f.LLBeta = std::log(f.Beta->Get(0, 0)) + f.Beta->LogProdScales() + correction;
    return f;
}

}  // namespace

TEST(RecursorTest, BandedFillEqualsUnbandedReference)
{
    struct Case
    {
        std::string Template;
        std::string Read;
    };
    const std::vector<Case> cases{
        {"AC", "AC"},
        {"ACGT", "ACGT"},
        {"ACGT", "AGGT"},
        {"ACGTACGT", "ACGGTACGT"},
        {"ACGTACGT", "ACTACGT"},
        {"AAAACCCGTTTT", "AAACCCCGTTTTT"},
        {"ACGNTGCA", "ACGTTTGCA"},
        {"GATTACAGATTACA", "GATTACAGATTACA"},
        {"CCGTAGGATCAATCGGTACCATGACT", "CCGTAGATCAATTCGGTACCATGACTT"},
        {"TTGACCGATACGGATTCAGTACCAGTTAGC", "TGACCGATACGGAATTCAGTACCAGTAGC"},
    };
    const ReferenceModel reference = FakeReference();
    for (const auto& c : cases) {
        const Template tpl{c.Template, std::make_unique<FakeModel>()};
        const Filled f = Fill(tpl, c.Read);
        // Each read base adds one weight factor in the reference, and n times -log(weight) removes
        // them, leaving the likelihood the corrected fill must match.
        const double expected = ReferenceLogLikelihood(Positions(tpl), ReadCodes(c.Read), reference) +
                                static_cast<double>(c.Read.size()) * -std::log(FakeRecursor::weight);
        // The tolerance is relative: 1e-9 of the expected value.
        EXPECT_NEAR(expected, f.LLAlpha, 1e-9 * std::abs(expected)) << c.Template << " " << c.Read;
        EXPECT_NEAR(expected, f.LLBeta, 1e-9 * std::abs(expected)) << c.Template << " " << c.Read;
    }
}

// The reference uses the model's emissions directly, so no weight term is subtracted here.
TEST(RecursorTest, BandedQ3D9FillEqualsUnbandedReference)
{
    // The model's own emissions, without the counter weight: the reference
    // gives the likelihood itself.
    const ReferenceModel reference{Q3D9NoCov::MatchEmissionPr, Q3D9NoCov::InsertionEmissionPr};
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ACGTTGCA", "ACGTTTGCA"},
        {"GGGGAAAACCCCTTTT", "GGGAAAAACCCTTTTT"},
        {"CCGTAGGATCAATCGGTACCATGACT", "CCGTAGATCAATTCGGTACCATGACTT"},
        {"TTGACCGATACGGATTCAGTACCAGTTAGCAAGT", "TGACCGATACGGAATTCAGTACCAGTAGCAAGT"},
    };
    for (const auto& c : cases) {
        const Template tpl{c.first, Q3D9Model()};
        const auto read = MakeMappedRead(c.second);
        const auto recursor = tpl.CreateRecursor(read, 25.0);
        const size_t n = c.second.size();
        ScaledMatrix alpha{n + 1, tpl.Length() + 1, ScaledMatrix::FORWARD};
        ScaledMatrix beta{n + 1, tpl.Length() + 1, ScaledMatrix::REVERSE};
        recursor->FillAlphaBeta(tpl, alpha, beta, 1e-4);
        const double correction = recursor->CounterWeightCorrection(n);
        const double expected = ReferenceLogLikelihood(Positions(tpl), ReadCodes(c.second), reference);
        const double llAlpha = std::log(alpha.Get(n, tpl.Length())) + alpha.LogProdScales() + correction;
        const double llBeta = std::log(beta.Get(0, 0)) + beta.LogProdScales() + correction;
        EXPECT_NEAR(expected, llAlpha, 1e-9 * std::abs(expected)) << c.first;
        EXPECT_NEAR(expected, llBeta, 1e-9 * std::abs(expected)) << c.first;
    }
}

// Row n is reached only at the last column in alpha, and row 0 only at column 0 in beta. The end
// cells read exactly 1.0, so the whole likelihood sits in the scales.
TEST(RecursorTest, BandsNeverHoldTheClosingRowsInMiddleColumns)
{
    const Template tpl{"CCGTAGGATCAATCGGTACCATGACT", std::make_unique<FakeModel>()};
    const std::string read = "CCGTAGATCAATTCGGTACCATGACTT";
    const auto recursor = MakeRecursor(read);
    const size_t n = read.size();
    ScaledMatrix alpha{n + 1, tpl.Length() + 1, ScaledMatrix::FORWARD};
    // FillAlpha is given ScaledMatrix::Null() here, while FillBeta is given the filled alpha.
    recursor->FillAlpha(tpl, ScaledMatrix::Null(), alpha);
    EXPECT_EQ(1u, alpha.UsedRowRange(1).first);
    ScaledMatrix beta{n + 1, tpl.Length() + 1, ScaledMatrix::REVERSE};
    recursor->FillBeta(tpl, alpha, beta);
    for (size_t j = 1; j < tpl.Length(); ++j) {
        EXPECT_LE(alpha.UsedRowRange(j).second, n) << j;
        EXPECT_GE(beta.UsedRowRange(j).first, 1u) << j;
        EXPECT_EQ(0.0, alpha.Get(n, j)) << j;
        EXPECT_EQ(0.0, beta.Get(0, j)) << j;
    }
    EXPECT_EQ(1.0, alpha.Get(n, tpl.Length()));
    EXPECT_EQ(1.0, beta.Get(0, 0));
}

// With one position and one base, the only path is one match, so the likelihood is 0.91 and no
// refill happens.
TEST(RecursorTest, OnePositionOneBase)
{
    const PositionsTemplate tpl{std::make_unique<FakeModel>(), "C"};
    const Filled f = Fill(tpl, "C");
    EXPECT_EQ(0, f.Refills);
    EXPECT_EQ(1.0, f.Alpha->Get(1, 1));
    EXPECT_EQ(1.0, f.Beta->Get(0, 0));
    EXPECT_NEAR(std::log(0.91), f.LLAlpha, 1e-15);
    EXPECT_NEAR(std::log(0.91), f.LLBeta, 1e-15);
}

// Two bases on one position, one base on two positions, and an empty read all fail to align. The
// empty read's StateError carries ALPHA_BETA_MISMATCH.
TEST(RecursorTest, ImpossibleReadsAreAMismatch)
{
    const PositionsTemplate one{std::make_unique<FakeModel>(), "C"};
    EXPECT_THROW(Fill(one, "CC"), Zorvik::Exception::AlphaBetaMismatch);
    const Template two{"CA", std::make_unique<FakeModel>()};
    EXPECT_THROW(Fill(two, "C"), Zorvik::Exception::AlphaBetaMismatch);
    try {
        Fill(two, "");
        FAIL();
    } catch (const Zorvik::Exception::StateError& e) {
        EXPECT_EQ(EvaluatorState::ALPHA_BETA_MISMATCH, e.State());
        EXPECT_STREQ("Alpha/beta mismatch!", e.what());
    }
}

// The check comes before any column of alpha is allocated, so column 0 stays null.
TEST(RecursorTest, EmptyTemplateIsRefusedBeforeAnyFill)
{
    const PositionsTemplate empty{std::make_unique<FakeModel>(), ""};
    const auto recursor = MakeRecursor("A");
    ScaledMatrix alpha{2, 1, ScaledMatrix::FORWARD};
    ScaledMatrix beta{2, 1, ScaledMatrix::REVERSE};
    try {
        recursor->FillAlphaBeta(empty, alpha, beta, 1e-4);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("template length is 0, invalid state!", e.what());
    }
    EXPECT_EQ(nullptr, alpha.ColumnAt(0));
}

// The read is kept as given, lowercase included. bandRatio holds exp of the 25.0 passed at
// creation, and the fake maps a, c, g, t to 0 to 3 but refuses N with a StateError.
TEST(RecursorTest, RecursorKeepsTheReadAndTheBandRatio)
{
    const auto recursor = MakeRecursor("acgt");
    EXPECT_EQ("acgt", recursor->read.Seq);
    EXPECT_DOUBLE_EQ(std::exp(25.0), recursor->bandRatio);
    const auto* fake = dynamic_cast<const FakeRecursor*>(recursor.get());
    ASSERT_NE(nullptr, fake);
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2, 3}), fake->readCodes);
    EXPECT_THROW(MakeRecursor("ACNT"), Zorvik::Exception::StateError);
}
