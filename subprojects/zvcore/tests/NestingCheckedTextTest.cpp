/*
 * Checks a stream buffer that wraps another buffer and hands its bytes through until a bracket
 * would nest past the limit. At that point it stops and records the failure. Each case reads the
 * wrapped text to its end through an istream, compares what arrived with a prefix of the input,
 * and then asks the wrapper whether the limit was hit.
 */
#include <gtest/gtest.h>

#include <istream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "utility/NestingCheckedText.h"

using Zorvik::Utility::MaxJsonNesting;
using Zorvik::Utility::NestingCheckedText;

namespace {

std::string Nested(size_t depth, char open = '[', char close = ']')
{
    // Gives depth openers followed by as many closers, so Nested(2) is "[[]]".
    return std::string(depth, open) + std::string(depth, close);
}

}  // namespace

// What the reader gets of a text: all of it, or what comes before the bracket
// that opens one level too many.
TEST(NestingCheckedText, PassesTextUpToTheLevelThatNestsTooDeep)
{
    struct Case
    {
        std::string label;
        std::string text;
        size_t passed;  // bytes the reader gets
        bool tooDeep;
    };
    const size_t max = MaxJsonNesting;
    // The backslash-quote does not end the string, so the 1000 '[' and the '{' all sit inside one
    // string and must not count as nesting.
    const std::string deepString = "\"" + std::string(1000, '[') + "\\\"{\"";
    // In the mixed case the '{' is level one, so the reader gets the 5 bytes of {"a": and then max
    // - 1 '[' before the '[' that would reach max + 1.
    const std::vector<Case> cases{
        {"flat", R"({"a": [1, 2], "b": {"c": 3}})", 28, false},
        {"arrays at the limit", Nested(max), 2 * max, false},
        {"objects at the limit", Nested(max, '{', '}'), 2 * max, false},
        {"arrays one level deeper", Nested(max + 1), max, true},
        {"objects and arrays one level deeper", "{\"a\":" + Nested(max) + "}", 5 + max - 1, true},
        {"levels closed again do not add up", Nested(max) + Nested(max), 4 * max, false},
        {"brackets in strings, an escaped quote among them", "[" + deepString + "]",
         deepString.size() + 2, false},
        // Far beyond one piece of 64 KiB.
        {"100,000 levels", Nested(100000), max, true},
        {"deep after a long flat start", std::string(200000, ' ') + Nested(max + 1), 200000 + max,
         true},
        {"empty", "", 0, false},
    };
    // A fresh source, wrapper and stream are built per case, so no nesting count carries over from
    // one case to the next.
    for (const auto& c : cases) {
        std::istringstream file{c.text};
        NestingCheckedText text{*file.rdbuf()};
        std::istream in{&text};
        const std::string got{std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
        EXPECT_EQ(c.text.substr(0, c.passed), got) << c.label;
        EXPECT_EQ(c.tooDeep, text.NestsTooDeep()) << c.label;
    }
    EXPECT_EQ("JSON text nested deeper than 64 levels", NestingCheckedText::TooDeepMessage());
}
