/*
 * Tests the help and version text of the command-line interface. WrapText breaks a description
 * into pieces no wider than a width. FormatLine puts an option's names in a column beside its
 * wrapped text. HelpText joins the usage line, the optional description, one section per option
 * group and the positional arguments. PrintHelp and PrintVersion write to a stream. The expected
 * strings fix the layout byte for byte, so any change of indentation or column width must be made
 * here too.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestInterfaces.h"
#include "cli/Help.h"

using namespace Zorvik::CLI;
using Zorvik::CLI::internal::FormatLine;
using Zorvik::CLI::internal::HelpText;
using Zorvik::CLI::internal::WrapText;
using nlohmann::json;

// A word longer than the width is split every width bytes, width 0 puts each word on its own line,
// and npos means no limit. One line feed breaks a piece, and two collapse into one break. Three
// leave one empty piece, while a trailing line feed stays inside the last piece.
TEST(CLI_Help, wrapping_table)
{
    struct Case
    {
        std::string text;
        size_t width;
        std::vector<std::string> pieces;
    };
    const size_t unlimited = std::string::npos;
    const std::vector<Case> cases{
        {"Use verbose output.", 11, {"Use verbose", "output."}},
        {"abcdefghijklmno", 5, {"abcde", "fghij", "klmno"}},
        {"abcde fg", 5, {"abcde", "fg"}},  // a word of exactly W bytes stays whole
        {"one two three", 0, {"one", "two", "three"}},
        {"one two three four", unlimited, {"one two three four"}},
        {"one\ntwo", unlimited, {"one", "two"}},
        {"one\n\ntwo", unlimited, {"one", "two"}},
        {"one\n\n\ntwo", unlimited, {"one", "", "two"}},
        {"ends\n", unlimited, {"ends\n"}},
        {"abc d", 3, {"abc", "d"}},
        {"", 10, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pieces, WrapText(c.text, c.width)) << json(c.text).dump() << " W=" << c.width;
}

// The second argument is the name column C and the last is the terminal width T. Text starts at P
// = 2 + C + 1, for example 2 + 25 + 1 = 28, and wraps at W = T − P.
TEST(CLI_Help, option_line_layout)
{
    // 40 columns, P = 28: T = 39, W = 11.
    EXPECT_EQ("  -v,--verbose" + std::string(14, ' ') + "Use verbose\n" + std::string(28, ' ') + "output.\n",
              FormatLine("-v,--verbose", 25, "Use verbose output.", 39));
    // A terminal of P columns or fewer: one line, broken only at line feeds.
    EXPECT_EQ("  -x" + std::string(24, ' ') + "a b c d e f\n", FormatLine("-x", 25, "a b c d e f", 20));
    // W = 0: every word on its own line.
    EXPECT_EQ("  -x a\n     b\n", FormatLine("-x", 2, "a b", 5));
    // An empty text gives the prefix alone; a long argument name is cut to C.
    EXPECT_EQ("  -x \n", FormatLine("-x", 2, "", 79));
    // With C = 4 the name abcdefgh is cut to abcd, and the text follows after one space.
    EXPECT_EQ("  abcd out\n", FormatLine("abcdefgh", 4, "out", 79));
}

TEST(CLI_Help, whole_text_of_a_sample_interface)
{
    // Tuning prints before Options, although Interface::Groups lists Options first. The option
    // with id secret does not appear. Defaults are shown in brackets as JSON, and every text
    // starts at column 28, two columns after the longest name, --resolved-tool-contract.
    const std::string expected =
        "Usage: frob [options] <in.bam> out.bam\n"
        "frob - frobnicate things\n"
        "\n"
        "Tuning:\n"
        "  -j,--num-threads          Threads. [0]\n"
        "  --count                   Unsigned count. [7]\n"
        "  -r,--ratio                Ratio. [0.5]\n"
        "  --mode                    Mode. [\"fast\"]\n"
        "  --level                   Level. [1]\n"
        "\n"
        "Options:\n"
        "  -h,--help                 Output this help.\n"
        "  --log-level               Set log level. [\"WARN\"]\n"
        "  --version                 Output version info.\n"
        "  -v,--verbose              Use verbose output.\n"
        "  --log-file                Log file.\n"
        "  --emit-tool-contract      Emit tool contract.\n"
        "  --resolved-tool-contract  Use args from resolved tool contract.\n"
        "\n"
        "Arguments:\n"
        "  in.bam                    Input file\n"
        "  out.bam                   Output\n";
    EXPECT_EQ(expected, HelpText(tests::SampleInterface(), 79));

    std::ostringstream out;  // not a terminal: T = 79, plus the final line break
    PrintHelp(tests::SampleInterface(), out);
    EXPECT_EQ(expected + "\n", out.str());
}

// Defaults print as JSON numbers in their shortest form: 0.00001 as 1e-05, 2.0 as 2 and the array
// as [1,2]. A group whose only option is hidden keeps its heading with no lines under it. As in
// the sample, Options comes after the other groups.
TEST(CLI_Help, defaults_hidden_options_and_empty_interfaces)
{
    Interface i{"t"};
    i.AddOptions({Option{"f", std::string{"f"}, "F.", json(0.00001)},
                  Option{"g", std::string{"g"}, "G.", json(2.0)},
                  Option{"a", std::string{"a"}, "A.", json::array({1, 2})}});
    i.AddGroup("Hidden", {Option{"h", std::string{"hh"}, "H.", json(false), json(), OptionFlagHidden}});
    EXPECT_EQ("Usage: t [options]\n"
              "\n"
              "Hidden:\n"
              "\n"
              "Options:\n"
              "  -f  F. [1e-05]\n"
              "  -g  G. [2]\n"
              "  -a  A. [[1,2]]\n"
              "\n",
              HelpText(i, 79));

    // With no options the usage line has no [options]. A description, when given, goes on its own
    // line before the closing blank line.
    EXPECT_EQ("Usage: bare\n\n", HelpText(Interface{"bare"}, 79));
    EXPECT_EQ("Usage: bare\nabout\n\n", HelpText(Interface{"bare", "about"}, 79));

    Interface noOptionsGroup{"x"};
    noOptionsGroup.AddOption(Option{"o", std::string{"o"}, ""}, "Other");
    // Here the only option sits in Other, so no option is in Options, and HelpText throws
    // out_of_range.
    EXPECT_THROW(HelpText(noOptionsGroup, 79), std::out_of_range);
}

TEST(CLI_Help, version_line)
{
    // The version line is the interface name, one space, then its version.
    std::ostringstream out;
    PrintVersion(tests::SampleInterface(), out);
    EXPECT_EQ("frob 1.2.3\n", out.str());
}
