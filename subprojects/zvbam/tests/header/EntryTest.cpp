/*
 * Exercises the @PG and @SQ header entries: FromSamText turns a SAM header line into an entry, and
 * ToSamText renders it back. Rendering writes the ID (or SN and LN) first, then the known tags in
 * a fixed order, then custom tags sorted by byte value. Parsing splits on TAB after the
 * four-character record prefix, and when a tag repeats, its later value wins. ToSamText throws a
 * runtime_error for any value that holds a TAB, CR, LF or NUL.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "header/ProgramEntry.h"
#include "header/SequenceEntry.h"

using namespace Zorvik::BAM;

TEST(ProgramEntryTest, RendersIdAloneAndKnownTagsInFixedOrder)
{
    // A bare entry renders only its ID, because unset known tags are left out.
    EXPECT_EQ("@PG\tID:x", ProgramEntry{"x"}.ToSamText());

    const auto entry = ProgramEntry::FromSamText("@PG\tCL:run it\tVN:1.2\tID:tool\tPN:name");
    EXPECT_EQ("tool", entry.Id());
    EXPECT_EQ("run it", entry.CommandLine());
    // Input order does not matter: CL comes first in the source line but is written last, after PN
    // and VN.
    EXPECT_EQ("@PG\tID:tool\tPN:name\tVN:1.2\tCL:run it", entry.ToSamText());

    ProgramEntry all{"a"};
    all.Name("n").Version("v").Description("d").PreviousProgramId("p").CommandLine("c");
    EXPECT_EQ("@PG\tID:a\tPN:n\tVN:v\tDS:d\tPP:p\tCL:c", all.ToSamText());
}

TEST(ProgramEntryTest, CustomTagsFollowKnownTagsInByteOrder)
{
    const auto entry = ProgramEntry::FromSamText("@PG\tzz:1\tXY:2\tID:p\tAb:\tid:x");
    EXPECT_EQ("p", entry.Id());
    EXPECT_EQ("x", entry.CustomTags().at("id"));
    // Byte order puts uppercase before lowercase, so the order is Ab, XY, id, zz. The lowercase
    // "id" is a custom tag, not ID, and the empty value of "Ab:" is kept and written back.
    EXPECT_EQ("@PG\tID:p\tAb:\tXY:2\tid:x\tzz:1", entry.ToSamText());
}

TEST(ProgramEntryTest, FieldParsingCases)
{
    struct Case
    {
        std::string line;
        std::string id;
    };
    const Case cases[] = {
        {"@PG\tID:a:b", "a:b"},    // only the first three characters split off
        {"@PG\tIDx", ""},          // third character skipped unseen
        {"@PG\t", ""},             // four characters: every field empty
        {"@PG\tID:a\t", "a"},      // trailing TAB harmless
        {"@PG\tID:a\tID:b", "b"},  // last value wins
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.id, ProgramEntry::FromSamText(c.line).Id()) << c.line;
    }
    // ID is written even when empty, so a line with no fields renders as "@PG\tID:".
    EXPECT_EQ("@PG\tID:", ProgramEntry::FromSamText("@PG\t").ToSamText());
}

TEST(ProgramEntryTest, MalformedLinesThrowOutOfRange)
{
    // Each line holds a field that is too short for a two-letter tag and colon: "@PG" has no
    // separator, the doubled TAB leaves an empty field, and "I" is one character.
    for (const std::string line : {"@PG", "@PG\tID:a\t\tPN:b", "@PG\tI"}) {
        EXPECT_THROW(ProgramEntry::FromSamText(line), std::out_of_range) << line;
    }
}

TEST(SequenceEntryTest, RendersAndParses)
{
    // The length is passed and stored as text, not as a number.
    EXPECT_EQ("@SQ\tSN:chr1\tLN:100", (SequenceEntry{"chr1", "100"}.ToSamText()));
    const auto entry =
        SequenceEntry::FromSamText("@SQ\tUR:u\tSP:s\tM5:m\tAS:a\tLN:7\tSN:n\tXX:y\tAA:z");
    EXPECT_EQ("n", entry.Name());
    EXPECT_EQ("7", entry.Length());
    // SN and LN lead, followed by AS, M5, SP and UR, and then the custom tags AA and XX in byte
    // order.
    EXPECT_EQ("@SQ\tSN:n\tLN:7\tAS:a\tM5:m\tSP:s\tUR:u\tAA:z\tXX:y", entry.ToSamText());
    // Rendering and parsing again gives an equal entry, so no field is lost in the round trip.
    EXPECT_EQ(entry, SequenceEntry::FromSamText(entry.ToSamText()));
}

TEST(SequenceEntryTest, IsValidTable)
{
    struct Case
    {
        std::string name;
        std::string length;
        bool valid;
    };
    // The length must lie from 0 to 2147483647, the largest signed 32-bit value. Text that is not
    // a number, such as "abc", still passes, but an empty name fails.
    const Case cases[] = {
        {"", "10", false},         {"c", "-1", false}, {"c", "2147483648", false},
        {"c", "2147483647", true}, {"c", "0", true},   {"c", "abc", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.valid, (SequenceEntry{c.name, c.length}.IsValid())) << c.name << " " << c.length;
    }
}

TEST(EntryInjectionTest, ValuesWithLineBreakingCharactersAreRefused)
{
    // The NUL case needs the explicit length 3, because a bare literal would end at the NUL.
    for (const std::string& bad : std::vector<std::string>{"a\tb", "a\nb", "a\rb", std::string("a\0b", 3)}) {
        ProgramEntry program{"p"};
        program.CommandLine("tool " + bad);
        EXPECT_THROW(program.ToSamText(), std::runtime_error);

        EXPECT_THROW((SequenceEntry{"chr" + bad, "10"}.ToSamText()), std::runtime_error);

        SequenceEntry custom{"chr", "10"};
        custom.CustomTags({{"XX", bad}});
        EXPECT_THROW(custom.ToSamText(), std::runtime_error);
    }
}

// The refusal quotes the value bounded, as every message does: a command
// line may be hundreds of kilobytes long.
TEST(EntryInjectionTest, TheRefusalQuotesAtMost200BytesOfTheValue)
{
    ProgramEntry program{"p"};
    // The TAB comes after 300000 harmless bytes, so the check scans the whole value, not just a
    // prefix.
    program.CommandLine(std::string(300000, 'c') + "\t");
    try {
        program.ToSamText();
        ADD_FAILURE() << "a TAB was written into the header";
    } catch (const std::runtime_error& e) {
        // Only the first 200 bytes of the value are quoted, followed by "...".
        EXPECT_EQ("SAM header value of tag CL holds a TAB, CR, LF or NUL character: '" +
                      std::string(200, 'c') + "...'",
                  std::string{e.what()});
    }
}
