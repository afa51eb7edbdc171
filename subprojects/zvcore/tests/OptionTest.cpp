/*
 * Tests Option. Construction must refuse bad IDs and names with exact messages. Each Option holds
 * a JSON record whose fields follow fixed defaults. Copies must not share that record, the
 * built-in options must match fixed records, and OptionSpec::ToOption must apply the same checks
 * while dropping the display name.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Option.h"

using Zorvik::CLI::Option;
using Zorvik::CLI::OptionSpec;
using nlohmann::json;

namespace {

// Returns the runtime_error message thrown while constructing an Option, or an empty string when
// construction succeeds. Exceptions of other types propagate and fail the test.
std::string ConstructionError(const std::string& id, const std::vector<std::string>& names)
{
    try {
        Option{id, names, "d"};
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(CLI_Option, refuses_bad_ids_and_names_with_exact_messages)
{
    struct Case
    {
        std::string id;
        std::vector<std::string> names;
        std::string message;
    };
    // The ID is checked before the names. "-=a" reports the leading '-', not the '=', so the
    // checks on how a name starts run before the check for '='. A '-' or '/' inside a name, or a
    // space, is accepted.
    const std::vector<Case> cases{
        {"", {}, "CLI::Option: options must have at non-empty ID"},
        {"x", {}, "CLI::Option: options must have at least one name"},
        {"x", {"ok", ""}, "CLI::Option: options cannot be empty"},
        {"x", {"-h"}, "CLI::Option: options cannot start with '-'"},
        {"x", {"/h"}, "CLI::Option: options cannot start with '/'"},
        {"x", {"a=b"}, "CLI::Option: options cannot contain an '='"},
        {"x", {"-=a"}, "CLI::Option: options cannot start with '-'"},
        {"x", {"h", "help", "a-b", "a/b", "with space"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, ConstructionError(c.id, c.names)) << c.id << " " << c.names.size();
}

TEST(CLI_Option, stores_the_record_with_the_defaults_rules)
{
    // With no default given, an option counts as a switch: its default is stored as false, its
    // choices as null and hidden as false.
    const Option sw{"s", std::string{"s"}, "switch"};
    EXPECT_EQ(json(false), sw.Json().at("defaultValue"));
    EXPECT_TRUE(sw.Json().at("choices").is_null());
    EXPECT_FALSE(sw.Json().at("hidden").get<bool>());

    // The default's JSON type is kept, so an integer default stays an integer and a string default
    // stays a string.
    const Option integer{"i", std::string{"i"}, "int", json(0)};
    EXPECT_TRUE(integer.Json().at("defaultValue").is_number_integer());
    const Option text{"t", std::string{"t"}, "text", json("")};
    EXPECT_TRUE(text.Json().at("defaultValue").is_string());

    struct ChoicesCase
    {
        json given;
        json stored;
    };
    // Choices are stored only when given as a non-empty array. An empty array, null and a lone
    // string all end up as null.
    for (const auto& c : std::vector<ChoicesCase>{{json::array(), json()},
                                                   {json(), json()},
                                                   {json("a"), json()},
                                                   {json::array({"a"}), json::array({"a"})}}) {
        const Option o{"c", std::string{"c"}, "", json("a"), c.given};
        EXPECT_EQ(c.stored, o.Json().at("choices")) << c.given.dump();
    }
    // For these flag values hidden follows the lowest bit, so 1 and 3 hide the option while 0 and
    // 2 do not.
    for (const auto& flags : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}, {3, true}}) {
        const Option o{"f", std::string{"f"}, "", json(), json(), flags.first};
        EXPECT_EQ(flags.second, o.Json().at("hidden").get<bool>()) << flags.first;
    }
    // Names keep the order they were given in and are not sorted.
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), (Option{"x", std::vector<std::string>{"b", "a"}, ""}.Names()));
}

TEST(CLI_Option, copies_are_deep)
{
    const Option original{"x", std::string{"x"}, "d", json(3)};
    // The copy compares equal but holds its own record at a different address.
    const Option copy = original;
    EXPECT_EQ(original.Json(), copy.Json());
    EXPECT_NE(&original.Json(), &copy.Json());

    Option assigned{"y", std::string{"y"}, "e"};
    const json* before = &assigned.Json();
    // Assignment replaces the contents of the target's existing record and keeps its address.
    assigned = original;
    EXPECT_EQ(before, &assigned.Json());
    EXPECT_EQ(original.Json(), assigned.Json());
}

TEST(CLI_Option, builtins_match_their_table)
{
    // Each built-in is compared field by field against a complete record, so any change to a name,
    // text or default shows up here.
    const auto& help = Zorvik::CLI::DefaultHelpOption().Json();
    EXPECT_EQ(json::parse(R"({"id":"help","names":["h","help"],"description":"Output this help.",
        "defaultValue":false,"choices":null,"hidden":false})"), help);
    const auto& level = Zorvik::CLI::DefaultLogLevelOption().Json();
    EXPECT_EQ(json::parse(R"({"id":"log_level","names":["log-level","logLevel"],"description":"Set log level.",
        "defaultValue":"INFO","choices":null,"hidden":false})"), level);
    const auto& verbose = Zorvik::CLI::DefaultVerboseOption().Json();
    EXPECT_EQ(json::parse(R"({"id":"verbose","names":["v","verbose"],"description":"Use verbose output.",
        "defaultValue":false,"choices":null,"hidden":false})"), verbose);
    const auto& version = Zorvik::CLI::DefaultVersionOption().Json();
    EXPECT_EQ(json::parse(R"({"id":"version","names":["version"],"description":"Output version info.",
        "defaultValue":false,"choices":null,"hidden":false})"), version);
}

TEST(CLI_OptionSpec, to_option_applies_checks_and_drops_display_name)
{
    // The display name "Number of Threads" must appear nowhere in the converted Option's record.
    const OptionSpec good{"numthreads", {"j", "num-threads"}, "Number of Threads", "Threads.", json(0), json(), 0};
    const Option option = good.ToOption();
    EXPECT_EQ("numthreads", option.Id());
    EXPECT_EQ(std::string::npos, option.Json().dump().find("Number of Threads"));

    const OptionSpec bad{"x", {"-x"}, "X", "", json(0), json(), 0};  // the record itself checks nothing
    EXPECT_THROW(bad.ToOption(), std::runtime_error);
}
