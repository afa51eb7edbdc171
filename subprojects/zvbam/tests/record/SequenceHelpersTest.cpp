/*
 * Tests small record helpers: FASTQ text of quality values, in-place reverse complement, string
 * splitting, and tag labels together with the pulse-tag predicate, including how out-of-range tag
 * values fail.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record/BamRecordTags.h"
#include "record/QualityValues.h"
#include "record/SequenceUtils.h"

using namespace Zorvik::BAM;

namespace {
// Takes the string by value, so the in-place ReverseComplement works on a copy.
std::string Rc(std::string s)
{
    internal::ReverseComplement(s);
    return s;
}
}  // namespace

TEST(SequenceHelpers, FastqText)
{
    // Each quality value becomes the character at value plus 33: 0 gives '!', 40 gives 'I' and 93
    // gives '~'.
    EXPECT_EQ(std::string("!I~"), (QualityValues{0, 40, 93}.Fastq()));
    EXPECT_EQ("", QualityValues{}.Fastq());
}

TEST(SequenceHelpers, ReverseComplement)
{
    EXPECT_EQ("NACGT", Rc("ACGTN"));
    // Lower-case bases come back as upper-case complements.
    EXPECT_EQ("ACGT", Rc("acgt"));
    EXPECT_EQ("DHBVKMRY", Rc("RYKMBVDH"));
    EXPECT_EQ("C*G-T", Rc("A-C*G"));
    // 'X' has no complement and becomes a NUL byte, so the expected string is built with an
    // explicit length of 4.
    EXPECT_EQ(std::string("A\0GT", 4), Rc("ACXT"));
    EXPECT_EQ("", Rc(""));
    // '=' (same as reference) is its own complement
    EXPECT_EQ("T=A", Rc("T=A"));
    // every byte is looked up inside the table
    std::string all;
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    // All 256 byte values must go through the lookup without changing the length.
    EXPECT_EQ(256u, Rc(all).size());
}

TEST(SequenceHelpers, Split)
{
    using V = std::vector<std::string>;
    EXPECT_EQ((V{"m1", "42", "100_250"}), internal::Split("m1/42/100_250", '/'));
    // Split keeps empty inner and leading fields but drops a single trailing empty field. "1--"
    // therefore gives "1" and "", and "" gives no fields at all.
    EXPECT_EQ((V{"m1", "", "42"}), internal::Split("m1//42", '/'));
    EXPECT_EQ((V{"", "m1"}), internal::Split("/m1", '/'));
    EXPECT_EQ((V{"m1"}), internal::Split("m1/", '/'));
    EXPECT_EQ((V{}), internal::Split("", '/'));
    EXPECT_EQ((V{"1", ""}), internal::Split("1--", '-'));
    EXPECT_EQ((V{"abc"}), internal::Split("abc", '/'));
}

TEST(SequenceHelpers, TagLabelsAndPulseFlags)
{
    EXPECT_EQ("zm", BamRecordTags::LabelFor(BamRecordTag::HOLE_NUMBER));
    EXPECT_EQ("RG", BamRecordTags::LabelFor(BamRecordTag::READ_GROUP));
    EXPECT_EQ("CG", BamRecordTags::LabelFor(BamRecordTag::LONG_CIGAR));
    // QUAL and SEQ are not stored as tags, and their label is two spaces.
    EXPECT_EQ("  ", BamRecordTags::LabelFor(BamRecordTag::QUAL));
    EXPECT_EQ("  ", BamRecordTags::LabelFor(BamRecordTag::SEQ));

    std::vector<int> pulse;
    // Scans enumerator values 0 through 35 and collects those that IsPulse accepts.
    for (int i = 0; i < 36; ++i)
        if (BamRecordTags::IsPulse(static_cast<BamRecordTag>(i))) pulse.push_back(i);
    EXPECT_EQ((std::vector<int>{0, 1, 10, 14, 15, 16, 17, 18, 19, 20, 21, 22, 31}), pulse);

    // Values outside the table make LabelFor throw std::out_of_range from its map lookup, and the
    // exact message is checked.
    for (int bad : {36, -1}) {
        try {
            BamRecordTags::LabelFor(static_cast<BamRecordTag>(bad));
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ("_Map_base::at", e.what());
        }
    }
}
