/*
 * Checks the CIGAR layer: mapping between operation letters and types, parsing and printing CIGAR
 * text, building a CIGAR from packed BAM operation words, and deciding from an htslib version
 * string whether long CIGARs are handled natively. The middle test flips the switch for 'M'
 * operations and expects text, single operations and packed words to obey it alike.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordTestUtils.h"
#include "record/Cigar.h"
#include "record/CigarOperation.h"

using namespace Zorvik::BAM;

namespace {
const std::string MatchMessage =
    "CIGAR operation 'M' is not allowed in Zorvik BAM files. Use 'X/=' instead.";
}

TEST(Cigar, LettersAndTypes)
{
    // Each pair is a letter and the integer type it must parse to; -1 marks a letter with no type,
    // including lowercase 'm', 'B' and a high byte.
    const std::vector<std::pair<char, int>> letters = {
        {'=', 7}, {'X', 8}, {'M', 0}, {'I', 1}, {'D', 2}, {'N', 3}, {'S', 4}, {'H', 5},
        {'P', 6}, {'m', -1}, {'B', -1}, {' ', -1}, {'Z', -1}, {'>', -1}, {'\xff', -1}};
    for (const auto& [c, type] : letters)
        EXPECT_EQ(type, static_cast<int>(CigarOperation::CharToType(c))) << c;

    // The reverse direction: type 9 prints as 'B' even though 'B' does not parse back, 12 and -1
    // print as '?', and 16 prints as 'M', the same as 0.
    const std::vector<std::pair<int, char>> types = {{0, 'M'}, {7, '='}, {8, 'X'}, {9, 'B'},
                                                     {12, '?'}, {-1, '?'}, {16, 'M'}};
    for (const auto& [type, c] : types)
        EXPECT_EQ(c, CigarOperation::TypeToChar(static_cast<CigarOperationType>(type))) << type;
}

TEST(Cigar, TextRoundTrip)
{
    const auto cigar = Cigar::FromStdString("10S90=5X2I");
    ASSERT_EQ(4u, cigar.size());
    EXPECT_EQ(CigarOperationType::SOFT_CLIP, cigar[0].Type());
    EXPECT_EQ(10u, cigar[0].Length());
    EXPECT_EQ(CigarOperationType::SEQUENCE_MATCH, cigar[1].Type());
    EXPECT_EQ(CigarOperationType::SEQUENCE_MISMATCH, cigar[2].Type());
    EXPECT_EQ(CigarOperationType::INSERTION, cigar[3].Type());
    EXPECT_EQ("10S90=5X2I", cigar.ToStdString());

    // Trailing digits with no letter after them are dropped, so "12" gives no operations; a letter
    // with no count before it throws.
    EXPECT_TRUE(Cigar::FromStdString("12").empty());
    EXPECT_EQ("", Cigar{}.ToStdString());
    // An unknown letter still yields an operation, which prints back as '?'.
    EXPECT_EQ("3?", Cigar::FromStdString("3x").ToStdString());
    EXPECT_THROW(Cigar::FromStdString("S"), std::invalid_argument);
    // A count too large for its integer type throws out_of_range, not invalid_argument.
    EXPECT_THROW(Cigar::FromStdString("99999999999999999999999S"), std::out_of_range);
}

TEST(Cigar, MatchOperationsFollowTheSwitch)
{
    {
        // The switch is set by an object whose lifetime is the enclosing block, so each block
        // tests one setting.
        RecordTests::AllowMatchOperations reject{false};
        try {
            Cigar::FromStdString("5M3");
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(MatchMessage, e.what());
        }
        EXPECT_THROW(CigarOperation('M', 1), std::runtime_error);
        // Packed words hold the length shifted left by 4 and the type in the low 4 bits: 5u << 4 |
        // 7 is "5=" and 3u << 4 | 0 is "3M", so the 'M' in packed form is refused too.
        const uint32_t raw[] = {5u << 4 | 7, 3u << 4 | 0};
        EXPECT_THROW(internal::CigarFromRawOps(raw, 2), std::runtime_error);
    }
    {
        RecordTests::AllowMatchOperations allow;
        const auto cigar = Cigar::FromStdString("5M3");
        ASSERT_EQ(1u, cigar.size());
        EXPECT_EQ(CigarOperationType::ALIGNMENT_MATCH, cigar[0].Type());
        const uint32_t raw[] = {3u << 4 | 0};
        EXPECT_EQ(CigarOperationType::ALIGNMENT_MATCH, internal::CigarFromRawOps(raw, 1)[0].Type());
    }
}

TEST(Cigar, RawOperations)
{
    // 0x64 is 6 << 4 | 4, so the one operation is a soft clip of length 6.
    const uint32_t raw[] = {0x64};
    const auto cigar = internal::CigarFromRawOps(raw, 1);
    ASSERT_EQ(1u, cigar.size());
    EXPECT_EQ(CigarOperationType::SOFT_CLIP, cigar[0].Type());
    EXPECT_EQ(6u, cigar[0].Length());
    EXPECT_TRUE(internal::CigarFromRawOps(nullptr, 0).empty());
}

TEST(Cigar, HtslibVersionDecidesLongCigarSupport)
{
    // The expectations put the threshold between 1.6 and 1.7; minor parts compare as numbers, so
    // "1.10" passes, and anything after a dash is ignored.
    const std::vector<std::pair<std::string, bool>> versions = {
        {"1.9", true}, {"1.6", false}, {"1.10", true}, {"2.0", true},
        {"0.9", false}, {"1.9-2-gabc", true}, {"1.16", true}, {"1.7", true}};
    for (const auto& [text, expected] : versions)
        EXPECT_EQ(expected, internal::HtslibSupportsLongCigar(text)) << text;

    for (const std::string bad : {"19", "", "-"}) {
        try {
            internal::HtslibSupportsLongCigar(bad);
            ADD_FAILURE() << "no exception for '" << bad << "'";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("invalid htslib version format: " + bad, e.what());
        }
    }
    // the linked htslib (1.16) keeps long CIGARs itself
    EXPECT_TRUE(internal::HasNativeLongCigarSupport);
}
