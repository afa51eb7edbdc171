/*
 * Tests both directions of the tool contract: JsonPrinter turns an Interface that has a contract
 * into a JSON document, and ResolvedToolContract reads a resolved contract back into Results.
 * Small helpers capture printed text at a given indent, parse text against an interface, and turn
 * any thrown exception into its message. Another helper wraps extra members into the smallest
 * resolved contract, with log level ERROR and three processors. Most tests are tables of inputs
 * and expected messages, checked in a loop.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "TestInterfaces.h"
#include "cli/ResolvedToolContract.h"
#include "cli/ToolContractJsonPrinter.h"

using namespace Zorvik::CLI;
using nlohmann::json;

namespace {

// An indent of -1 gives compact one-line text, as the layout test shows.
std::string Printed(const Interface& i, int indent = 4)
{
    std::ostringstream out;
    ToolContract::JsonPrinter::Print(i, out, indent);
    return out.str();
}

Results ParseRtc(const Interface& i, const std::string& text)
{
    std::istringstream in{text};
    return ResolvedToolContract{i}.Parse(in);
}

// Catches std::exception, so errors thrown by the JSON library are reported too. An empty string
// means the parse succeeded, and the tables use that as the expected result for accepted input.
std::string RtcError(const Interface& i, const std::string& text)
{
    try {
        ParseRtc(i, text);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// With empty members no comma is added, giving {"resolved_tool_contract": {"log_level": "ERROR",
// "nproc": 3}}.
std::string Rtc(const std::string& members)
{
    return R"({"resolved_tool_contract": {"log_level": "ERROR", "nproc": 3)" +
           (members.empty() ? "" : ", " + members) + "}}";
}

}  // namespace

TEST(CLI_ToolContract, document_of_the_sample_interface)
{
    // Parsing the printed text compares structure only; the next test checks the layout.
    const json document = json::parse(Printed(tests::SampleInterface()));
    EXPECT_EQ(json::parse(R"({"env": {}, "exe": "frob --resolved-tool-contract", "serialization": "json"})"),
              document.at("driver"));
    EXPECT_EQ("2.0.0", document.at("schema_version"));
    EXPECT_EQ("frob.tasks.frob", document.at("tool_contract_id"));
    EXPECT_EQ("1.2.3", document.at("version"));
    const json& task = document.at("tool_contract");
    EXPECT_EQ("Created by v0.4.2", task.at("_comment"));
    EXPECT_EQ("$max_nproc", task.at("nproc"));
    EXPECT_EQ("zvflow.task_types.standard", task.at("task_type"));
    EXPECT_EQ(json::parse(R"([{"description": "An input", "file_type_id": "Zorvik.DataSet.SubreadSet",
        "id": "in", "title": "Input"}])"), task.at("input_types"));
    EXPECT_EQ(json::parse(R"([{"default_name": "out", "description": "An output",
        "file_type_id": "Zorvik.FileTypes.bam", "id": "out", "title": "Output"}])"), task.at("output_types"));

    // Schema options in order of option id, typed by their defaults.
    const json& schema = task.at("schema_options");
    // There are six entries, not seven, because level belongs to the tool but not to the task.
    ASSERT_EQ(6u, schema.size());
    // Each id joins the tool name, task_options and the option id. The types show that any integer
    // default, signed or unsigned, gives integer, and that a string with choices gives
    // choice_string.
    const std::vector<std::pair<std::string, std::string>> idsAndTypes{
        {"frob.task_options.count", "integer"},     {"frob.task_options.log_file", "string"},
        {"frob.task_options.mode", "choice_string"}, {"frob.task_options.numthreads", "integer"},
        {"frob.task_options.ratio", "float"},       {"frob.task_options.secret", "boolean"}};
    for (size_t k = 0; k < idsAndTypes.size(); ++k) {
        EXPECT_EQ(idsAndTypes[k].first, schema[k].at("id"));
        EXPECT_EQ(idsAndTypes[k].second, schema[k].at("optionTypeId"));
    }
    EXPECT_EQ(json::parse(R"({"choices": ["fast", "slow"], "default": "fast", "description": "Mode.",
        "id": "frob.task_options.mode", "name": "Frob Mode", "optionTypeId": "choice_string"})"), schema[2]);
    // count has no choice list, so its entry has no choices key at all.
    EXPECT_FALSE(schema[0].contains("choices"));
}

TEST(CLI_ToolContract, layout_is_pretty_sorted_and_has_no_final_newline)
{
    const std::string text = Printed(tests::SampleInterface());
    // Four-space indent and sorted keys, so driver comes first and env comes first inside it.
    EXPECT_EQ(0u, text.find("{\n    \"driver\": {\n        \"env\": {},\n"));
    EXPECT_EQ('}', text.back());
    EXPECT_EQ(std::string::npos, text.find("\n}\n"));
    // Keys sort bytewise, so the underscore of _comment sorts before any lowercase letter.
    EXPECT_LT(text.find("\"_comment\""), text.find("\"description\""));
    EXPECT_LT(text.find("\"input_types\""), text.find("\"is_distributed\""));
    EXPECT_LT(text.find("\"default\""), text.find("\"description\": \"Mode.\""));
    EXPECT_NE(std::string::npos, text.find("\"default\": 0.5"));
    // The same document in compact form, with no newline anywhere.
    const std::string compact = Printed(tests::SampleInterface(), -1);
    EXPECT_EQ(0u, compact.find(R"({"driver":{"env":{},"exe":"frob --resolved-tool-contract","serialization":"json"},)"));
    EXPECT_EQ(std::string::npos, compact.find('\n'));
}

TEST(CLI_ToolContract, fallbacks_and_special_values)
{
    Interface i{"tool", "d", "v"};
    // These are edge cases of typing. 2.0 stays a float and prints as 2.0. Integer choices give
    // choice_integer. A boolean with choices stays boolean but keeps its choices key. An empty
    // choice array counts as no choices.
    i.AddOptions({Option{"n", std::string{"n"}, "N.", json(2.0)},
                  Option{"c", std::string{"c"}, "C.", json(1), json::array({1, 2})},
                  Option{"b", std::string{"b"}, "B.", json(false), json::array({true})},
                  Option{"e", std::string{"e"}, "E.", json(1), json::array()}});
    ToolContract::Task task{"t"};
    task.NumProcessors = 8;
    task.Type = ToolContract::TaskType::Gathered;
    // Duplicates are kept, in the given order.
    task.ResourceTypes = {ToolContract::ResourceType::TmpDir, ToolContract::ResourceType::TmpDir,
                          ToolContract::ResourceType::OutputDir};
    task.Options = {{"n", "N"}, {"c", "C"}, {"b", "B"}, {"e", "E"}};
    // The alternative name replaces the tool name in option ids, giving alt.task_options.b.
    i.SetAlternativeName("alt");
    // A default Driver builds exe from the tool name plus --resolved-tool-contract.
    i.EnableToolContract({task, ToolContract::Driver{}});
    const std::string text = Printed(i);
    const json document = json::parse(text);
    EXPECT_EQ("tool --resolved-tool-contract", document["driver"]["exe"]);
    // An explicit processor count is printed as a number instead of $max_nproc.
    EXPECT_EQ(8, document["tool_contract"]["nproc"]);
    EXPECT_EQ("zvflow.task_types.gathered", document["tool_contract"]["task_type"]);
    EXPECT_EQ(json::parse(R"(["$tmpdir", "$tmpdir", "$outputdir"])"), document["tool_contract"]["resource_types"]);
    const json& schema = document["tool_contract"]["schema_options"];
    // Entries sort by option id (b, c, e, n), so index 0 is b and index 2 is e.
    EXPECT_EQ("alt.task_options.b", schema[0]["id"]);
    EXPECT_EQ("boolean", schema[0]["optionTypeId"]);
    EXPECT_TRUE(schema[0].contains("choices"));
    EXPECT_EQ("choice_integer", schema[1]["optionTypeId"]);
    EXPECT_EQ("integer", schema[2]["optionTypeId"]);
    EXPECT_FALSE(schema[2].contains("choices"));
    EXPECT_NE(std::string::npos, text.find("\"default\": 2.0"));
}

TEST(CLI_ToolContract, failures_leave_the_stream_untouched)
{
    // An interface without a contract cannot be printed.
    Interface noTc{"x"};
    std::ostringstream out;
    EXPECT_THROW(ToolContract::JsonPrinter::Print(noTc, out, 4), std::runtime_error);

    Interface missing{"x"};
    ToolContract::Task task{"t"};
    // The task names an option that the interface does not have.
    task.Options["ghost"] = "Ghost";
    missing.EnableToolContract({task, ToolContract::Driver{}});
    try {
        ToolContract::JsonPrinter::Print(missing, out, 4);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Zorvik::CLI - could not find option with id: ghost", e.what());
    }

    Interface badType{"x"};
    // An array default has no contract type.
    badType.AddOption(Option{"arr", std::string{"arr"}, "", json::array({1})});
    ToolContract::Task arrTask{"t"};
    arrTask.Options["arr"] = "Arr";
    badType.EnableToolContract({arrTask, ToolContract::Driver{}});
    try {
        ToolContract::JsonPrinter::Print(badType, out, 4);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Zorvik::CLI::ToolContract::JsonPrinter - unknown type for option: arr", e.what());
    }

    Interface badTask{"x"};
    ToolContract::Task weird{"t"};
    // A task type value that the printer has no name for.
    weird.Type = static_cast<ToolContract::TaskType>(7);
    badTask.EnableToolContract({weird, ToolContract::Driver{}});
    EXPECT_THROW(ToolContract::JsonPrinter::Print(badTask, out, 4), std::runtime_error);
    // The stream is still empty after all four throws: a failing print writes nothing.
    EXPECT_EQ("", out.str());
}

TEST(CLI_ResolvedToolContract, smallest_contract_gives_defaults)
{
    // With no options or files, the log level and nproc come from the contract and every option
    // keeps its interface default.
    const Results results = ParseRtc(tests::SampleInterface(), Rtc(""));
    EXPECT_TRUE(results.IsFromRTC());
    EXPECT_EQ(Zorvik::Logging::LogLevel::ERROR, results.LogLevel());
    EXPECT_EQ(3, results.NumProcessors());
    EXPECT_TRUE(results.PositionalArguments().empty());
    EXPECT_EQ(json(0), results["numthreads"]);
}

TEST(CLI_ResolvedToolContract, printed_contract_round_trips_into_results)
{
    // Build a resolved contract from the printed one, the way an engine does.
    const Interface iface = tests::SampleInterface();
    const json contract = json::parse(Printed(iface));
    json options = json::object();
    // Each schema entry is matched by the end of its id; the entries not matched get back their
    // printed default.
    for (const auto& schema : contract["tool_contract"]["schema_options"]) {
        const std::string id = schema["id"];
        if (id.find(".mode") != std::string::npos) options[id] = "slow";
        else if (id.find(".numthreads") != std::string::npos) options[id] = 6;
        else if (id.find(".ratio") != std::string::npos) options[id] = 0.75;
        else if (id.find(".count") != std::string::npos) options[id] = 2.0;  // integral float
        else options[id] = schema["default"];
    }
    // Positional arguments come out as the inputs followed by the outputs.
    const json rtc{{"resolved_tool_contract",
                    {{"options", options},
                     {"log_level", "DEBUG"},
                     {"nproc", 4},
                     {"input_files", {"a.bam", "b.xml"}},
                     {"output_files", {"c.bam"}}}}};
    const Results results = ParseRtc(iface, rtc.dump());
    EXPECT_EQ(json("slow"), results["mode"]);
    EXPECT_EQ(json(6), results["numthreads"]);
    EXPECT_EQ(json(0.75), results["ratio"]);
    // The integral float 2.0 given for the unsigned count is stored as an unsigned integer.
    EXPECT_EQ(json(uint64_t{2}), results["count"]);
    EXPECT_TRUE(results["count"].is_number_unsigned());
    EXPECT_EQ(Zorvik::Logging::LogLevel::DEBUG, results.LogLevel());
    EXPECT_EQ(4, results.NumProcessors());
    EXPECT_EQ((std::vector<std::string>{"a.bam", "b.xml", "c.bam"}), results.PositionalArguments());
}

TEST(CLI_ResolvedToolContract, option_keys_and_values_are_checked)
{
    const Interface iface = tests::SampleInterface();
    struct Case
    {
        std::string options;
        std::string error;
    };
    // An empty message means the case is accepted. Ids whose middle part is not task_options, and
    // an empty options array, pass without error.
    const std::vector<Case> cases{
        {R"("options": {"a.b.mode": "slow"})", ""},
        {R"("options": {"a..mode": "slow"})", ""},
        {R"("options": {"a.b.mode.": "slow"})", ""},
        {R"("options": [])", ""},
        {R"("options": {"a.b": 1})", "Zorvik::CLI - unexpected option ID format: a.b"},
        {R"("options": {"a.b.c.d": 1})", "Zorvik::CLI - unexpected option ID format: a.b.c.d"},
        {R"("options": {"": 1})", "Zorvik::CLI - unexpected option ID format: "},
        {R"("options": {")" + std::string(100000, 'k') + R"(": 1})",
         "Zorvik::CLI - unexpected option ID format: " + std::string(200, 'k') + "..."},
        // An option of the tool outside its contract, and one the tool does
        // not have at all (of a newer version, say), are taken.
        {R"("options": {"x.task_options.level": 2})", ""},
        {R"("options": {"x.task_options.nosuch": 2})", ""},
        {R"("options": {"x.task_options.nosuch": {"any": ["shape"]}})", ""},
        // Every option the tool has takes values of its own type only.
        {R"("options": {"x.task_options.level": 5})",
         "Zorvik::CLI::Results - encountered unsupported value: 5 for level\n  Valid choices are: [1,2,3]"},
        {R"("options": {"x.task_options.level": "2"})",
         "Zorvik::CLI::ResolvedToolContract - value \"2\" for option level is not an integer"},
        {R"("options": {"x.task_options.numthreads": "4"})",
         "Zorvik::CLI::ResolvedToolContract - value \"4\" for option numthreads is not an integer"},
        {R"("options": {"x.task_options.numthreads": 2.5})",
         "Zorvik::CLI::ResolvedToolContract - value 2.5 for option numthreads is not an integer"},
        {R"("options": {"x.task_options.count": -1})",
         "Zorvik::CLI::ResolvedToolContract - value -1 for option count is not an unsigned integer"},
        {R"("options": {"x.task_options.secret": 1})",
         "Zorvik::CLI::ResolvedToolContract - value 1 for option secret is not a boolean"},
        {R"("options": {"x.task_options.ratio": true})",
         "Zorvik::CLI::ResolvedToolContract - value true for option ratio is not a number"},
        {R"("options": {"x.task_options.log_file": 3})",
         "Zorvik::CLI::ResolvedToolContract - value 3 for option log_file is not a string"},
        {R"("options": {"x.task_options.mode": "medium"})",
         "Zorvik::CLI::Results - encountered unsupported value: \"medium\" for mode\n  Valid choices are: [\"fast\",\"slow\"]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, RtcError(iface, Rtc(c.options))) << c.options;

    // A non-empty options array throws the library's invalid_iterator, while an empty one was
    // accepted above.
    EXPECT_THROW(ParseRtc(iface, Rtc(R"("options": [1])")), json::invalid_iterator);
    // Ids the tool lacks keep their values as given, and UnknownOptionIds lists them sorted. The
    // id whose middle part is z is not listed.
    const Results foreign = ParseRtc(iface, Rtc(R"("options": {"x.task_options.zeta": 7,
        "x.task_options.level": 3, "y.task_options.alpha": {"b": [1]}, "y.z.nothing": null})"));
    EXPECT_EQ(json(7), foreign["zeta"]);
    EXPECT_EQ(json::parse(R"({"b": [1]})"), foreign["alpha"]);
    EXPECT_EQ(json(3), foreign["level"]);
    EXPECT_EQ((std::vector<std::string>{"alpha", "zeta"}), foreign.UnknownOptionIds());
    EXPECT_TRUE(ParseRtc(iface, Rtc("")).UnknownOptionIds().empty());
    // Both ids end in numthreads; the value under the y key, which comes later, is the one kept.
    EXPECT_EQ(json(2), ParseRtc(iface, R"({"resolved_tool_contract": {"log_level": "INFO", "nproc": 1,
        "options": {"x.task_options.numthreads": 1, "y.task_options.numthreads": 2}}})")["numthreads"]);
}

TEST(CLI_ResolvedToolContract, library_errors_pass_through)
{
    const Interface iface = tests::SampleInterface();
    // Errors from the JSON library, and invalid_argument for the lower-case log level below, pass
    // through unchanged.
    EXPECT_THROW(ParseRtc(iface, "{"), json::parse_error);
    EXPECT_THROW(ParseRtc(iface, Rtc("") + " x"), json::parse_error);
    EXPECT_THROW(ParseRtc(iface, "[1]"), json::type_error);
    EXPECT_THROW(ParseRtc(iface, "{}"), json::type_error);  // log_level reads as null
    EXPECT_THROW(ParseRtc(iface, R"({"resolved_tool_contract": {"log_level": "INFO"}})"), json::type_error);
    EXPECT_THROW(ParseRtc(iface, R"({"resolved_tool_contract": {"log_level": "info", "nproc": 1}})"),
                 std::invalid_argument);
    EXPECT_THROW(ParseRtc(iface, R"({"resolved_tool_contract": {"log_level": "INFO", "nproc": "1"}})"),
                 json::type_error);
    EXPECT_THROW(ParseRtc(iface, Rtc(R"("input_files": "a.bam")")), json::type_error);
    EXPECT_THROW(ParseRtc(iface, Rtc(R"("input_files": [1])")), json::type_error);
    // An object given for input_files is accepted without error.
    EXPECT_NO_THROW(ParseRtc(iface, Rtc(R"("input_files": {})")));
    // An interface without a contract cannot read one.
    EXPECT_THROW(ParseRtc(Interface{"plain"}, Rtc("")), std::runtime_error);

    struct NprocCase
    {
        std::string value;
        uint16_t expected;
    };
    // nproc accepts a whole float, true as 1, and the full range from 0 to 65535.
    for (const auto& c : std::vector<NprocCase>{{"3.0", 3}, {"true", 1}, {"0", 0}, {"65535", 65535}}) {
        const auto results = ParseRtc(iface, R"({"resolved_tool_contract": {"log_level": "INFO", "nproc": )" + c.value + "}}");
        EXPECT_EQ(c.expected, results.NumProcessors()) << c.value;
    }
}

TEST(CLI_ResolvedToolContract, nproc_must_be_a_whole_number_that_fits)
{
    // Converting these had no defined result (1e30) or wrapped (-1 to 65535).
    const Interface iface = tests::SampleInterface();
    // The expected message quotes the value the way json dump prints it, which may be spelt
    // differently from the input.
    for (const std::string value : {"1e30", "-1.5", "70000.5", "3.7", "-1", "65536", "1e300"}) {
        EXPECT_EQ("Zorvik::CLI::ResolvedToolContract - value " + json::parse(value).dump() +
                      " for nproc is not a whole number from 0 to 65535",
                  RtcError(iface, R"({"resolved_tool_contract": {"log_level": "INFO", "nproc": )" +
                                      value + "}}"))
            << value;
    }
}

TEST(CLI_ResolvedToolContract, mapped_files_become_option_values)
{
    Interface iface{"m"};
    iface.AddOption(Option{"second", std::string{"second"}, "", json("")});
    ToolContract::Task task{"t"};
    // The second input file, at index 1, goes to the option second instead of the positional list,
    // so only a and c remain.
    task.InputFileOptionIds[1] = "second";
    iface.EnableToolContract({task, ToolContract::Driver{}});
    const Results results = ParseRtc(iface, Rtc(R"("input_files": ["a", "b", "c"])"));
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), results.PositionalArguments());
    EXPECT_EQ(json("b"), results["second"]);
}

// Copying or printing a value nested many thousand levels deep would run out
// of stack: such a contract is refused as a whole, whatever key holds it.
TEST(CLI_ResolvedToolContract, a_contract_nested_too_deep_is_refused)
{
    const Interface iface = tests::SampleInterface();
    // Builds depth opening tokens followed by depth closing ones; for example, depth 2 with [ and
    // ] gives [[]].
    const auto nested = [](size_t depth, const std::string& open, const std::string& close) {
        std::string text;
        for (size_t i = 0; i < depth; ++i)
            text += open;
        for (size_t i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    const std::string tooDeep =
        "Zorvik::CLI::ResolvedToolContract - JSON text nested deeper than 64 levels";
    struct Case
    {
        std::string label;
        std::string contract;
        std::string error;
    };
    // The contract itself takes three levels (the outer object, resolved_tool_contract and
    // options), so 61 nested arrays reach 64 and 62 go past it. The last case shows that the whole
    // text is checked, including members the reader never looks at.
    const std::vector<Case> cases{
        {"an unknown key's value 20 levels deep",
         Rtc(R"("options": {"x.task_options.zz": )" + nested(20, "[", "]") + "}"), ""},
        {"an unknown key's value at the limit (61 levels in the contract's 3)",
         Rtc(R"("options": {"x.task_options.zz": )" + nested(61, "[", "]") + "}"), ""},
        {"an unknown key's value one level deeper",
         Rtc(R"("options": {"x.task_options.zz": )" + nested(62, "[", "]") + "}"), tooDeep},
        {"an unknown key's arrays 100,000 levels deep",
         Rtc(R"("options": {"x.task_options.zz": )" + nested(100000, "[", "]") + "}"), tooDeep},
        {"an unknown key's objects 100,000 levels deep",
         Rtc(R"("options": {"x.task_options.zz": )" + nested(100000, R"({"a":)", "}") + "}"),
         tooDeep},
        {"a known option's value 100,000 levels deep",
         Rtc(R"("options": {"x.task_options.secret": )" + nested(100000, "[", "]") + "}"), tooDeep},
        {"a member the reader ignores",
         Rtc(R"("ignored": )" + nested(100000, "[", "]")), tooDeep},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, RtcError(iface, c.contract)) << c.label;
}

// The nesting check reads ahead of the JSON reader. A reader that fails
// before the place where the text was cut met a fault of its own, which
// its own message names, however deep the text nests after it.
TEST(CLI_ResolvedToolContract, a_syntax_error_before_a_deep_nesting_is_reported_as_such)
{
    const Interface iface = tests::SampleInterface();
    // 100 levels is well past the 64 limit, so the nesting message would appear if the syntax
    // error were not found first.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    struct Case
    {
        std::string label;
        std::string contract;
        std::string error;  // a piece of the reader's message
    };
    // Each text is broken before its deep part, so the reader's own parse error is expected and
    // the nesting message is not.
    const std::vector<Case> cases{
        {"a misspelt literal", Rtc(R"("zz": tru, "b": )" + deep), "invalid literal"},
        {"a missing quote turns string text into brackets",
         Rtc(R"x("options": {"x.task_options.zz: ")x" + deep + "\"}"), "expected ':'"},
        {"a misspelt literal after 200,000 flat bytes",
         Rtc(std::string(200000, ' ') + R"("zz": nul)" + deep), "invalid literal"},
    };
    for (const auto& c : cases) {
        const std::string error = RtcError(iface, c.contract);
        // 101 is the id the JSON library gives its parse errors.
        EXPECT_NE(std::string::npos, error.find("[json.exception.parse_error.101]")) << c.label << ": " << error;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.label << ": " << error;
        EXPECT_EQ(std::string::npos, error.find("nested deeper")) << c.label;
    }
}

// A message that quotes a wrong value shows its first 200 bytes, never a
// part of a character.
TEST(CLI_ResolvedToolContract, a_wrong_value_is_quoted_up_to_a_bounded_length)
{
    const Interface iface = tests::SampleInterface();
    const std::string prefix = "Zorvik::CLI::ResolvedToolContract - value ";
    const std::string suffix = " for option secret is not a boolean";
    struct Case
    {
        std::string value;
        std::string quoted;
    };
    // 60 levels plus the contract's three stays within 64, so this 120-byte value is quoted in
    // full instead of refused.
    const std::string deep = std::string(60, '[') + std::string(60, ']');
    // "[1" plus 149 ",1" plus "]" makes 301 bytes, which is cut to 200 and followed by "...".
    std::string ones = "[1";
    for (int i = 1; i < 150; ++i)
        ones += ",1";
    ones += "]";
    // A quote, 198 bytes and a quote make exactly 200 bytes, so nothing is cut. With 100,000
    // bytes, the quote and 199 bytes fill the 200. With é, the quote and 198 bytes take 199, and
    // the two-byte character would end past byte 200, so it is dropped.
    const std::vector<Case> cases{
        {deep, deep},
        {"\"" + std::string(198, 'x') + "\"", "\"" + std::string(198, 'x') + "\""},
        {"\"" + std::string(100000, 'x') + "\"", "\"" + std::string(199, 'x') + "..."},
        // The two bytes of one character would straddle the cut: both are left out.
        {"\"" + std::string(198, 'x') + "\xC3\xA9\"", "\"" + std::string(198, 'x') + "..."},
        {ones, ones.substr(0, 200) + "..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prefix + c.quoted + suffix,
                  RtcError(iface, Rtc(R"("options": {"x.task_options.secret": )" + c.value + "}")))
            << c.value.substr(0, 20);
    }
}
