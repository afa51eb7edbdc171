/*
 * Tests the run entry points. RunWithArguments answers help, version and tool-contract output by
 * printing to standard output without calling the handler. Otherwise it builds Results from the
 * command line, or from a resolved contract file when one is named, and returns the status of the
 * handler. Recorded keeps a copy of whatever Results the handler received. RunCaptured collects
 * everything printed, and TempDir supplies the contract files.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestInterfaces.h"
#include "cli/Run.h"

using namespace Zorvik::CLI;
using nlohmann::json;

namespace {

// results stays empty unless the handler ran, so has_value() tells whether the run reached the
// handler.
struct Recorded
{
    std::optional<Results> results;
    ResultsHandler Handler(int status = 0)
    {
        // The lambda captures this, so the Recorded object must outlive the handler. Each call
        // replaces the stored Results.
        return [this, status](const Results& r) {
            results.emplace(r);
            return status;
        };
    }
};

int RunCaptured(const std::vector<std::string>& args, const Interface& iface,
                const ResultsHandler& handler, std::string& out)
{
    testing::internal::CaptureStdout();
    int status = -1;
    try {
        status = RunWithArguments(args, iface, handler);
    } catch (...) {
        // Capture is ended on the error path too, so standard output is restored and the next
        // capture can start.
        out = testing::internal::GetCapturedStdout();
        throw;
    }
    out = testing::internal::GetCapturedStdout();
    return status;
}

}  // namespace

TEST(CLI_Run, answers_help_version_and_contract_in_that_order)
{
    const Interface iface = tests::SampleInterface();
    struct Case
    {
        std::vector<std::string> args;
        std::string outputStart;
    };
    // Help wins over version, and version wins over emitting the contract. The contract is emitted
    // even though the resolved contract path does not exist, so emitting comes before any contract
    // is read. The handler's status 5 is never returned, because the handler is not called.
    const std::vector<Case> cases{
        {{"frob", "--help", "--version"}, "Usage: frob [options]"},
        {{"frob", "-hv"}, "Usage: frob [options]"},
        {{"frob", "--version", "--emit-tool-contract"}, "frob 1.2.3\n"},
        {{"frob", "--emit-tool-contract", "--resolved-tool-contract", "/nonexistent/rtc.json"}, "{\n    \"driver\""},
    };
    for (const auto& c : cases) {
        Recorded recorded;
        std::string out;
        EXPECT_EQ(0, RunCaptured(c.args, iface, recorded.Handler(5), out)) << json(c.args).dump();
        // A find result of 0 means the output starts with the expected text.
        EXPECT_EQ(0u, out.find(c.outputStart)) << out;
        EXPECT_FALSE(recorded.results.has_value());
    }
}

TEST(CLI_Run, handler_gets_the_command_line_results_and_its_status_is_returned)
{
    Recorded recorded;
    std::string out;
    // The handler's own status 3 becomes the run's status, and nothing is printed.
    EXPECT_EQ(3, RunCaptured({"frob", "a", "-j", "2"}, tests::SampleInterface(), recorded.Handler(3), out));
    EXPECT_EQ("", out);
    ASSERT_TRUE(recorded.results.has_value());
    EXPECT_EQ(std::vector<std::string>{"a"}, recorded.results->PositionalArguments());
    EXPECT_EQ(json(2), (*recorded.results)["numthreads"]);
    EXPECT_FALSE(recorded.results->IsFromRTC());

    char arg0[] = "frob";
    char* argv[] = {arg0};
    Recorded viaArgv;
    // The argc/argv form behaves the same way, and defaults apply when no options are given.
    EXPECT_EQ(0, Zorvik::CLI::Run(1, argv, tests::SampleInterface(), viaArgv.Handler()));
    EXPECT_EQ(json(0), (*viaArgv.results)["numthreads"]);
}

TEST(CLI_Run, resolved_contract_replaces_the_command_line)
{
    Zorvik::tests::TempDir dir;
    // Contract options are keyed by the tool name, "task_options" and the option ID.
    const std::string rtc = dir.Write("rtc.json", R"({"resolved_tool_contract": {
        "options": {"frob.task_options.numthreads": 7}, "log_level": "ERROR", "nproc": 2,
        "input_files": ["in.bam"], "output_files": ["out.bam"]}})");
    Recorded recorded;
    std::string out;
    // The command line's positional and -j 1 are dropped in favour of the contract. Positionals
    // become the input files followed by the output files.
    EXPECT_EQ(0, RunCaptured({"frob", "ignored", "-j", "1", "--resolved-tool-contract", rtc},
                             tests::SampleInterface(), recorded.Handler(), out));
    ASSERT_TRUE(recorded.results.has_value());
    EXPECT_TRUE(recorded.results->IsFromRTC());
    EXPECT_EQ(json(7), (*recorded.results)["numthreads"]);
    EXPECT_EQ((std::vector<std::string>{"in.bam", "out.bam"}), recorded.results->PositionalArguments());
    // The results name the contract they came from.
    EXPECT_EQ(json(rtc), (*recorded.results)["rtc_provided"]);
}

// Every text the run was given stays known, whatever became of it: each
// argument of the command line (and an option's value written into its
// argument on its own), and every string of a contract at any depth, keys
// included.
TEST(CLI_Run, the_results_keep_every_text_the_run_was_given)
{
    Zorvik::tests::TempDir dir;
    // The contract nests an option's value in a list and an object and carries an unknown
    // top-level member. All of those strings must still be recorded, while the numbers are not
    // texts and are left out.
    const std::string rtc = dir.Write("rtc.json", R"({"resolved_tool_contract": {
        "options": {"frob.task_options.zz": [1, {"deep": ["in a list"]}]}, "log_level": "ERROR",
        "nproc": 2, "input_files": ["in.bam"], "output_files": ["out.bam"]}, "extra": "member"})");
    const std::vector<std::vector<std::string>> commandLines{
        {"frob", "ignored", "--log-file=beside.log", "--resolved-tool-contract", rtc},
        {"frob", "ignored", "--log-file=beside.log"},
    };
    for (const auto& args : commandLines) {
        Recorded recorded;
        std::string out;
        EXPECT_EQ(0, RunCaptured(args, tests::SampleInterface(), recorded.Handler(), out));
        ASSERT_TRUE(recorded.results.has_value());
        const std::vector<std::string>& texts = recorded.results->GivenTexts();
        const std::set<std::string> given{texts.begin(), texts.end()};
        // The program name is not counted. "beside.log" is added because the value split off
        // "--log-file=beside.log" is recorded on its own as well.
        std::set<std::string> expected{args.begin() + 1, args.end()};
        expected.insert("beside.log");
        // Only the first command line has five arguments, and that is the one naming the contract.
        if (args.size() == 5)
            expected.insert({"resolved_tool_contract", "options", "frob.task_options.zz", "deep",
                             "in a list", "log_level", "ERROR", "nproc", "input_files", "in.bam",
                             "output_files", "out.bam", "extra", "member"});
        EXPECT_EQ(expected, given);
    }
}

TEST(CLI_Run, unusable_resolved_contract_is_an_error_naming_the_file)
{
    Zorvik::tests::TempDir dir;
    const std::string missing = dir.File("missing.json");
    const std::string broken = dir.Write("broken.json", "{ not json");
    const std::string foreign = dir.Write("foreign.json",
        R"({"resolved_tool_contract": {"options": {"a.b.numthreads": "2"}, "log_level": "INFO", "nproc": 1}})");
    // For the broken file only the prefix up to ": " is fixed, since the JSON parser's own message
    // follows it. In the third case the string "2" under a.b.numthreads is checked against the
    // integer type of numthreads and refused.
    const std::vector<std::pair<std::string, std::string>> cases{
        {missing, "CLI::Run - could not open resolved tool contract: " + missing},
        {broken, "CLI::Run - invalid resolved tool contract " + broken + ": "},
        {foreign, "CLI::Run - invalid resolved tool contract " + foreign +
                      ": Zorvik::CLI::ResolvedToolContract - value \"2\" for option numthreads is not an integer"},
    };
    for (const auto& c : cases) {
        Recorded recorded;
        std::string out;
        try {
            RunCaptured({"frob", "--resolved-tool-contract", c.first}, tests::SampleInterface(),
                        recorded.Handler(), out);
            ADD_FAILURE() << c.first;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(0u, std::string{e.what()}.find(c.second)) << e.what();
        }
        // A contract that cannot be used fails before the handler runs.
        EXPECT_FALSE(recorded.results.has_value());
    }
}

TEST(CLI_Run, interface_without_tool_contract_support_ignores_those_ids)
{
    // This interface has only the help option, so "emit_tc" has no value and --emit-tool-contract
    // is an unknown name that throws.
    Interface plain{"plain"};
    plain.AddHelpOption(DefaultHelpOption());
    Recorded recorded;
    std::string out;
    EXPECT_EQ(0, RunCaptured({"plain", "x"}, plain, recorded.Handler(), out));
    ASSERT_TRUE(recorded.results.has_value());
    EXPECT_TRUE((*recorded.results)["emit_tc"].is_null());
    EXPECT_THROW(RunCaptured({"plain", "--emit-tool-contract"}, plain, recorded.Handler(), out),
                 std::runtime_error);
    // An empty handler is still called, which throws std::bad_function_call.
    EXPECT_THROW(RunWithArguments({"plain"}, plain, ResultsHandler{}), std::bad_function_call);
}

// An answer that could not be written is a failure, with a line that says so.
TEST(CLI_Run, a_printed_answer_that_was_not_written_fails)
{
    std::ostringstream written;
    std::ostringstream err;
    written << "answer";
    // A stream with no failed writes gives 0 and leaves the error stream untouched.
    EXPECT_EQ(0, Zorvik::CLI::PrintedAnswerStatus(written, err));
    EXPECT_EQ("", err.str());

    // A stream built with a null buffer has badbit set, so the write below fails and the status
    // becomes 1 with the error line.
    std::ostream lost{nullptr};  // as a stream whose writes failed
    lost << "answer";
    EXPECT_EQ(1, Zorvik::CLI::PrintedAnswerStatus(lost, err));
    EXPECT_EQ("ERROR: could not write to standard output\n", err.str());
}
