/*
 * Runs the tavrin3 executable as a child process and checks its standard output, standard error
 * and exit status. The dispatch table fixes how the first argument chooses usage, version or a
 * tool, and how a tool's own help, version and parse errors come out. Help joins a command name to
 * a help body taken from HelpTexts.h. The other tests cover every tool's help, runs on missing
 * inputs, the tool registry's entries, and answers that cannot be written to standard output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "HelpTexts.h"
#include "RunTavrin3.h"
#include "ToolRegistry.h"

using Zorvik::tests::ProcessResult;
using Zorvik::tests::RunTavrin3;

namespace {

// For example, Help("tavrin3 refine", body) gives "Usage: tavrin3 refine" followed directly by the
// body, so each body starts where the command name ends.
std::string Help(const std::string& command, const char* body) { return "Usage: " + command + body; }

// One invocation and the exact output, error text and status it must give; empty args means
// tavrin3 run with no arguments at all.
struct DriverCase
{
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

}  // namespace

TEST(Driver, dispatch_table)
{
    const std::string usage = Zorvik::tests::DriverUsage;
    const std::string refineHelp = Help("tavrin3 refine", Zorvik::tests::RefineHelpBody);
    const std::string version = "tavrin3 3.1.0 (commit v3.1.0)\n";
    // A driver switch counts only as the sole argument: "-v refine" and "--help extra" are read as
    // tool names and refused, and tool names are case-sensitive. Inside a tool, --help wins
    // wherever it stands, even as the value of --log-file. When --help and --version both appear,
    // the one that comes first wins.
    const std::vector<DriverCase> cases{
        {{}, usage, "", 0},
        {{"-h"}, usage, "", 0},
        {{"--help"}, usage, "", 0},
        {{"-v"}, version, "", 0},
        {{"--version"}, version, "", 0},
        {{"-v", "refine"}, "", "ERROR: Unknown tool -v\n", 1},
        {{"--help", "extra"}, "", "ERROR: Unknown tool --help\n", 1},
        {{"Refine"}, "", "ERROR: Unknown tool Refine\n", 1},
        {{"refine"}, refineHelp, "", 0},
        {{"refine", "a.bam", "--help"}, refineHelp, "", 0},
        {{"refine", "--help", "a.bam"}, refineHelp, "", 0},
        {{"refine", "--log-file", "--help"}, refineHelp, "", 0},
        {{"refine", "--help", "--version"}, refineHelp, "", 0},
        {{"refine", "--version"}, "tavrin3 refine 3.1.0 (commit v3.1.0)\n", "", 0},
        {{"refine", "--version", "--help"}, "tavrin3 refine 3.1.0 (commit v3.1.0)\n", "", 0},
        {{"cluster", "--version"}, "tavrin3 cluster 3.1.0 (commit v3.1.0)\n", "", 0},
        {{"polish", "--version"}, "tavrin3 polish 3.1.0 (commit v3.1.0)\n", "", 0},
        {{"summarize", "--version"}, "tavrin3 summarize 3.1.0 (commit v3.1.0)\n", "", 0},
        // Clustered switches reach the run entry, which prints the help under the tool's own name.
        {{"refine", "-hv"}, Help("tavrin_refine", Zorvik::tests::RefineHelpBody), "", 0},
        {{"refine", "--log-level", "NOLEVEL", "a", "b", "c"}, "", "ERROR: invalid log level", 1},
        {{"refine", "--nosuch"}, "", "ERROR: CLI::Interface - unknown option name: nosuch", 1},
        {{"refine", "--help=1"}, "", "ERROR: CLI::Parser - unexpected value after --help", 1},
        {{"cluster", "-j", "abc", "a", "b"}, "",
         "ERROR: Zorvik::CLI::Results - invalid value for option -j,--num-threads: \"abc\" is not an integer", 1},
        {{"polish", "-c", "60x", "a", "b", "c"}, "",
         "ERROR: Zorvik::CLI::Results - invalid value for option -c,--coverage: \"60x\" is not an integer", 1},
        {{"polish", "--rq-cutoff", "high", "a", "b", "c"}, "",
         "ERROR: Zorvik::CLI::Results - invalid value for option -r,--rq-cutoff: \"high\" is not a number", 1},
    };
    for (const auto& c : cases) {
        // The joined arguments label each case in a failure message, so a failing row of the table
        // can be told apart from the others.
        std::string joined;
        for (const auto& arg : c.args)
            joined += " " + arg;
        SCOPED_TRACE("tavrin3" + joined);
        const ProcessResult result = RunTavrin3(c.args);
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ(c.err, result.err);
        EXPECT_EQ(c.status, result.status);
    }
}

TEST(Driver, every_tool_prints_its_help)
{
    const std::vector<std::pair<std::string, const char*>> tools{
        {"refine", Zorvik::tests::RefineHelpBody},
        {"cluster", Zorvik::tests::ClusterHelpBody},
        {"polish", Zorvik::tests::PolishHelpBody},
        {"summarize", Zorvik::tests::SummarizeHelpBody}};
    // Each tool must print the same text for no arguments, for -h, and for --help after a
    // positional argument, all under the name "tavrin3 <tool>".
    for (const auto& tool : tools) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{tool.first}, std::vector<std::string>{tool.first, "-h"},
              std::vector<std::string>{tool.first, "x", "--help"}}) {
            const ProcessResult result = RunTavrin3(args);
            EXPECT_EQ(Help("tavrin3 " + tool.first, tool.second), result.out) << tool.first;
            EXPECT_EQ("", result.err);
            EXPECT_EQ(0, result.status);
        }
    }
}

TEST(Driver, no_runner_pretends_to_run_on_inputs_that_do_not_exist)
{
    // Every runner stops on the missing input: status 1, a message, and no
    // output file.
    Zorvik::tests::TempDir dir;
    // Names inside an empty temporary folder, so every input given to a runner is missing.
    const auto path = [&dir](const char* name) { return dir.File(name); };
    const std::vector<std::vector<std::string>> runs{
        {"refine", path("in.bam"), path("primers.fasta"), path("out.bam")},
        {"cluster", path("in.bam"), path("out.bam"), "-j", "2"},
        {"polish", path("in.bam"), path("subreads.bam"), path("out.bam")},
        {"summarize", path("in.bam"), path("out.csv"), "-v"}};
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        const ProcessResult result = RunTavrin3(args);
        EXPECT_EQ(1, result.status);
        // The message may go to either stream; the check only needs one of them to be non-empty.
        EXPECT_FALSE(result.err.empty() && result.out.empty());
        EXPECT_EQ(std::string::npos, result.err.find("is not available")) << result.err;
        // The same three names are checked after every run, including the index that a BAM output
        // would get.
        for (const char* output : {"out.bam", "out.csv", "out.bam.zqi"})
            EXPECT_FALSE(std::filesystem::exists(path(output))) << output;
    }
}

TEST(Driver, registry_names_match_the_interfaces_its_builders_return)
{
    const Zorvik::ToolRegistry registry = Zorvik::BuildToolRegistry();
    // The listing order is fixed, and Tools must hold exactly these four keys.
    EXPECT_EQ((std::vector<std::string>{"refine", "cluster", "polish", "summarize"}), registry.ListingOrder);
    ASSERT_EQ(4u, registry.Tools.size());
    for (const auto& key : registry.ListingOrder) {
        const Zorvik::ToolEntry& entry = registry.Tools.at(key);
        // For example, the key "polish" must give "tavrin_polish". That name must also be the one
        // the interface reports, and the version, task id and contract executable must match it as
        // well.
        EXPECT_EQ("tavrin_" + key, entry.ApplicationName);
        EXPECT_EQ(entry.ApplicationName, entry.Interface.ApplicationName());
        EXPECT_EQ("3.1.0 (commit v3.1.0)", entry.Interface.ApplicationVersion());
        EXPECT_EQ("tavrin3.tasks." + key, entry.Interface.ToolContractConfig().Task.TaskId);
        EXPECT_EQ("tavrin3 " + key + " --resolved-tool-contract", entry.Interface.ToolContractConfig().Driver.Exe);
        EXPECT_TRUE(static_cast<bool>(entry.Runner));
    }
}

// A workflow engine that stores the tool contract on a full disk must not
// get an empty file and status 0: every answer printed to standard output
// is checked once written.
TEST(Driver, an_answer_that_cannot_be_written_to_standard_output_fails)
{
    // The empty command is the bare driver, which prints its usage text.
    const std::vector<std::string> commands{
        "",
        "--help",
        "--version",
        "cluster",
        "cluster --help",
        "refine -hv",
        "polish --version",
        "cluster --emit-tool-contract",
        "summarize --emit-tool-contract",
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command);
        // Every write to /dev/full fails. The echo inside the braces reports the tool's status, so
        // one expected string checks both the error message and the status 1.
        const std::string run = std::string{"{ "} + TAVRIN3_EXECUTABLE + " " + command +
                                " > /dev/full; echo \"status $?\"; }";
        EXPECT_EQ("ERROR: could not write to standard output\nstatus 1\n", CommandOutput(run));
    }
}
