/*
 * Checks Read's length check and its error message, SNR construction and per-channel clamping, and
 * the text form of a MappedRead, including failure on an unknown strand.
 */
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "Read.h"

using namespace Zorvik::Data;

TEST(ReadTest, MismatchedFeatureLengthsAreRefusedNamingTheRead)
{
    try {
        // One feature list is shorter than the four-base sequence, so construction throws, naming
        // the read in the message.
        Read{"r1", "ACGT", {1, 2, 3, 4}, {1, 2, 3}, SNR{1, 1, 1, 1}, "m"};
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("Invalid Read (name=r1): features IPD/PW/seq are of mismatched length",
                     e.what());
    }
    EXPECT_THROW((Read{"r", "AC", {1}, {1, 2}, SNR{1, 1, 1, 1}, "m"}), std::invalid_argument);
}

// A read's name comes from its file: a line feed in it is spelt out.
TEST(ReadTest, TheNamedReadHasItsControlBytesSpeltOut)
{
    try {
        // The line feed is written as a backslash and n, keeping the message on one line.
        Read{"r\n>|> FORGED", "AC", {1}, {1, 2}, SNR{1, 1, 1, 1}, "m"};
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("Invalid Read (name=r\\n>|> FORGED): features IPD/PW/seq are of mismatched "
                     "length",
                     e.what());
    }
}

TEST(ReadTest, EmptyReadIsValid)
{
    const Read read{"r", "", {}, {}, SNR{1, 2, 3, 4}, "m"};
    EXPECT_TRUE(read.Seq.empty());
    EXPECT_EQ(3.0, read.SignalToNoise.G);
}

TEST(ReadTest, SnrConstructorsAndChannels)
{
    // A five-value vector is accepted; only the first four become A, C, G and T.
    const SNR fromFloats{std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f, 9.0f}};
    EXPECT_EQ(1.5, fromFloats[0]);
    EXPECT_EQ(4.5, fromFloats.T);
    const SNR fromDoubles{std::vector<double>{1, 2, 3, 4}};
    EXPECT_EQ(2.0, fromDoubles[1]);
    EXPECT_EQ(3.0, fromDoubles[2]);
}

TEST(ReadTest, ClampKeepsNaNAndLetsHighWin)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each channel is clamped on its own: 2 rises to 4, 25 falls to 10.65, and 7 stays. NaN passes
    // through because every comparison with it is false. When low exceeds high, high wins, so 5
    // becomes 3.
    const SNR clamped =
        ClampSNR(SNR{2, 25, 7, nan}, SNR{4, 4, 4, 4}, SNR{10.65, 10.65, 10.65, 10.65});
    EXPECT_EQ(4.0, clamped.A);
    EXPECT_EQ(10.65, clamped.C);
    EXPECT_EQ(7.0, clamped.G);
    EXPECT_TRUE(std::isnan(clamped.T));
    EXPECT_EQ(3.0, ClampSNR(SNR{5, 5, 5, 5}, SNR{6, 6, 6, 6}, SNR{3, 3, 3, 3}).A);
}

TEST(ReadTest, MappedReadPrints)
{
    const MappedRead read{Read{"r", "AC", {1, 1}, {1, 1}, SNR{1, 1, 1, 1}, "m"},
                          StrandType::FORWARD, 3, 5, false, true};
    std::ostringstream out;
    out << read;
    EXPECT_EQ("MappedRead(Read(\"r\", \"AC\", \"m\"), StrandType_FORWARD, 3, 5, 0, 1)", out.str());

    MappedRead reverse = read;
    reverse.Strand = StrandType::REVERSE;
    std::ostringstream outReverse;
    outReverse << reverse;
    EXPECT_NE(std::string::npos, outReverse.str().find("StrandType_REVERSE, 3, 5"));

    MappedRead bad = read;
    // An unknown strand throws while printing, after the text before it has already been written.
    bad.Strand = static_cast<StrandType>(7);
    std::ostringstream outBad;
    EXPECT_THROW(outBad << bad, std::runtime_error);
    EXPECT_EQ("MappedRead(Read(\"r\", \"AC\", \"m\"), ", outBad.str());
}
