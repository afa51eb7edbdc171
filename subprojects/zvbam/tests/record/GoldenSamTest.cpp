/*
 * Compares samtools' text for records written by this library with expected SAM lines, covering
 * each tag type and array subtype, sequence, quality and name edge cases, a CIGAR with more
 * operations than a BAM field of 16 bits can count, and a fixture file taken through samtools, the
 * library and samtools again. Records are built in memory through Impl() or read back with
 * RecordTests helpers, written under a fixed header and viewed as text.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordTestUtils.h"
#include "record/BamRecord.h"

using namespace Zorvik::BAM;
using RecordTests::TempDir;

namespace {

const std::string Header = "@HD\tVN:1.6\tSO:unknown\n@SQ\tSN:chr1\tLN:100000\n";

// One tag for each scalar type, the ASCII-character and hex-string forms, each array subtype and
// an empty array; the name order here matches the expected text.
BamRecord TagsOfEveryType()
{
    BamRecord record;
    auto& impl = record.Impl();
    impl.Name("abc");
    impl.SetSequenceAndQualities("ACGTA", "!#%')");
    impl.AddTag("aa", Tag{uint8_t{'q'}}, TagModifier::ASCII_CHAR);
    impl.AddTag("ab", Tag{int8_t{-5}});
    impl.AddTag("ac", Tag{uint8_t{250}});
    impl.AddTag("ad", Tag{int16_t{-300}});
    impl.AddTag("ae", Tag{uint16_t{60000}});
    impl.AddTag("af", Tag{int32_t{-70000}});
    impl.AddTag("ag", Tag{uint32_t{4000000000u}});
    impl.AddTag("ah", Tag{1.5f});
    impl.AddTag("ai", Tag{"text with blanks"});
    impl.AddTag("aj", Tag{"1AE3"}, TagModifier::HEX_STRING);
    impl.AddTag("ba", Tag{std::vector<int8_t>{-1, 2}});
    impl.AddTag("bb", Tag{std::vector<uint8_t>{0, 255}});
    impl.AddTag("bc", Tag{std::vector<int16_t>{-32768, 32767}});
    impl.AddTag("bd", Tag{std::vector<uint16_t>{0, 65535}});
    impl.AddTag("be", Tag{std::vector<int32_t>{-2, 3}});
    impl.AddTag("bf", Tag{std::vector<uint32_t>{7, 4000000000u}});
    impl.AddTag("bg", Tag{std::vector<float>{0.5f, -2.0f}});
    impl.AddTag("bh", Tag{std::vector<uint16_t>{}});
    return record;
}

// A fresh record comes out unmapped (flag 4) with MAPQ 255, and the empty array prints as "bh:B:S"
// with no values.
const std::string TagsOfEveryTypeSam =
    "abc\t4\t*\t0\t255\t*\t*\t0\t0\tACGTA\t!#%')\t"
    "aa:A:q\tab:i:-5\tac:i:250\tad:i:-300\tae:i:60000\taf:i:-70000\tag:i:4000000000\t"
    "ah:f:1.5\tai:Z:text with blanks\taj:H:1AE3\tba:B:c,-1,2\tbb:B:C,0,255\t"
    "bc:B:s,-32768,32767\tbd:B:S,0,65535\tbe:B:i,-2,3\tbf:B:I,7,4000000000\t"
    "bg:B:f,0.5,-2\tbh:B:S\n";

// Writes under the fixed header and returns samtools' text for the records.
std::string WriteAndView(const std::vector<BamRecord>& records)
{
    TempDir dir;
    const auto path = dir.Path("out.bam");
    RecordTests::WriteBam(Header, records, path);
    return RecordTests::SamtoolsView(path);
}

}  // namespace

TEST(GoldenSam, EveryTagTypeAndArraySubtype)
{
    EXPECT_EQ(TagsOfEveryTypeSam, WriteAndView({TagsOfEveryType()}));

    // the widths and signedness survive the file
    TempDir dir;
    const auto path = dir.Path("tags.bam");
    RecordTests::WriteBam(Header, {TagsOfEveryType()}, path);
    const auto records = RecordTests::ReadBam(path);
    ASSERT_EQ(1u, records.size());
    // Reading back checks what text cannot show, that each tag keeps its type and modifier and its
    // data compare equal.
    const auto tags = records[0].Impl().Tags();
    const auto expected = TagsOfEveryType().Impl().Tags();
    ASSERT_EQ(expected.size(), tags.size());
    for (const auto& [name, tag] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(tag.Type(), tags.at(name).Type());
        EXPECT_EQ(tag.Modifier(), tags.at(name).Modifier());
        EXPECT_TRUE(tag.Data() == tags.at(name).Data());
    }

    // an empty value is refused and the record is written as it was
    BamRecord refused = TagsOfEveryType();
    EXPECT_THROW(refused.Impl().AddTag("zz", Tag{}), std::runtime_error);
    // The failed AddTag left the record so that it still prints exactly as before.
    EXPECT_EQ(TagsOfEveryTypeSam, WriteAndView({refused}));
}

TEST(GoldenSam, SequencesQualitiesAndNames)
{
    std::vector<BamRecord> records(4);
    // Empty qualities print as "*", and an empty sequence prints "*" for both fields.
    records[0].Impl().Name("abc").SetSequenceAndQualities("ACG", "");
    records[1].Impl().Name("abcd").SetSequenceAndQualities("ACGTN", "+,-./");
    const std::string longName(250, 'n');
    records[2].Impl().Name(longName).SetSequenceAndQualities("", "");
    records[3].Impl().Name("rev").SetSequenceAndQualities("AACG", "+5?I");
    // Reference 0 at 0-based 99 prints as chr1:100; the sequence and qualities were given in
    // native order and come out reverse complemented and reversed for the reverse strand.
    records[3].Map(0, 99, Strand::REVERSE, Cigar::FromStdString("1S3="), 60);

    const std::string expected = "abc\t4\t*\t0\t255\t*\t*\t0\t0\tACG\t*\n"
                                 "abcd\t4\t*\t0\t255\t*\t*\t0\t0\tACGTN\t+,-./\n" +
                                 longName +
                                 "\t4\t*\t0\t255\t*\t*\t0\t0\t*\t*\n"
                                 "rev\t16\tchr1\t100\t60\t1S3=\t*\t0\t0\tCGTT\tI?5+\n";
    EXPECT_EQ(expected, WriteAndView(records));
}

TEST(GoldenSam, CigarOfMoreThan65535Operations)
{
    Cigar cigar;
    std::string cigarText;
    // 35000 repeats of two operations give 70000, above the 65535 a 16-bit count holds; each
    // repeat spans 3 reference bases, so the end is 105000.
    for (int i = 0; i < 35000; ++i) {
        cigar.emplace_back(CigarOperationType::SEQUENCE_MATCH, 2);
        cigar.emplace_back(CigarOperationType::SEQUENCE_MISMATCH, 1);
        cigarText += "2=1X";
    }
    const std::string seq(105000, 'C');
    BamRecord record;
    record.Impl().Name("long").SetSequenceAndQualities(seq, "");
    record.Map(0, 0, Strand::FORWARD, cigar, 30);
    EXPECT_EQ(70000u, record.CigarData().size());
    EXPECT_EQ(105000, record.ReferenceEnd());

    TempDir dir;
    const auto path = dir.Path("long.bam");
    RecordTests::WriteBam(Header + "@SQ\tSN:chr2\tLN:200000\n", {record}, path);
    EXPECT_EQ("long\t0\tchr1\t1\t30\t" + cigarText + "\t*\t0\t0\t" + seq + "\t*\n",
              RecordTests::SamtoolsView(path));

    const auto back = RecordTests::ReadBam(path);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(cigar, back[0].CigarData());
    // Reading back yields the full operation list, and no CG tag is left on the record.
    EXPECT_FALSE(back[0].Impl().HasTag("CG"));
}

// SAM text through samtools, our records, htslib and samtools again.
TEST(GoldenSam, FixtureRoundTrip)
{
    const std::string fixture =
        std::string{TAVRIN_SOURCE_DIR} + "/subprojects/zvbam/tests/data/record/tags.sam";
    const auto text = RecordTests::ReadText(fixture);
    TempDir dir;
    RecordTests::SamToBam(text, dir.Path("in.bam"));
    const auto records = RecordTests::ReadBam(dir.Path("in.bam"));
    ASSERT_EQ(4u, records.size());

    std::string header;
    std::string body;
    // Splits the fixture into header lines, those starting with '@', and record lines; each kept
    // line includes its newline, so the record lines alone are the expected view output.
    for (size_t pos = 0; pos < text.size();) {
        const auto end = text.find('\n', pos);
        const auto line = text.substr(pos, end - pos + 1);
        (line[0] == '@' ? header : body) += line;
        pos = end + 1;
    }
    RecordTests::WriteBam(header, records, dir.Path("out.bam"));
    EXPECT_EQ(body, RecordTests::SamtoolsView(dir.Path("out.bam")));
}
