/*
 * Runs Parser on the sample interface from TestInterfaces. One table maps accepted command lines
 * to an option's value and the positionals left over. A second table maps rejected lines to their
 * exact error text. Further tests cover log-level tracking, an empty argument list, the argv
 * overload and reuse of one parser. Each parse goes through ParseSample, which puts the program
 * name "frob" in front of the arguments.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestInterfaces.h"
#include "cli/Parser.h"

using namespace Zorvik::CLI;
using nlohmann::json;

namespace {

struct ParseCase
{
    std::vector<std::string> args;  // after the program name
    std::string optionId;           // empty: no option checked
    json expected;
    std::vector<std::string> positionals;
};

// Builds a new Parser on every call, so no state carries over between cases.
Results ParseSample(const std::vector<std::string>& args)
{
    std::vector<std::string> all{"frob"};
    all.insert(all.end(), args.begin(), args.end());
    return Parser{tests::SampleInterface()}.Parse(all);
}

// Catches any std::exception, so runtime_error and invalid_argument messages land in the same
// table.
std::string ParseError(const std::vector<std::string>& args)
{
    try {
        ParseSample(args);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(CLI_Parser, grammar_table)
{
    // "--" ends option parsing, and every argument after it is positional, including a second "--"
    // and words starting with '-'. A value may follow as the next argument, be glued on ("-j4"),
    // or come after '='. The last '=' form splits only at the first '=', which leaves "=x". An
    // option that takes a value swallows the next argument even if it looks like an option, so
    // "--log-file --verbose" leaves verbose false. When an option is repeated, the last value
    // wins.
    const std::vector<ParseCase> cases{
        {{}, "numthreads", json(0), {}},
        {{"a", "--", "-b", "--c", "--"}, "", json(), {"a", "-b", "--c", "--"}},
        {{"-", ""}, "", json(), {"-", ""}},
        {{"-hv"}, "help", json(true), {}},
        {{"-hv"}, "verbose", json(true), {}},
        {{"-j", "4"}, "numthreads", json(4), {}},
        {{"-j4"}, "numthreads", json(4), {}},
        {{"-j=4"}, "numthreads", json(4), {}},
        {{"--j", "4"}, "numthreads", json(4), {}},
        {{"--num-threads", "4"}, "numthreads", json(4), {}},
        {{"--num-threads=4"}, "numthreads", json(4), {}},
        {{"-j", "-5"}, "numthreads", json(-5), {}},
        {{"-j", "1", "x", "-j", "2"}, "numthreads", json(2), {"x"}},
        {{"-vj3"}, "numthreads", json(3), {}},
        {{"--log-file", "--verbose"}, "log_file", json("--verbose"), {}},
        {{"--log-file", "--verbose"}, "verbose", json(false), {}},
        {{"--log-file="}, "log_file", json(""), {}},
        {{"--log-file==x"}, "log_file", json("=x"), {}},
        {{"--mode", "slow"}, "mode", json("slow"), {}},
        {{"--", "-5"}, "", json(), {"-5"}},
        {{"--verbose", "--verbose"}, "verbose", json(true), {}},
        {{"-r", "0.25"}, "ratio", json(0.25), {}},
        // Leading white space is skipped, as the C library's conversions do.
        {{"-j", " 4"}, "numthreads", json(4), {}},
        {{"--count", "\t+9"}, "count", json(uint64_t{9}), {}},
        {{"-r", " 0.25"}, "ratio", json(0.25), {}},
        {{"--count", "18446744073709551615"}, "count", json(UINT64_MAX), {}},
        {{"--secret"}, "secret", json(true), {}},
        {{"in.bam", "-v", "out.bam"}, "verbose", json(true), {"in.bam", "out.bam"}},
    };
    // The JSON type is compared as well as the value, because JSON equality treats numbers of
    // different types as equal. Without the type check, a signed 9 would pass for the unsigned
    // count.
    for (const auto& c : cases) {
        SCOPED_TRACE(json(c.args).dump());
        const Results results = ParseSample(c.args);
        if (!c.optionId.empty()) {
            EXPECT_EQ(c.expected, results[c.optionId]);
            EXPECT_EQ(c.expected.type(), results[c.optionId].type());
        }
        EXPECT_EQ(c.positionals, results.PositionalArguments());
    }
}

TEST(CLI_Parser, error_table)
{
    // In a cluster like "-vj", the error names the whole cluster. Outside a cluster, "-5" is read
    // as option name "5" and "--=x" as the empty name. In "-s1" the first letter is already
    // unknown. Leading blanks are accepted but trailing ones are not. "1e60" is within double
    // range and is still refused as not finite.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"-hv=1"}, "CLI::Parser - unexpected value after -hv"},
        {{"--verbose=1"}, "CLI::Parser - unexpected value after --verbose"},
        {{"-j"}, "CLI::Parser - missing value after -j"},
        {{"-vj"}, "CLI::Parser - missing value after -vj"},
        {{"--num-threads"}, "CLI::Parser - missing value after --num-threads"},
        {{"--nosuch"}, "CLI::Interface - unknown option name: nosuch"},
        {{"--=x"}, "CLI::Interface - unknown option name: "},
        {{"-5"}, "CLI::Interface - unknown option name: 5"},
        {{"-s1"}, "CLI::Interface - unknown option name: s"},
        {{"--log-level", "debug"}, "invalid log level"},
        {{"--mode", "medium"},
         "Zorvik::CLI::Results - encountered unsupported value: \"medium\" for mode\n"
         "  Valid choices are: [\"fast\",\"slow\"]"},
        // Numbers are checked: no garbage, no blanks, nothing out of the type's range.
        {{"-j", "abc"}, "Zorvik::CLI::Results - invalid value for option -j,--num-threads: \"abc\" is not an integer"},
        {{"-j", "12abc"}, "Zorvik::CLI::Results - invalid value for option -j,--num-threads: \"12abc\" is not an integer"},
        {{"-j="}, "Zorvik::CLI::Results - invalid value for option -j,--num-threads: \"\" is not an integer"},
        {{"-j", "4 "}, "Zorvik::CLI::Results - invalid value for option -j,--num-threads: \"4 \" is not an integer"},
        {{"-j", " "}, "Zorvik::CLI::Results - invalid value for option -j,--num-threads: \" \" is not an integer"},
        {{"--count", " -1"}, "Zorvik::CLI::Results - invalid value for option --count: \" -1\" is not an unsigned integer"},
        {{"-j", "99999999999999999999"}, "Zorvik::CLI::Results - invalid value for option -j,--num-threads: \"99999999999999999999\" is out of range"},
        {{"--count", "-1"}, "Zorvik::CLI::Results - invalid value for option --count: \"-1\" is not an unsigned integer"},
        {{"--count", "18446744073709551616"}, "Zorvik::CLI::Results - invalid value for option --count: \"18446744073709551616\" is out of range"},
        {{"-r", "x"}, "Zorvik::CLI::Results - invalid value for option -r,--ratio: \"x\" is not a number"},
        {{"-r", "0.5x"}, "Zorvik::CLI::Results - invalid value for option -r,--ratio: \"0.5x\" is not a number"},
        {{"-r", "1e60"}, "Zorvik::CLI::Results - invalid value for option -r,--ratio: \"1e60\" is not a finite number"},
        {{"-r", "nan"}, "Zorvik::CLI::Results - invalid value for option -r,--ratio: \"nan\" is not a finite number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, ParseError(c.first)) << json(c.first).dump();
}

// The stored default for log_level is "WARN" while LogLevel() still reports INFO. The tracked
// level is separate from the stored value, and only "DEBUG" in capitals is accepted.
TEST(CLI_Parser, log_level_is_tracked_case_sensitively)
{
    EXPECT_EQ(Zorvik::Logging::LogLevel::INFO, ParseSample({}).LogLevel());
    EXPECT_EQ(json("WARN"), ParseSample({})["log_level"]);
    EXPECT_EQ(Zorvik::Logging::LogLevel::DEBUG, ParseSample({"--log-level", "DEBUG"}).LogLevel());
    EXPECT_THROW(ParseSample({"--log-level", "debug"}), std::invalid_argument);
}

TEST(CLI_Parser, program_name_only_and_empty_list)
{
    // One parser is used for several parses. Each parse starts again from the interface defaults,
    // so the earlier -j 3 does not leak into the parse that follows it.
    Parser parser{tests::SampleInterface()};
    const Results results = parser.Parse(std::vector<std::string>{"frob"});
    EXPECT_EQ("frob", results.InputCommandLine());
    EXPECT_TRUE(results.PositionalArguments().empty());
    EXPECT_EQ(json(0.5), results["ratio"]);
    try {
        parser.Parse(std::vector<std::string>{});
        FAIL() << "an empty list must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("CLI::Parser - received an empty argument list (should have at least the program name)",
                     e.what());
    }
    // A parser survives its interface and starts each parse from the defaults.
    const Results again = parser.Parse(std::vector<std::string>{"frob", "-j", "3"});
    EXPECT_EQ(json(3), again["numthreads"]);
    EXPECT_EQ(json(0), parser.Parse(std::vector<std::string>{"frob"})["numthreads"]);

    // The argc/argv overload takes char*, so the arguments are kept in writable arrays instead of
    // string literals.
    char arg0[] = "frob";
    char arg1[] = "x";
    char* argv[] = {arg0, arg1};
    EXPECT_EQ(std::vector<std::string>{"x"}, parser.Parse(2, argv).PositionalArguments());
}
