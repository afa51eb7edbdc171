/*
 * Tests how a command-line Interface registers options and answers questions about them. Options
 * go into named groups that keep the order they were added in. Each option has one id and one or
 * more names, and lookups by name are exact. The error messages checked here all begin with
 * "CLI::Interface - ". Adding a duplicate name leaves the interface unchanged, enabling the tool
 * contract adds its own options, and copies stay independent of their source.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestInterfaces.h"
#include "cli/Interface.h"

using namespace Zorvik::CLI;
using nlohmann::json;

namespace {

// Collects the ids of a group's options in order, so a whole group can be compared in one
// EXPECT_EQ.
std::vector<std::string> GroupIds(const Interface& i, const std::string& group)
{
    std::vector<std::string> ids;
    for (const auto& option : i.GroupOptions(group))
        ids.push_back(option.Id());
    return ids;
}

// Runs f and returns what() of any std::exception it throws, or an empty string if it throws none.
// That lets an expected message and "no error" be checked the same way.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(CLI_Interface, empty_name_is_refused_and_empty_texts_accepted)
{
    // The lambda only has to build a temporary: the constructor itself throws on an empty name.
    EXPECT_EQ("CLI::Interface - application name must not be empty",
              ErrorOf([] { Interface{""}; }));
    EXPECT_NO_THROW((Interface{"x", "", ""}));
}

TEST(CLI_Interface, groups_keep_adding_order_and_tool_contract_options_come_last)
{
    const Interface i = tests::SampleInterface();
    EXPECT_EQ((std::vector<std::string>{"Options", "Tuning"}), i.Groups());
    // The tool-contract options emit_tc and rtc_provided come last in Options, after the built-in
    // and the sample's own options.
    EXPECT_EQ((std::vector<std::string>{"help", "log_level", "version", "verbose", "log_file",
                                        "secret", "emit_tc", "rtc_provided"}),
              GroupIds(i, "Options"));
    EXPECT_EQ((std::vector<std::string>{"numthreads", "count", "ratio", "mode", "level"}),
              GroupIds(i, "Tuning"));
    EXPECT_THROW(i.GroupOptions("Nope"), std::out_of_range);
    // emit-tool-contract is a switch, while resolved-tool-contract and log-file each take a value.
    EXPECT_FALSE(i.TakesValue("emit-tool-contract"));
    EXPECT_TRUE(i.TakesValue("resolved-tool-contract"));
    EXPECT_TRUE(i.TakesValue("log-file"));
    EXPECT_EQ("out.bam", i.PositionalArguments().at(1).syntax);  // empty syntax -> the name
}

TEST(CLI_Interface, name_lookup_is_exact)
{
    const Interface i = tests::SampleInterface();
    EXPECT_EQ("help", i.OptionFor("h"));
    // Short and long names both map to the id. A name is matched as given, so a leading -- or a
    // change of case makes it unknown.
    EXPECT_EQ("help", i.OptionFor("help"));
    EXPECT_EQ("numthreads", i.OptionFor("num-threads"));
    EXPECT_EQ("CLI::Interface - unknown option name: --help", ErrorOf([&] { i.OptionFor("--help"); }));
    EXPECT_EQ("CLI::Interface - unknown option name: x", ErrorOf([&] { i.TakesValue("x"); }));
    EXPECT_FALSE(i.HasOptionName("Help"));
}

TEST(CLI_Interface, duplicate_name_changes_nothing)
{
    Interface i{"x"};
    i.AddOption(Option{"a", std::string{"num-threads"}, ""});
    const auto message = ErrorOf([&] {
        // j is new but num-threads clashes, so the whole AddOption is undone. No second option, no
        // j name and no Other group appear. The message has no space after the colon, and the
        // check compares it exactly.
        i.AddOption(Option{"b", std::vector<std::string>{"j", "num-threads"}, ""}, "Other");
    });
    EXPECT_EQ("CLI::Interface - duplicate option name:num-threads", message);
    EXPECT_EQ(1u, i.Options().size());
    EXPECT_FALSE(i.HasOptionName("j"));
    EXPECT_EQ((std::vector<std::string>{"Options"}), i.Groups());
}

TEST(CLI_Interface, choices_by_id_answer_for_the_first_option)
{
    Interface i{"x"};
    // Two options may share an id. ChoicesFor answers with the first one's choices, and an unknown
    // id gives null instead of throwing.
    i.AddOptions({Option{"a", std::string{"a1"}, "", json("p"), json::array({"p"})},
                  Option{"a", std::string{"a2"}, "", json("q"), json::array({"q"})}});
    EXPECT_EQ(json::array({"p"}), i.ChoicesFor("a"));
    EXPECT_TRUE(i.ChoicesFor("none").is_null());
    // A group added with no options is not listed by Groups.
    i.AddGroup("Empty", {});
    EXPECT_EQ((std::vector<std::string>{"Options"}), i.Groups());
}

TEST(CLI_Interface, builtins_and_tool_contract_accessors)
{
    Interface i{"x"};
    // Each built-in accessor throws until its option has been added.
    EXPECT_EQ("CLI::Interface - help option requested, but not registered", ErrorOf([&] { i.HelpOption(); }));
    EXPECT_EQ("CLI::Interface - log level option requested, but not registered", ErrorOf([&] { i.LogLevelOption(); }));
    EXPECT_EQ("CLI::Interface - verbose option requested, but not registered", ErrorOf([&] { i.VerboseOption(); }));
    EXPECT_EQ("CLI::Interface - version option requested, but not registered", ErrorOf([&] { i.VersionOption(); }));
    EXPECT_EQ("CLI::Interface - requesting tool contract config for an interface that has not enabled this feature.",
              ErrorOf([&] { i.ToolContractConfig(); }));
    i.AddHelpOption(DefaultHelpOption());
    EXPECT_EQ(DefaultHelpOption(), i.HelpOption());

    ToolContract::Task task{"t"};
    // A Task built from an id alone has 0 processors, is distributed and is of Standard type.
    EXPECT_EQ(0, task.NumProcessors);
    EXPECT_TRUE(task.IsDistributed);
    EXPECT_EQ(ToolContract::TaskType::Standard, task.Type);
    ToolContract::Driver driver{"x --resolved-tool-contract"};
    i.EnableToolContract({task, driver});
    // EnableToolContract stored its own copy, so changing task afterwards leaves the stored TaskId
    // as "t".
    task.TaskId = "changed";
    EXPECT_EQ("t", i.ToolContractConfig().Task.TaskId);
    // A second enable fails on the emit-tool-contract name that the first one added, and the first
    // configuration stays.
    EXPECT_EQ("CLI::Interface - duplicate option name:emit-tool-contract",
              ErrorOf([&] { i.EnableToolContract({ToolContract::Task{"second"}, driver}); }));
    EXPECT_EQ("t", i.ToolContractConfig().Task.TaskId);
}

TEST(CLI_Interface, copies_are_independent)
{
    auto source = std::make_unique<Interface>(tests::SampleInterface());
    Interface copy = *source;
    // Adding to the source must not reach the copy. The copy must still work after the source is
    // destroyed, so it must not refer to the source's storage.
    source->AddOption(Option{"extra", std::string{"extra"}, ""});
    EXPECT_FALSE(copy.HasOptionName("extra"));
    source.reset();
    copy.AddOption(Option{"more", std::string{"more"}, ""});
    EXPECT_EQ("more", copy.OptionFor("more"));
    EXPECT_EQ("frob.tasks.frob", copy.ToolContractConfig().Task.TaskId);
}
