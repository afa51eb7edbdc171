/*
 * Checks a two-state hidden Markov model over four base symbols, used to find a poly(A) tail at a
 * read's end and a poly(T) head at its start. SetPolyAParameters and SetPolyTParameters give the
 * preset models. Viterbi takes a character iterator and a length and returns a one-row matrix of
 * states, one column per base. The tests expect LeadingRun to count the steps in state 0 at the
 * start of that path. The tail model is fed reverse iterators, so the read's last base is step 0
 * and the tail becomes the leading run. Symbol maps characters to symbols, and Save and Load move
 * the parameters through a one-line text file.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../RunTavrin3.h"
#include "india/PolyAHmmMode.h"

namespace {

using Zorvik::Matrix;
using Zorvik::PolyAHmmMode;

// Row 0 holds the decoded state for each base, with column t for step t.
std::vector<int> Path(const Matrix<int>& path)
{
    std::vector<int> states;
    for (size_t t = 0; t < path.Columns(); ++t)
        states.push_back(path(0, t));
    return states;
}

std::string Repeat(const std::string& unit, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

// Reverse iterators make the read's last base the first step, so the returned run counts bases
// back from the 3' end.
size_t TailOf(const std::string& read)
{
    auto model = Zorvik::India::SetPolyAParameters();
    return Zorvik::India::LeadingRun(model->Viterbi(read.crbegin(), read.size()));
}

// Forward order, because the poly(T) run sits at the read's start.
size_t HeadOf(const std::string& read)
{
    auto model = Zorvik::India::SetPolyTParameters();
    return Zorvik::India::LeadingRun(model->Viterbi(read.data(), read.size()));
}

TEST(PolyAHmmMode, AllTailDecodesAsTailState)
{
    const std::string read{"AAAA"};
    auto model = Zorvik::India::SetPolyAParameters();
    // State 0 is the tail state: four A's decode to it throughout.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Path(model->Viterbi(read.crbegin(), 4)));
}

TEST(PolyAHmmMode, TailLengthIsTheRunOfAsAtTheEnd)
{
    // The body ends in T, so the A run at the end is exactly k bases long.
    const std::string body = Repeat("ACGT", 20);
    for (const size_t k : {10u, 19u, 20u, 25u, 30u}) {
        const std::string read = body + std::string(k, 'A');
        auto model = Zorvik::India::SetPolyAParameters();
        const auto path = Path(model->Viterbi(read.crbegin(), read.size()));
        ASSERT_EQ(read.size(), path.size());
        EXPECT_EQ(k, Zorvik::India::LeadingRun(model->Viterbi(read.crbegin(), read.size())))
            << "k=" << k;
        // Everything after the run is background.
        for (size_t t = k; t < path.size(); ++t)
            ASSERT_EQ(1, path[t]) << "k=" << k << " t=" << t;
    }
    auto model = Zorvik::India::SetPolyAParameters();
    const std::string shortRun = body + std::string(5, 'A');
    // With only five A's, the model gives step 0, the read's last base, to background state 1.
    EXPECT_EQ(1, model->Viterbi(shortRun.crbegin(), shortRun.size())(0, 0));
}

TEST(PolyAHmmMode, HeadLengthIsTheRunOfTsAtTheStart)
{
    // The body starts with A, so each T run is exactly as long as written.
    const std::string body = Repeat("ACGT", 20);
    EXPECT_EQ(25u, HeadOf(std::string(25, 'T') + body));
    EXPECT_EQ(19u, HeadOf(std::string(19, 'T') + body));
    EXPECT_EQ(0u, HeadOf(body));
}

TEST(PolyAHmmMode, SymbolTable)
{
    struct Case
    {
        char base;
        int symbol;
    };
    // C, G and T map to 1, 2 and 3 in either case, and uppercase B maps to 1. Every other
    // character tested maps to 0, the A symbol, including lowercase b, the gap and a byte above
    // 127. Where char is signed, that last byte is a negative value.
    const std::vector<Case> cases{{'A', 0}, {'a', 0}, {'N', 0}, {'n', 0}, {'b', 0}, {'-', 0},
                                  {'C', 1}, {'c', 1}, {'B', 1}, {'G', 2}, {'g', 2}, {'T', 3},
                                  {'t', 3}, {static_cast<char>(0xC3), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.symbol, PolyAHmmMode::Symbol(c.base)) << c.base;
}

TEST(PolyAHmmMode, OtherCharactersCountAsTailButAgainstAHead)
{
    const std::string body = Repeat("ACGT", 20);
    // N reads as A: a tail with Ns in it is still one run.
    EXPECT_EQ(25u, TailOf(body + "AAAAANAAAAAAANAAAAAAAAAAN"));
    EXPECT_EQ(25u, TailOf(body + std::string(25, 'a')));
    // Upper and lower case decode alike.
    EXPECT_EQ(22u, HeadOf(std::string(22, 't') + body));
    // A head of Ns is no head.
    EXPECT_EQ(0u, HeadOf(std::string(25, 'N') + body));
}

TEST(PolyAHmmMode, TiesGoToTheLowerState)
{
    // With identical states every candidate scores the same; the path must
    // then be all state 0.
    PolyAHmmMode model;
    // Both states get the same start, transition and emission probabilities: 0.5, 0.5 and 0.25.
    for (size_t i = 0; i < 2; ++i) {
        model.Pi(i) = 0.5;
        for (size_t j = 0; j < 2; ++j)
            model.A(i, j) = 0.5;
        for (size_t s = 0; s < 4; ++s)
            model.B(i, s) = 0.25;
    }
    const std::string read{"ACGTTGCA"};
    EXPECT_EQ(std::vector<int>(8, 0), Path(model.Viterbi(read.data(), read.size())));
}

TEST(PolyAHmmMode, EmptyInputGivesEmptyPath)
{
    auto model = Zorvik::India::SetPolyAParameters();
    const std::string empty;
    // Length 0 yields a matrix with no columns and a leading run of 0.
    const auto& path = model->Viterbi(empty.crbegin(), 0);
    EXPECT_EQ(0u, path.Columns());
    EXPECT_EQ(0u, Zorvik::India::LeadingRun(path));
}

TEST(PolyAHmmMode, SaveWritesOneLineAndLoadReadsIt)
{
    Zorvik::tests::TempDir dir;
    const std::string file = dir.File("polya.hmm");
    auto model = Zorvik::India::SetPolyAParameters();
    ASSERT_TRUE(model->Save(file));
    // The file is one line: N=2 and M=4, then Pi, then A row by row, then B row by row, 14 values
    // in all. Each value is followed by a space, with no newline at the end. So A(0,1) is the
    // fourth value, 3.16493e-07, and B(1,3) is the last, 0.196867.
    EXPECT_EQ(
        "2 4 0.992837 0.00716332 1 3.16493e-07 2.74842e-09 1 0.928165 0.025917 0.02417 0.021748 "
        "0.271806 0.249539 0.281787 0.196867 ",
        Zorvik::tests::TempDir::Read(file));

    PolyAHmmMode loaded;
    ASSERT_TRUE(loaded.Load(file));
    EXPECT_EQ(2u, loaded.N());
    EXPECT_EQ(4u, loaded.M());
    EXPECT_DOUBLE_EQ(0.992837, loaded.Pi(0));
    EXPECT_DOUBLE_EQ(3.16493e-07, loaded.A(0, 1));
    EXPECT_DOUBLE_EQ(0.196867, loaded.B(1, 3));
}

TEST(PolyAHmmMode, LoadedModelWithTooFewSymbolsRefusesToDecode)
{
    Zorvik::tests::TempDir dir;
    // Header 2 2 means two states over two symbols, with 2 + 4 + 4 = 10 values. Loading succeeds,
    // but G and T are symbols 2 and 3, beyond M, so decoding ACGT throws.
    const std::string file = dir.Write("small.hmm", "2 2 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 ");
    PolyAHmmMode model;
    ASSERT_TRUE(model.Load(file));
    EXPECT_EQ(2u, model.M());
    const std::string read{"ACGT"};
    EXPECT_THROW(model.Viterbi(read.data(), read.size()), std::runtime_error);
}

TEST(PolyAHmmMode, LoadAndSaveReportUnopenableFiles)
{
    auto model = Zorvik::India::SetPolyAParameters();
    EXPECT_FALSE(model->Load("/nonexistent/folder/model.hmm"));
    // The failed Load leaves the preset emission B(0,0) as it was.
    EXPECT_DOUBLE_EQ(0.928165, model->B(0, 0));
    EXPECT_FALSE(model->Save("/nonexistent/folder/model.hmm"));
}

}  // namespace
