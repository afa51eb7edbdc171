#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "utility/BoundedText.h"

using Zorvik::Utility::BoundedText;
using Zorvik::Utility::MaxQuotedBytes;
using Zorvik::Utility::QuotedPath;

TEST(BoundedText, KeepsShortTextAndCutsLongTextBetweenCharacters)
{
    struct Case
    {
        std::string label;
        std::string text;
        std::string expected;
    };
    const std::string limit(MaxQuotedBytes, 'a');
    // "é" is two bytes: placed across the cut, it goes as a whole.
    const std::string across = std::string(MaxQuotedBytes - 1, 'a') + "\xC3\xA9" + "b";
    const std::vector<Case> cases{
        {"empty", "", ""},
        {"at the limit", limit, limit},
        {"one byte more", limit + "b", limit + "..."},
        {"ten megabytes", std::string(10 << 20, 'v'), std::string(MaxQuotedBytes, 'v') + "..."},
        {"a character across the cut", across, std::string(MaxQuotedBytes - 1, 'a') + "..."},
        {"a character ending at the cut", std::string(MaxQuotedBytes - 2, 'a') + "\xC3\xA9" + "b",
         std::string(MaxQuotedBytes - 2, 'a') + "\xC3\xA9..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, BoundedText(c.text)) << c.label;
}

// Any name a file can have shows in full; only a text no path can be is cut.
TEST(BoundedText, QuotesAPathWholeUpToTheLimitOnAPath)
{
    const std::string longest(PATH_MAX - 1, 'p');
    EXPECT_EQ(longest, QuotedPath(longest));
    EXPECT_EQ("/a/b.bam", QuotedPath("/a/b.bam"));
    EXPECT_EQ(std::string(MaxQuotedBytes, 'p') + "...", QuotedPath(longest + "p"));
}

// A quoted value cannot start a line of its own: control bytes are spelt
// out, after the cut, so the bound still counts the value's own bytes.
TEST(BoundedText, SpellsOutControlBytes)
{
    struct Case
    {
        std::string label;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"a forged log line", "v\n>|> FATAL", "v\\n>|> FATAL"},
        {"tab", "a\tb", "a\\tb"},
        {"carriage return, escape, delete and NUL", std::string{"\r\x1b\x7f\0", 4}, "\\x0d\\x1b\\x7f\\x00"},
        {"backslashes, quotes and UTF-8 stay", "a\\n \"\xC3\xA9\"", "a\\n \"\xC3\xA9\""},
        {"cut, then escaped", std::string(MaxQuotedBytes - 1, 'a') + "\n\n",
         std::string(MaxQuotedBytes - 1, 'a') + "\\n..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, BoundedText(c.text)) << c.label;
    EXPECT_EQ("/a\\nb/c\\x0d.bam", QuotedPath("/a\nb/c\r.bam"));
    const std::string longest = std::string(PATH_MAX - 2, 'p') + "\n";
    EXPECT_EQ(std::string(PATH_MAX - 2, 'p') + "\\n", QuotedPath(longest));
}
