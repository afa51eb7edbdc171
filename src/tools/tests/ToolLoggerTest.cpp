/*
 * Calls the tool logging setup in-process, building CLI::Results with polish's command-line parser
 * instead of running the executable. The tests check how the log level is chosen and that an
 * unopenable log file, or one naming an input, throws before anything is logged. They also check
 * that a file logger writes every line at or above its level once it is replaced, and that a fatal
 * signal appends one crash line after all queued lines. SetupToolLogger installs its logger as
 * Logger::Current, so a test that calls it successfully leaves that global logger set.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <stdexcept>
#include <string>
#include <vector>

#include "RunTavrin3.h"
#include "ToolLogger.h"
#include "cli/Parser.h"
#include "tango/TangoSettings.h"

using namespace Zorvik;

namespace {

// Puts the subcommand first, so args look like the executable's arguments after its name, then
// parses them with polish's settings.
CLI::Results PolishCommandLine(std::vector<std::string> args)
{
    args.insert(args.begin(), "polish");
    return CLI::Parser{Tango::TangoSettings::CreateCLI()}.Parse(args);
}

// Runs in the death test's child. Core dumps are switched off so the deliberate SIGSEGV leaves no
// core file, and then a file logger at INFO is installed on path.
void LogToFileWithoutCoreDumps(const std::string& path)
{
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    Utility::SetupToolLogger(PolishCommandLine({"--log-file", path, "--log-level", "INFO"}), std::cerr);
}

}  // namespace

TEST(ToolLogger, level_comes_from_the_option_text_or_the_resolved_contract)
{
    // Without --log-level the level is WARN. For results marked as coming from a resolved
    // contract, the level set on them is used.
    EXPECT_EQ(Logging::LogLevel::WARN, Utility::ToolLogLevel(PolishCommandLine({})));
    EXPECT_EQ(Logging::LogLevel::NOTICE, Utility::ToolLogLevel(PolishCommandLine({"--log-level", "NOTICE"})));
    auto resolved = PolishCommandLine({});
    resolved.SetFromRTC(true).SetLogLevel(Logging::LogLevel::CRITICAL);
    EXPECT_EQ(Logging::LogLevel::CRITICAL, Utility::ToolLogLevel(resolved));
}

TEST(ToolLogger, unopenable_log_file_is_an_error_before_any_work)
{
    try {
        Utility::SetupToolLogger(PolishCommandLine({"--log-file", "/nonexistent-folder/run.log"}), std::cerr);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("could not open log file: /nonexistent-folder/run.log", e.what());
    }
}

TEST(ToolLogger, log_file_naming_an_input_is_refused_and_leaves_it_untouched)
{
    tests::TempDir dir;
    const std::string input = dir.Write("unpolished.bam", "input bytes");
    // Both the exact path and one that reaches the same file through ./ must be refused. The
    // message quotes the path as given, and the input keeps its bytes.
    for (const std::string& logFile : {input, dir.File("./unpolished.bam")}) {
        try {
            Utility::SetupToolLogger(
                PolishCommandLine({input, "subreads.bam", "out.bam", "--log-file", logFile}), std::cerr);
            FAIL() << logFile;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("log file would overwrite the input file: " + logFile, std::string{e.what()});
        }
        EXPECT_EQ("input bytes", tests::TempDir::Read(input));
    }
}

TEST(ToolLogger, log_file_receives_every_line_once_the_logger_is_replaced)
{
    tests::TempDir dir;
    const std::string path = dir.File("run.log");
    Logging::Logger& logger =
        Utility::SetupToolLogger(PolishCommandLine({"--log-file", path, "--log-level", "INFO"}), std::cerr);
    EXPECT_EQ(&logger, &Logging::Logger::Current());
    for (int i = 0; i < 100; ++i)
        ZV_LOG_INFO << "line " << i;
    ZV_LOG_DEBUG << "below the level";
    // Replacing the logger drains it and closes the file it owns.
    Logging::Logger::Current(new Logging::Logger{std::cerr, Logging::LogLevel::WARN});
    const std::string text = tests::TempDir::Read(path);
    EXPECT_NE(std::string::npos, text.find("-|- INFO       -|- TestBody -|- "));
    EXPECT_NE(std::string::npos, text.find("|| -|- line 99\n"));
    EXPECT_EQ(std::string::npos, text.find("below the level"));
    // Exactly 100 line breaks: one per INFO line, with the DEBUG line filtered out and no other
    // lines in the file.
    size_t lines = 0;
    for (const char c : text)
        lines += (c == '\n');
    EXPECT_EQ(100u, lines);
}

TEST(ToolLogger, crash_line_ends_the_log_file_after_every_queued_line)
{
    // The threadsafe style re-runs the test binary for each EXPECT_EXIT, so the child takes the
    // log path from the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's child runs this body again; it must use the parent's file.
    const char* inherited = std::getenv("TAVRIN3_TEST_CRASH_LOG");
    std::unique_ptr<tests::TempDir> dir;
    std::string path;
    if (inherited != nullptr) {
        path = inherited;
    } else {
        dir = std::make_unique<tests::TempDir>();
        path = dir->File("run.log");
        setenv("TAVRIN3_TEST_CRASH_LOG", path.c_str(), 1);
    }
    // Each signal must end in a crash line that names it.
    for (const auto& c : {std::make_pair(SIGSEGV, "caught SIGSEGV"), std::make_pair(SIGTERM, "caught SIGTERM")}) {
        EXPECT_EXIT(
            {
                LogToFileWithoutCoreDumps(path);
                for (int i = 0; i < 300; ++i)
                    ZV_LOG_INFO << "line " << i;
                kill(getpid(), c.first);
                while (true)
                    pause();
            },
            testing::KilledBySignal(c.first), "");
        const std::string text = tests::TempDir::Read(path);
        // The searched marker is 16 bytes long, so tail is everything after the last INFO line.
        const size_t last = text.rfind("|| -|- line 299\n");
        ASSERT_NE(std::string::npos, last) << c.second;
        const std::string tail = text.substr(last + 16);
        EXPECT_NE(std::string::npos, tail.find(" -|- FATAL      -|- operator() -|- ")) << tail;
        // The signal name must end the tail, followed only by the final line break, and the tail
        // must hold exactly one line.
        EXPECT_EQ(tail.size() - std::string{c.second}.size() - 1, tail.find(c.second)) << tail;
        EXPECT_EQ(1, std::count(tail.begin(), tail.end(), '\n')) << tail;
    }
    unsetenv("TAVRIN3_TEST_CRASH_LOG");
}
