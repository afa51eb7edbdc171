/*
 * Tests Results without a parser. It covers the defaults from the sample interface, the log level
 * tracked apart from the stored value, conversion of strings per option type, checks against
 * choices that run after storing, switches, unknown IDs, and a processor count that is only
 * available once the results are marked as coming from a resolved contract. The last test checks
 * that copies are independent and that moves carry the data along.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "TestInterfaces.h"
#include "cli/Results.h"

using namespace Zorvik::CLI;
using Zorvik::Logging::LogLevel;
using nlohmann::json;

TEST(CLI_Results, defaults_and_tracked_level)
{
    // The arguments are joined with single spaces and no quoting, so "a b" gives "frob a b c".
    // Without arguments the line is empty.
    Results results{tests::SampleInterface(), {"frob", "a b", "c"}};
    EXPECT_EQ(json("WARN"), results["log_level"]);
    EXPECT_EQ(LogLevel::INFO, results.LogLevel());
    EXPECT_EQ("frob a b c", results.InputCommandLine());
    EXPECT_EQ("", Results{tests::SampleInterface()}.InputCommandLine());

    // "WARNING" is accepted and tracked as WARN.
    results.RegisterOptionValueString("log_level", "WARNING");
    EXPECT_EQ(LogLevel::WARN, results.LogLevel());
    EXPECT_THROW(results.RegisterOptionValueString("log_level", "debug"), std::invalid_argument);
    // The invalid level is stored before it is checked, so the failed call still leaves "debug" in
    // the results.
    EXPECT_EQ(json("debug"), results["log_level"]);  // stored before the failure
}

TEST(CLI_Results, conversions_kept_from_the_grammar)
{
    Results results{tests::SampleInterface()};
    struct Case
    {
        std::string id;
        std::string text;
        json expected;
    };
    // A leading '+' is accepted. Ratio values pass through float precision, so 0.1 is compared
    // with static_cast<double>(0.1f). A boolean becomes true only for exact "true", while "True"
    // and "1" become false without an error.
    const std::vector<Case> cases{
        {"numthreads", "12", json(12)},
        {"numthreads", "+12", json(12)},
        {"numthreads", "-3", json(-3)},
        {"numthreads", "9223372036854775807", json(INT64_MAX)},
        {"count", "0", json(uint64_t{0})},
        {"ratio", "0.1", json(static_cast<double>(0.1f))},
        {"secret", "true", json(true)},
        {"secret", "True", json(false)},
        {"secret", "1", json(false)},
        {"log_file", "", json("")},
    };
    for (const auto& c : cases) {
        results.RegisterOptionValueString(c.id, c.text);
        EXPECT_EQ(c.expected, results[c.id]) << c.id << "=" << c.text;
        EXPECT_EQ(c.expected.type(), results[c.id].type()) << c.id << "=" << c.text;
    }
}

TEST(CLI_Results, choices_are_tested_after_storing)
{
    Results results{tests::SampleInterface()};
    // The value breaks the choices, yet it has already been stored when the exception comes.
    try {
        results.RegisterOptionValue("mode", json("c"));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Zorvik::CLI::Results - encountered unsupported value: \"c\" for mode\n"
                     "  Valid choices are: [\"fast\",\"slow\"]",
                     e.what());
    }
    EXPECT_EQ(json("c"), results["mode"]);
    // A long value is quoted up to a bounded length; the rest of the
    // message stands as it is.
    try {
        // The dumped value is cut to its first 200 characters (the opening quote plus 199 'm') and
        // followed by "...". No closing quote appears.
        results.RegisterOptionValue("mode", json(std::string(100000, 'm')));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("Zorvik::CLI::Results - encountered unsupported value: \"" + std::string(199, 'm') +
                      "... for mode\n  Valid choices are: [\"fast\",\"slow\"]",
                  std::string{e.what()});
    }
    // 2.0 passes the choices for level while 4 does not. The unknown ID "nobody" has no choices,
    // so any value is accepted.
    EXPECT_NO_THROW(results.RegisterOptionValue("level", json(2.0)));  // numeric equality across types
    EXPECT_THROW(results.RegisterOptionValue("level", json(4)), std::runtime_error);
    EXPECT_NO_THROW(results.RegisterOptionValue("nobody", json("anything")));
}

TEST(CLI_Results, switches_unknown_ids_and_processor_count)
{
    Results results{tests::SampleInterface()};
    // On the string option log_file, RegisterSwitch leaves "" instead of setting true. On the
    // boolean secret it sets true.
    results.RegisterSwitch("log_file");
    EXPECT_EQ(json(""), results["log_file"]);
    results.RegisterSwitch("secret");
    EXPECT_EQ(json(true), results["secret"]);

    const Results& constant = results;
    // Reading an unknown ID through the const operator returns null. Registering a string for it
    // throws, because without an option there is no type to convert to.
    EXPECT_TRUE(constant["missing"].is_null());
    try {
        results.RegisterOptionValueString("missing", "1");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Zorvik::CLI::Results - unknown type for option: missing", e.what());
    }

    try {
        results.NumProcessors();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Zorvik::CLI::Results - NumProcessors() available from resolved tool contract only. "
                     "Use IsFromRTC() to check before calling this method.",
                     e.what());
    }
    // SetFromRTC returns the Results, so calls can be chained. Only after it does NumProcessors
    // stop throwing.
    results.SetFromRTC(true).SetNumProcessors(8);
    EXPECT_EQ(8, results.NumProcessors());

    // The copy gets its own positional list. Moving the copy carries that list over to the new
    // object.
    Results copy = results;
    copy.RegisterPositionalArg("p");
    EXPECT_TRUE(results.PositionalArguments().empty());
    Results moved = std::move(copy);
    EXPECT_EQ(std::vector<std::string>{"p"}, moved.PositionalArguments());
}
