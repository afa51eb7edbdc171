#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "RunTavrin3.h"
#include "ToolLogger.h"
#include "cli/Parser.h"
#include "tango/TangoSettings.h"

using namespace Zorvik;

namespace {

CLI::Results PolishCommandLine(std::vector<std::string> args)
{
    args.insert(args.begin(), "polish");
    return CLI::Parser{Tango::TangoSettings::CreateCLI()}.Parse(args);
}

}  // namespace

TEST(ToolLogger, level_comes_from_the_option_text_or_the_resolved_contract)
{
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
    size_t lines = 0;
    for (const char c : text)
        lines += (c == '\n');
    EXPECT_EQ(100u, lines);
}
