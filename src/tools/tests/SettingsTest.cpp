/*
 * Tests that each tool's settings class builds its command-line interface with a fixed layout of
 * groups and options, and reads its values from two sources: a parsed command line and a resolved
 * tool contract read as JSON. The two helpers feed the same interface through each source, so one
 * test can compare defaults, given values and contract values. Thread counts are checked against
 * ThreadCountFor, which turns a requested count and a processor count into the number of threads
 * used. Several tests set a shared static CIGAR flag first to show that building the settings
 * clears it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ThreadCount.h"
#include "charlie/CharlieSettings.h"
#include "cli/Parser.h"
#include "cli/ResolvedToolContract.h"
#include "india/IndiaSettings.h"
#include "record/CigarOperation.h"
#include "sierra/SierraSettings.h"
#include "tango/TangoSettings.h"

using namespace Zorvik;
using nlohmann::json;

namespace {

// Prepends a program name so the parser sees the arguments as argv would hold them; that name
// shows up in the settings' CLI string, so {"a","b","c"} gives "tool a b c".
CLI::Results CommandLine(const CLI::Interface& iface, std::vector<std::string> args)
{
    args.insert(args.begin(), "tool");
    return CLI::Parser{iface}.Parse(args);
}

CLI::Results Resolved(const CLI::Interface& iface, const std::string& options, int nproc)
{
    // Wraps the given option entries (comma-separated JSON members, possibly empty) in a contract
    // whose log level is ERROR and whose nproc is the given count; the tests use these to tell
    // contract values apart from command-line defaults such as WARN.
    std::istringstream in{R"({"resolved_tool_contract": {"options": {)" + options +
                          R"(}, "log_level": "ERROR", "nproc": )" + std::to_string(nproc) +
                          R"(, "input_files": ["in.bam"], "output_files": ["out.bam"]}})"};
    return CLI::ResolvedToolContract{iface}.Parse(in);
}

// Option ids in the order the group lists them, so the layout tests check order as well as
// membership.
std::vector<std::string> GroupIds(const CLI::Interface& i, const std::string& group)
{
    std::vector<std::string> ids;
    for (const auto& option : i.GroupOptions(group))
        ids.push_back(option.Id());
    return ids;
}

}  // namespace

TEST(Settings, thread_count_table)
{
    struct Case
    {
        long long requested;
        size_t expected;
    };
    // Zero asks for every processor, a negative count leaves that many unused (-2 of 8 gives 6),
    // results below one are raised to one (-8 and -20 give 1), and positive requests are capped at
    // the processor count (64 gives 8).
    for (const auto& c : std::vector<Case>{{0, 8}, {-2, 6}, {-8, 1}, {-20, 1}, {3, 3}, {4, 4}, {64, 8}, {100, 8}})
        EXPECT_EQ(c.expected, Utility::ThreadCountFor(c.requested, 8)) << c.requested;
    // Even with no processors reported, one thread is used.
    EXPECT_EQ(1u, Utility::ThreadCountFor(0, 0));
}

TEST(Settings, interfaces_keep_the_documented_layout)
{
    const auto refine = India::IndiaSettings::CreateCLI();
    EXPECT_EQ((std::vector<std::string>{"Options", "Preprocessing"}), refine.Groups());
    EXPECT_EQ((std::vector<std::string>{"help", "log_level", "version", "verbose", "log_file", "emit_tc", "rtc_provided"}),
              GroupIds(refine, "Options"));
    EXPECT_EQ((std::vector<std::string>{"require_polya", "require_polya_tc"}), GroupIds(refine, "Preprocessing"));

    const auto cluster = Sierra::SierraSettings::CreateCLI();
    EXPECT_EQ((std::vector<std::string>{"Options", "Clustering", "Output"}), cluster.Groups());
    EXPECT_EQ((std::vector<std::string>{"help", "log_level", "version", "verbose", "no_consensus",
                                        "no_consensus_merge", "numthreads", "log_file", "emit_tc", "rtc_provided"}),
              GroupIds(cluster, "Options"));
    EXPECT_EQ((std::vector<std::string>{"seedsize_minimer", "seedsize_fine", "poa_coverage"}), GroupIds(cluster, "Clustering"));

    const auto polish = Tango::TangoSettings::CreateCLI();
    EXPECT_EQ((std::vector<std::string>{"help", "log_level", "version", "verbose", "numthreads", "log_file", "emit_tc", "rtc_provided"}),
              GroupIds(polish, "Options"));
    EXPECT_EQ((std::vector<std::string>{"rq_cutoff", "coverage"}), GroupIds(polish, "Tuning"));

    const auto summarize = Charlie::CharlieSettings::CreateCLI();
    EXPECT_EQ((std::vector<std::string>{"Options"}), summarize.Groups());
    EXPECT_EQ((std::vector<std::string>{"help", "log_level", "version", "verbose", "log_file", "emit_tc", "rtc_provided"}),
              GroupIds(summarize, "Options"));

    // Each of the four interfaces has the same log-level option: id log_level, default WARN, and
    // the single name log-level.
    for (const auto* iface : {&refine, &cluster, &polish, &summarize}) {
        EXPECT_EQ("log_level", iface->LogLevelOption().Id());
        EXPECT_EQ(json("WARN"), iface->LogLevelOption().DefaultValue());
        EXPECT_EQ(std::vector<std::string>{"log-level"}, iface->LogLevelOption().Names());
    }
}

TEST(Settings, refine_reads_the_poly_a_switch_of_its_source)
{
    const auto iface = India::IndiaSettings::CreateCLI();
    // Set beforehand so the check after construction shows that building the settings clears it.
    BAM::CigarOperation::RejectMatchOperations = true;
    const India::IndiaSettings defaults{CommandLine(iface, {"a", "b", "c"})};
    EXPECT_FALSE(BAM::CigarOperation::RejectMatchOperations);
    EXPECT_FALSE(defaults.RequirePolyA);
    EXPECT_FALSE(defaults.Verbose);
    EXPECT_EQ("tool a b c", defaults.CLI);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), defaults.InputFiles);

    // On the command line only --require-polya sets the field; --require-polya-tc leaves it false.
    EXPECT_TRUE(India::IndiaSettings{CommandLine(iface, {"--require-polya", "-v"})}.RequirePolyA);
    EXPECT_FALSE(India::IndiaSettings{CommandLine(iface, {"--require-polya-tc"})}.RequirePolyA);
    // From a contract the field follows require_polya_tc, which comes out true when the contract
    // omits it.
    EXPECT_TRUE(India::IndiaSettings{Resolved(iface, "", 1)}.RequirePolyA);
    EXPECT_FALSE(India::IndiaSettings{Resolved(iface, R"("x.task_options.require_polya_tc": false)", 1)}.RequirePolyA);
}

TEST(Settings, cluster_defaults_and_sources_of_the_thread_count)
{
    const auto iface = Sierra::SierraSettings::CreateCLI();
    const size_t processors = Utility::ProcessorCount();
    BAM::CigarOperation::RejectMatchOperations = true;
    const Sierra::SierraSettings defaults{CommandLine(iface, {"in.bam", "out.bam"})};
    EXPECT_FALSE(BAM::CigarOperation::RejectMatchOperations);
    EXPECT_EQ(1000u, defaults.MinimerSeeds);
    EXPECT_EQ(1000u, defaults.FineSeeds);
    EXPECT_EQ(10, defaults.PoaCoverage);
    EXPECT_EQ(0, defaults.SplitFiles);
    EXPECT_FALSE(defaults.NoConsensus);
    EXPECT_FALSE(defaults.NoConsensusMerge);
    // With no -j the count is what ThreadCountFor gives for a request of 0, that is, every
    // processor.
    EXPECT_EQ(Utility::ThreadCountFor(0, processors), defaults.NumThreads);

    const Sierra::SierraSettings given{CommandLine(
        iface, {"--s1", "-5", "--s2", "7", "--poa-cov", "0", "--split-bam", "0", "-j", "1", "--no-consensus"})};
    // A negative seed count wraps to a very large unsigned value instead of being rejected.
    EXPECT_EQ(static_cast<size_t>(-5), given.MinimerSeeds);  // every seed
    EXPECT_EQ(7u, given.FineSeeds);
    EXPECT_EQ(0, given.PoaCoverage);
    EXPECT_EQ(1u, given.NumThreads);
    EXPECT_TRUE(given.NoConsensus);

    // The contract's nproc of 1 sets the thread count, and its input_files list becomes
    // InputFiles.
    const Sierra::SierraSettings resolved{Resolved(iface, "", 1)};
    EXPECT_EQ(1u, resolved.NumThreads);
    EXPECT_EQ((std::vector<std::string>{"in.bam", "out.bam"}), resolved.InputFiles);
}

TEST(Settings, cluster_out_of_range_values_end_the_run)
{
    // The threadsafe style re-executes the test binary for each death test instead of only
    // forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto iface = Sierra::SierraSettings::CreateCLI();
    // With both values negative the message names --split-bam, so that check runs before the
    // coverage check; each pattern must match the end of standard error.
    EXPECT_EXIT(Sierra::SierraSettings{CommandLine(iface, {"--split-bam", "-1", "--poa-cov", "-1"})},
                testing::ExitedWithCode(1), "FATAL      -\\|- SierraSettings -\\|- [^\n]* --split-bam has to be a positive number!\n$");
    EXPECT_EXIT(Sierra::SierraSettings{CommandLine(iface, {"--poa-cov", "-1"})}, testing::ExitedWithCode(1),
                "-\\|- --poa-coverage has to be a positive number!\n$");
    EXPECT_EXIT(Sierra::SierraSettings{CommandLine(iface, {"--s2", "0"})}, testing::ExitedWithCode(1),
                "-\\|- --s1 and --s2 have to be at least 1!\n$");
    // A split count one past the largest 32-bit unsigned value throws instead of logging and
    // exiting.
    EXPECT_THROW(Sierra::SierraSettings{CommandLine(iface, {"--split-bam", "4294967296"})}, std::runtime_error);
}

TEST(Settings, polish_defaults_and_resolved_contract)
{
    const auto iface = Tango::TangoSettings::CreateCLI();
    BAM::CigarOperation::RejectMatchOperations = true;
    const Tango::TangoSettings defaults{CommandLine(iface, {"u.bam", "s.bam", "p.bam"})};
    EXPECT_FALSE(BAM::CigarOperation::RejectMatchOperations);
    EXPECT_EQ(60, defaults.Coverage);
    EXPECT_EQ(0.99f, defaults.RqCutoff);
    EXPECT_EQ(Logging::LogLevel::WARN, defaults.LogLevel);
    EXPECT_EQ("", defaults.LogFile);
    EXPECT_FALSE(defaults.Verbose);
    EXPECT_TRUE(defaults.WriteFastx);
    EXPECT_EQ(Utility::ThreadCountFor(0, Utility::ProcessorCount()), defaults.NumThreads);

    const Tango::TangoSettings given{CommandLine(iface, {"-c", "5", "-r", "0.5", "--log-level", "DEBUG", "--log-file", "x.log", "-j", "1"})};
    EXPECT_EQ(5, given.Coverage);
    EXPECT_EQ(0.5f, given.RqCutoff);
    EXPECT_EQ(Logging::LogLevel::DEBUG, given.LogLevel);
    EXPECT_EQ("x.log", given.LogFile);
    EXPECT_EQ(1u, given.NumThreads);

    const Tango::TangoSettings resolved{Resolved(iface, "", 1)};
    // A contract run turns off WriteFastx, which the command line leaves on, and takes ERROR from
    // the contract's log_level.
    EXPECT_FALSE(resolved.WriteFastx);
    EXPECT_EQ(1u, resolved.NumThreads);
    EXPECT_EQ(Logging::LogLevel::ERROR, resolved.LogLevel);
}

TEST(Settings, summarize_carries_its_log_settings)
{
    const auto iface = Charlie::CharlieSettings::CreateCLI();
    const Charlie::CharlieSettings defaults{CommandLine(iface, {"p.bam", "s.csv", "barcodes.fasta"})};
    EXPECT_EQ((std::vector<std::string>{"p.bam", "s.csv", "barcodes.fasta"}), defaults.InputFiles);
    EXPECT_EQ("", defaults.LogFile);
    EXPECT_EQ(Logging::LogLevel::WARN, defaults.LogLevel);
    // The contract's ERROR replaces the WARN default, while the log file stays empty.
    const Charlie::CharlieSettings resolved{Resolved(iface, "", 1)};
    EXPECT_EQ("", resolved.LogFile);
    EXPECT_EQ(Logging::LogLevel::ERROR, resolved.LogLevel);
}
