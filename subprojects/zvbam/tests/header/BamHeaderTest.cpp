/*
 * Checks FormatVersion parsing and the BamHeader model. For BamHeader it covers parsing SAM header
 * text, writing it back, look-ups by name and ID, copy and clone semantics, and error messages,
 * plus conversion to and from htslib headers. Most tests are tables of input text paired with
 * expected output or with a fragment expected in the thrown message. The htslib version string
 * feeds the expected @HD VN whenever the input gives none. Several tests round-trip text through
 * ToSamText, htslib calls and a written BAM file to show that every view holds the same bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <htslib/hts.h>
#include <htslib/sam.h>

#include "TempDir.h"
#include "header/BamHeader.h"
#include "header/FormatVersion.h"

using namespace Zorvik::BAM;

namespace {

// A written @HD line with no VN gets this version, so expectations are built from it rather than
// from a literal.
const std::string kHtsVersion = hts_version();

// Returns whatever ParseSamText throws as a message string, or "no error", so a table can compare
// messages directly.
std::string ErrorOf(const std::string& text)
{
    try {
        BamHeader::ParseSamText(text);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(FormatVersionTest, ParseTable)
{
    struct Case
    {
        std::string text;
        std::string parsed;
    };
    const Case cases[] = {
        {"3", "3.0.0"},     {"3.1", "3.1.0"},     {"3.0.5.9", "3.0.5"},
        {"3.0.", "3.0.0"},  {"3a.0.1", "3.0.1"},  {" 3.0.1", "3.0.1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.parsed, FormatVersion::Parse(c.text).ToString()) << c.text;
    }
    // Empty parts, a lone dot, an out-of-range number, empty text and text with no digits all give
    // one message that quotes the input.
    for (const std::string bad : {"3..1", ".", "99999999999", "", "abc"}) {
        try {
            FormatVersion::Parse(bad);
            FAIL() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("invalid version number (" + bad + "): failed to parse", std::string{e.what()});
        }
    }
    try {
        FormatVersion::Parse("-1.0.0");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"version cannot contain negative numbers"}, e.what());
    }
    // Together these place MinimumZqBamVersion above 3.0.0 and not below 3.0.1.
    EXPECT_TRUE(FormatVersion(3, 0, 0) < MinimumZqBamVersion);
    EXPECT_FALSE(MinimumZqBamVersion < FormatVersion(3, 0, 1));
}

TEST(BamHeaderTest, EmptyHeaderWritesDefaultHdLine)
{
    // Text with no @HD line leaves version, sort order and zq version empty.
    for (const std::string text : {"", "@CO\n", "@SQ\tSN:a\tLN:1\n"}) {
        const auto header = BamHeader::ParseSamText(text);
        EXPECT_TRUE(header.Version().empty());
        EXPECT_TRUE(header.SortOrder().empty());
        EXPECT_TRUE(header.ZqBamVersion().empty());
    }
    // Writing fills VN from htslib, SO with unknown and zq with 3.0.5 when none were set.
    EXPECT_EQ("@HD\tVN:" + kHtsVersion + "\tSO:unknown\tzq:3.0.5\n", BamHeader{}.ToSamText());
}

TEST(BamHeaderTest, HdLine)
{
    // A missing VN reads back as the htslib version. The unknown XX tag is dropped on writing, and
    // an absent zq reads as empty but is written as 3.0.5.
    const auto header = BamHeader::ParseSamText("@HD\tSO:coordinate\tXX:1\n");
    EXPECT_EQ(kHtsVersion, header.Version());
    EXPECT_EQ("coordinate", header.SortOrder());
    EXPECT_EQ("", header.ZqBamVersion());
    EXPECT_EQ("@HD\tVN:" + kHtsVersion + "\tSO:coordinate\tzq:3.0.5\n", header.ToSamText());
    // An empty field between two TABs throws out_of_range, not runtime_error.
    EXPECT_THROW(BamHeader::ParseSamText("@HD\tVN:1.6\t\tSO:x\n"), std::out_of_range);
}

TEST(BamHeaderTest, ZqValues)
{
    EXPECT_EQ("3.0.1", BamHeader::ParseSamText("@HD\tVN:1.6\tzq:3.0.1").ZqBamVersion());
    EXPECT_EQ("@HD\tVN:1.6\tSO:unknown\tzq:3.0.1.7\n",
              BamHeader::ParseSamText("@HD\tVN:1.6\tzq:3.0.1.7").ToSamText());
    EXPECT_EQ("4", BamHeader::ParseSamText("@HD\tVN:1.6\tzq:4").ZqBamVersion());

    struct Case
    {
        std::string zq;
        std::string message;
    };
    // "3.0" parses to 3.0.0 and fails the minimum check. The other rows fail during parsing
    // itself, with Parse's own messages.
    const Case cases[] = {
        {"3.0",
         "invalid Zorvik BAM version number (3.0.0) is older than the minimum supported version "
         "(3.0.1)"},
        {"3.0.-1", "version cannot contain negative numbers"},
        {"abc", "invalid version number (abc): failed to parse"},
        {"", "invalid version number (): failed to parse"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.message, ErrorOf("@HD\tVN:1.6\tzq:" + c.zq + "\n")) << c.zq;
    }
}

TEST(BamHeaderTest, EntriesComeOutInIdOrderAndLastWins)
{
    // @SQ lines stay as a list in input order, duplicates included. @RG and @PG are keyed by ID: a
    // later line replaces an earlier one with the same ID, and output is sorted by ID. An empty
    // comment, a line not starting with '@' and an unknown @XY record are all dropped.
    const auto header = BamHeader::ParseSamText(
        "@HD\tVN:1.6\tSO:unknown\tzq:3.0.5\n"
        "@SQ\tSN:chr1\tLN:10\n@SQ\tSN:chr2\tLN:20\n@SQ\tSN:chr1\tLN:30\n"
        "@RG\tID:b\tSM:first\n@RG\tID:a\n@RG\tID:b\tSM:second\n"
        "@PG\tID:z\n@PG\tID:y\tPN:p\n"
        "@CO\tx\ty\n@CO\t\nXX\tignored\n@XY\tfoo:1\n");
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), header.ReadGroupIds());
    EXPECT_EQ("second", header.FindReadGroup("b").Sample());
    EXPECT_EQ((std::vector<std::string>{"y", "z"}), header.ProgramIds());
    EXPECT_EQ((std::vector<std::string>{"chr1", "chr2", "chr1"}), header.SequenceNames());
    // With duplicate names, both SequenceIndex and FindSequence pick the last chr1 (index 2, LN
    // 30).
    EXPECT_EQ(2, header.SequenceIndex("chr1"));
    EXPECT_EQ("30", header.FindSequence("chr1").Length());
    EXPECT_EQ((std::vector<std::string>{"x\ty"}), header.Comments());
    // a comment is the whole rest of its line, TABs included, and is written
    // back as it stands
    EXPECT_EQ(
        "@HD\tVN:1.6\tSO:unknown\tzq:3.0.5\n"
        "@SQ\tSN:chr1\tLN:10\n@SQ\tSN:chr2\tLN:20\n@SQ\tSN:chr1\tLN:30\n"
        "@RG\tID:a\tPL:ZORVIK\tDS:READTYPE=UNKNOWN\tPM:VORTEL\n"
        "@RG\tID:b\tPL:ZORVIK\tDS:READTYPE=UNKNOWN\tSM:second\tPM:VORTEL\n"
        "@PG\tID:y\tPN:p\n@PG\tID:z\n@CO\tx\ty\n",
        header.ToSamText());
    EXPECT_EQ(header.Comments(), BamHeader::ParseSamText(header.ToSamText()).Comments());
}

TEST(BamHeaderTest, LookupFailures)
{
    const auto header = BamHeader::ParseSamText("@SQ\tSN:chr1\tLN:10\n");
    // An unknown sequence name gives a default entry from FindSequence, while SequenceIndex,
    // FindReadGroup and FindProgram throw.
    EXPECT_EQ(SequenceEntry{}, header.FindSequence("chrX"));
    try {
        header.SequenceIndex("chrX");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"sequence not found"}, e.what());
    }
    try {
        header.FindReadGroup("nope");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"read group ID not found"}, e.what());
    }
    try {
        header.FindProgram("nope");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"program ID not found"}, e.what());
    }
}

TEST(BamHeaderTest, CarriageReturnsStayInValues)
{
    // A CR before the LF stays part of the last value on its line, and ToSamText refuses to write
    // such a header.
    const auto header = BamHeader::ParseSamText("@HD\tVN:1.6\tSO:coordinate\r\n@CO\tnote\r\n");
    EXPECT_EQ("coordinate\r", header.SortOrder());
    EXPECT_EQ("note\r", header.Comments().at(0));
    EXPECT_THROW(header.ToSamText(), std::runtime_error);  // never written back broken
}

TEST(BamHeaderTest, CopiesShareClonesDoNot)
{
    BamHeader header;
    // A plain copy shares its data with the original, so adding through copy shows up in header.
    // The clone was taken before the add and stays empty.
    BamHeader copy = header;
    const BamHeader clone = header.Clone();
    copy.AddSequenceEntry(SequenceEntry{"chr1", "5"});
    EXPECT_EQ(1u, header.Sequences().size());
    EXPECT_EQ(0u, clone.Sequences().size());

    // Additions through the moved-to header still reach the original. The moved-from copy still
    // reads the one sequence.
    BamHeader moved = std::move(copy);
    moved.AddReadGroupEntry(ReadGroupEntry{"rg"});
    EXPECT_TRUE(header.HasReadGroup("rg"));
    EXPECT_EQ(1u, copy.Sequences().size());  // a moved-from header stays usable
}

TEST(BamHeaderTest, SettersReplaceLists)
{
    BamHeader header;
    // SetReadGroupList dedupes by ID and sorts, as parsing does. SetSequenceList keeps the given
    // order, so y sits at index 1.
    header.SetReadGroupList({ReadGroupEntry{"b"}, ReadGroupEntry{"a"}, ReadGroupEntry{"b"}});
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), header.ReadGroupIds());
    header.SetProgramList({ProgramEntry{"p"}});
    EXPECT_EQ((std::vector<std::string>{"p"}), header.ProgramIds());
    header.SetSequenceList({SequenceEntry{"x", "1"}, SequenceEntry{"y", "2"}});
    EXPECT_EQ(1, header.SequenceIndex("y"));
    header.ClearSequences();
    EXPECT_TRUE(header.Sequences().empty());
    // ClearSequences also empties the name look-up, so HasSequence turns false.
    EXPECT_FALSE(header.HasSequence("y"));
}

TEST(BamHeaderTest, CommentsWithLineBreaksAreRefused)
{
    struct Case
    {
        std::string comment;
        std::string shown;
    };
    // Such comments are accepted by AddComment and refused only when written. The message spells
    // CR, LF, NUL and also TAB as backslash escapes. The NUL row needs the explicit length 3, or
    // the string would stop at the NUL.
    const Case cases[] = {
        {"a\rb", "a\\rb"},
        {"a\nb", "a\\nb"},
        {std::string{"a\0b", 3}, "a\\0b"},
        {"tab\tand\nfeed", "tab\\tand\\nfeed"},
    };
    for (const auto& c : cases) {
        BamHeader header;
        header.AddComment(c.comment);
        try {
            header.ToSamText();
            ADD_FAILURE() << c.shown;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("SAM header comment holds a CR, LF or NUL character: '" + c.shown + "'",
                      std::string{e.what()});
        }
    }
}

// A header read from a file may hold control bytes in its values: one
// written elsewhere may end its lines with CR LF, and a value may hold an
// escape sequence that moves a terminal's cursor to the start of a line.
// Every message quotes such a value with its control bytes spelt out.
TEST(BamHeaderTest, MessagesSpellOutTheControlBytesOfHeaderValues)
{
    const std::string forged = "\x1b[2K\r>|> FORGED";
    // In the spelt form ESC shows as \x1b and CR as \x0d, while printable characters stay as they
    // are.
    const std::string spelt = "\\x1b[2K\\x0d>|> FORGED";
    // Each factory returns a closure, so one table can mix actions: parsing only, parsing plus
    // htslib conversion, writing a @PG with a custom tag, and merging two parsed headers.
    const auto parsed = [](const std::string& text) {
        return [text] { BamHeader::ParseSamText(text); };
    };
    const auto converted = [](const std::string& text) {
        return [text] { HtslibHeaderFromBamHeader(BamHeader::ParseSamText(text)); };
    };
    const auto written = [](const std::string& tag, const std::string& value) {
        return [tag, value] {
            BamHeader header;
            header.AddProgramEntry(ProgramEntry{"p"}.CustomTags({{tag, value}}));
            header.ToSamText();
        };
    };
    const auto merged = [](const std::string& left, const std::string& right) {
        return [left, right] {
            BamHeader header = BamHeader::ParseSamText(left);
            header.Merge(BamHeader::ParseSamText(right));
        };
    };
    struct Case
    {
        std::function<void()> action;
        std::string fragment;
    };
    const Case cases[] = {
        {parsed("@RG\tID:a\tPM:VORTEL\r"),
         "unknown platform model (PM) value 'VORTEL\\x0d' in read group line: "
         "@RG\\tID:a\\tPM:VORTEL\\x0d"},
        {parsed("@RG\tID:a/1-" + forged), "malformatted read group ID: a/1-" + spelt + " Must"},
        {parsed("@RG\tID:a\tDS:Ipd:" + forged + "=ip"), "unknown frame codec: '" + spelt + "'"},
        {parsed("@RG\tID:a\tDS:BarcodeMode=" + forged), "unknown barcode mode: '" + spelt + "'"},
        {parsed("@HD\tVN:1.6\tzq:3." + forged), "invalid version number (3." + spelt + ")"},
        {parsed("@SQ\tSN:c\t\r"), "SAM header field too short: '\\x0d'"},
        {converted("@SQ\tSN:c" + forged + "\tLN:1" + forged),
         "@SQ line 'c" + spelt + "' has a length (LN) that is not a number from 0 to "
         "2147483647: '1" + spelt + "'"},
        {converted("@SQ\tSN:c" + forged), "@SQ line 'c" + spelt + "' has no length (LN)"},
        {converted("@SQ\tSN:c" + forged + "\tLN:1\n@SQ\tSN:c" + forged + "\tLN:2"),
         "duplicate @SQ name 'c" + spelt + "'"},
        {written("\x1b" "A", "a\tb"), "SAM header value of tag \\x1bA holds a TAB"},
        {merged("@HD\tVN:1.6\tzq:3.0.5\tSO:a" + forged, "@HD\tVN:1.6\tzq:3.0.5\tSO:b"),
         "mismatched sort orders (@HD:SO) : (a" + spelt + ", b)"},
    };
    // Each message must hold its fragment and no raw TAB, CR or ESC anywhere. So the whole message
    // is escaped, not just the quoted value; the quoted line in the first row shows its TABs as
    // \t.
    for (const auto& c : cases) {
        std::string message = "no error";
        try {
            c.action();
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_NE(std::string::npos, message.find(c.fragment)) << message;
        EXPECT_EQ(std::string::npos, message.find_first_of("\t\r\x1b")) << message;
    }
}

TEST(HtslibHeaderTest, ConversionBothWays)
{
    const auto header = BamHeader::ParseSamText(
        "@HD\tVN:1.6\tSO:coordinate\tzq:3.0.5\n@SQ\tSN:chr1\tLN:1000\n@SQ\tSN:chr2\tLN:20\n"
        "@RG\tID:rg1\tPL:ZORVIK\tDS:READTYPE=CCS\tPU:movie\tPM:VORTEL\n@PG\tID:p\tPN:prog\n"
        "@CO\tfree text\n");
    // The result is tested like a pointer and passed on with get(), so the htslib header is owned
    // by the returned object.
    const auto hts = HtslibHeaderFromBamHeader(header);
    ASSERT_TRUE(hts);
    EXPECT_EQ(2, sam_hdr_nref(hts.get()));
    EXPECT_STREQ("chr2", sam_hdr_tid2name(hts.get(), 1));
    EXPECT_EQ(1000, sam_hdr_tid2len(hts.get(), 0));
    const std::string text = header.ToSamText();
    // htslib's rendered text must equal ToSamText byte for byte.
    EXPECT_EQ(text, std::string(sam_hdr_str(hts.get()), sam_hdr_length(hts.get())));

    EXPECT_EQ(text, BamHeaderFromHtslib(hts.get()).ToSamText());
    EXPECT_THROW(BamHeaderFromHtslib(nullptr), std::runtime_error);

    // A header made with sam_hdr_init converts to one with no sequences. The test created it, so
    // the test destroys it.
    bam_hdr_t* empty = sam_hdr_init();
    EXPECT_TRUE(BamHeaderFromHtslib(empty).Sequences().empty());
    sam_hdr_destroy(empty);
}

TEST(HtslibHeaderTest, HoldsItsOwnSamText)
{
    const BamHeader headers[] = {
        BamHeader{},
        BamHeader::ParseSamText(
            "@HD\tVN:1.6\tSO:coordinate\tzq:3.0.5\n@SQ\tSN:chr1\tLN:1000\n"
            "@RG\tID:rg1\tPL:ZORVIK\tDS:READTYPE=CCS\tPU:movie\tPM:VORTEL\n@PG\tID:p\tPN:prog\n"
            "@CO\tfree text\n"),
    };
    for (const auto& header : headers) {
        const std::string text = header.ToSamText();
        const auto hts = HtslibHeaderFromBamHeader(header);
        // the fields themselves, before any htslib call could render them
        ASSERT_NE(nullptr, hts->text);
        EXPECT_EQ(text.size(), hts->l_text);
        EXPECT_EQ(text + '\0', std::string(hts->text, hts->l_text + 1));

        // htslib's own view, a copy of it, and the header of a BAM file
        // written with it, read back, all hold the same text
        EXPECT_EQ(text, std::string(sam_hdr_str(hts.get()), sam_hdr_length(hts.get())));
        sam_hdr_t* copy = sam_hdr_dup(hts.get());
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(text, std::string(sam_hdr_str(copy), sam_hdr_length(copy)));
        sam_hdr_destroy(copy);

        TempDir dir;
        const std::string bam = dir.File("h.bam");
        samFile* out = sam_open(bam.c_str(), "wb");
        ASSERT_NE(nullptr, out);
        // The temporary header is written and then released at the end of this statement, so the
        // file read back must carry the text on its own.
        EXPECT_EQ(0, sam_hdr_write(out, HtslibHeaderFromBamHeader(header).get()));
        ASSERT_EQ(0, sam_close(out));
        samFile* in = sam_open(bam.c_str(), "rb");
        ASSERT_NE(nullptr, in);
        sam_hdr_t* read = sam_hdr_read(in);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(text, std::string(sam_hdr_str(read), sam_hdr_length(read)));
        sam_hdr_destroy(read);
        sam_close(in);
    }
}

TEST(HtslibHeaderTest, LargestLengthIsAccepted)
{
    // 2147483647 is accepted as the largest length and 0 as the smallest.
    const auto hts = HtslibHeaderFromBamHeader(
        BamHeader::ParseSamText("@SQ\tSN:c\tLN:2147483647\n@SQ\tSN:d\tLN:0\n"));
    EXPECT_EQ(2147483647, sam_hdr_tid2len(hts.get(), 0));
}

TEST(HtslibHeaderTest, HeadersHtslibRefusesGiveClearErrors)
{
    struct Case
    {
        std::string text;
        std::string fragment;
    };
    // Every one of these headers parses, but conversion refuses it. Lengths must be whole numbers
    // from 0 to 2147483647, so -5 and 2147483648 both fail.
    const Case cases[] = {
        {"@SQ\tSN:chr1\tLN:10\n@SQ\tSN:chr1\tLN:20\n", "duplicate @SQ name 'chr1'"},
        {"@SQ\tSN:chr1\n", "'chr1' has no length"},
        {"@SQ\tLN:10\n", "without a name"},
        {"@SQ\tSN:c\tLN:abc\n", "length (LN) that is not a number"},
        {"@SQ\tSN:c\tLN:-5\n", "length (LN) that is not a number"},
        {"@SQ\tSN:c\tLN:2147483648\n", "length (LN) that is not a number"},
    };
    for (const auto& c : cases) {
        const auto header = BamHeader::ParseSamText(c.text);
        try {
            HtslibHeaderFromBamHeader(header);
            FAIL() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string::npos, std::string{e.what()}.find(c.fragment)) << e.what();
        }
    }

    // tag keys that are not two characters can only come from code
    BamHeader header;
    // A three-character custom tag key passes AddProgramEntry and is refused only at conversion.
    header.AddProgramEntry(ProgramEntry{"p"}.CustomTags({{"ABC", "1"}}));
    try {
        HtslibHeaderFromBamHeader(header);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string::npos, std::string{e.what()}.find("malformed tag key 'ABC' in @PG"));
    }
}
