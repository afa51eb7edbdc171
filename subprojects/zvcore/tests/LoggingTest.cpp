/*
 * Tests the logger. LogLevel parses a fixed set of upper-case names. A Logger takes entries from
 * any thread through the ZV_LOG macros, queues them, and writes them one line each in a fixed
 * layout. Messages below the logger's level are never formatted. Stop drains the queue and then
 * refuses entries, and a failing or throwing stream loses lines without stopping the writer.
 * Logger::Current holds a process-wide logger that starts on standard error, is drained when
 * replaced, and is drained at exit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <streambuf>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "logging/Logging.h"
#include "TextLines.h"

using namespace Zorvik::Logging;

namespace {

// Counts how often it is formatted, to show that a filtered message never calls operator<<.
struct CountsFormatting
{
    int* calls;
};

std::ostream& operator<<(std::ostream& out, const CountsFormatting& c)
{
    ++*c.calls;
    return out << "formatted";
}

// The thread id as log lines show it: hexadecimal with a 0x prefix.
std::string ThreadIdText()
{
    std::ostringstream out;
    out << std::hex << std::showbase << std::this_thread::get_id();
    return out.str();
}

}  // namespace

// WARNING maps to the same value 4 as WARN. Any other spelling, in lower or mixed case or with a
// trailing space, throws invalid_argument. PaddedName pads to ten characters, and a value outside
// the table prints as OTHER.
TEST(Logging_LogLevel, text_table)
{
    const std::vector<std::pair<std::string, uint8_t>> good{
        {"TRACE", 0}, {"DEBUG", 1}, {"INFO", 2},     {"NOTICE", 3}, {"WARN", 4},
        {"WARNING", 4}, {"ERROR", 5}, {"CRITICAL", 6}, {"FATAL", 7}};
    for (const auto& c : good)
        EXPECT_EQ(c.second, static_cast<uint8_t>(LogLevel{c.first})) << c.first;
    for (const std::string bad : {"warn", "Info", "", "INFO ", "OTHER"}) {
        try {
            LogLevel{bad};
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ("invalid log level", e.what());
        }
    }
    EXPECT_STREQ("CRITICAL  ", LogLevel{LogLevel::CRITICAL}.PaddedName());
    EXPECT_STREQ("OTHER     ", LogLevel{9}.PaddedName());
}

TEST(Logging_Logger, line_layout_and_level_filter)
{
    std::ostringstream out;
    int formatted = 0;
    {
        // Level WARN keeps WARN and above, so four of the seven messages reach out. Leaving the
        // block destroys the logger before out is read.
        Logger logger{out, LogLevel::WARN};
        ZV_LOG_TO(logger, DEBUG) << CountsFormatting{&formatted};
        ZV_LOG_TO(logger, INFO) << "info";
        ZV_LOG_TO(logger, NOTICE) << "notice";
        ZV_LOG_TO(logger, WARN) << "warn " << 42;
        ZV_LOG_TO(logger, ERROR) << "error";
        ZV_LOG_TO(logger, CRITICAL) << "critical";
        ZV_LOG_TO(logger, FATAL) << "fatal";
    }
    EXPECT_EQ(0, formatted);  // an ignored message formats nothing
    const auto lines = Lines(out.str());
    ASSERT_EQ(4u, lines.size());
    // Fields are joined by " -|- ": a ">|> " prefix, the date as yyyymmdd and the time with
    // milliseconds, the level padded to ten, the function name (TestBody, the body gtest
    // generates), then the thread id followed by "||", and last the message.
    const std::regex header{R"(^>\|> (\d{8}) \d\d:\d\d:\d\d\.\d{3} -\|- (.{10}) -\|- TestBody -\|- (0x[0-9a-f]+)\|\| -\|- (.*)$)"};
    const std::vector<std::pair<std::string, std::string>> expected{
        {"WARN      ", "warn 42"}, {"ERROR     ", "error"}, {"CRITICAL  ", "critical"}, {"FATAL     ", "fatal"}};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, header)) << lines[i];
        EXPECT_EQ(expected[i].first, match[2]);
        EXPECT_EQ(ThreadIdText(), match[3]);
        EXPECT_EQ(expected[i].second, match[4]);
    }
    // The date is today's, in UTC.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char today[9];
    std::strftime(today, sizeof(today), "%Y%m%d", &utc);
    EXPECT_EQ(0u, lines[0].find(std::string{">|> "} + today)) << lines[0];
}

// Lines from different threads may interleave, but each thread's lines must arrive whole and in
// order. next[t] is the number expected next from thread t, and all 8 × 1250 = 10000 lines must
// appear.
TEST(Logging_Logger, ten_thousand_lines_from_eight_threads_all_arrive_in_per_thread_order)
{
    std::ostringstream out;
    constexpr int Threads = 8;
    constexpr int PerThread = 1250;
    {
        Logger logger{out, LogLevel::INFO};
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < PerThread; ++i)
                    ZV_LOG_TO(logger, INFO) << "t" << t << " n" << i;
            });
        }
        for (auto& thread : threads)
            thread.join();
    }  // the destructor writes everything queued before it
    const auto lines = Lines(out.str());
    ASSERT_EQ(static_cast<size_t>(Threads * PerThread), lines.size());
    std::vector<int> next(Threads, 0);
    const std::regex tail{R"( -\|- t(\d+) n(\d+)$)"};
    for (const auto& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(line, match, tail)) << line;
        const int t = std::stoi(match[1]);
        EXPECT_EQ(next[t], std::stoi(match[2])) << line;
        next[t] = std::stoi(match[2]) + 1;
    }
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(PerThread, next[t]);
}

TEST(Logging_Logger, stopped_logger_refuses_entries_and_messages_are_dropped)
{
    std::ostringstream out;
    Logger logger{out, LogLevel::INFO};
    ZV_LOG_TO(logger, INFO) << "before";
    logger.Stop();
    // Once the logger is stopped, Enqueue throws and the entry stays with the caller, though it
    // was passed by move. The macro form drops its message instead, so only the line from before
    // Stop is written.
    auto entry = std::make_unique<internal::LogEntry>(LogLevel::INFO);
    try {
        logger.Enqueue(std::move(entry));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("this logger is dead!", e.what());
    }
    EXPECT_NE(nullptr, entry);  // the caller keeps it
    EXPECT_NO_THROW(ZV_LOG_TO(logger, INFO) << "after");
    EXPECT_EQ(1u, Lines(out.str()).size());
}

TEST(Logging_Logger, trace_is_refused_before_a_thread_starts)
{
    std::ostringstream out;
    try {
        // A TRACE level is refused in the constructor, as the message names release builds.
        Logger logger{out, LogLevel::TRACE};
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("one cannot simply log TRACE messages in release builds!", e.what());
    }
}

TEST(Logging_Logger, failed_stream_swallows_lines)
{
    std::ofstream broken{"/nonexistent-folder/zvcore.log"};
    ASSERT_FALSE(broken);
    // A stream that failed to open is still accepted, and a line written to it is lost without an
    // exception.
    Logger logger{broken, LogLevel::INFO};
    EXPECT_NO_THROW(ZV_LOG_TO(logger, ERROR) << "lost");
}

TEST(Logging_Logger, current_logger_starts_on_stderr_and_is_replaced_after_draining)
{
    testing::internal::CaptureStderr();
    Logger& initial = Logger::Current();
    // The starting logger writes INFO but not DEBUG, so only the first of the next two lines can
    // reach standard error.
    EXPECT_TRUE(initial.Writes(LogLevel::INFO));
    EXPECT_FALSE(initial.Writes(LogLevel::DEBUG));
    ZV_LOG_INFO << "to the default logger";
    ZV_LOG_DEBUG << "not written";

    auto* owned = new std::ostringstream;
    // The replacement owns its stream through the unique_ptr. owned stays readable at the end
    // because the current logger is stopped there but not destroyed.
    Logger* replacement = new Logger{std::unique_ptr<std::ostream>{owned}, LogLevel::DEBUG};
    // Replacing the logger drains the old one first, so the captured text already holds its INFO
    // line.
    EXPECT_EQ(replacement, &Logger::Current(replacement));  // the default one is drained and gone
    const std::string captured = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, captured.find("to the default logger"));
    EXPECT_EQ(std::string::npos, captured.find("not written"));
    EXPECT_EQ(replacement, &Logger::Current());

    ZV_LOG_DEBUG << "debug now";
    // Stop drains the queue, so the DEBUG line is in owned by the time it is read.
    Logger::Current().Stop();
    EXPECT_NE(std::string::npos, owned->str().find("debug now"));
}

TEST(Logging_Logger, writer_survives_a_stream_that_throws)
{
    struct FailingBuffer : std::streambuf
    {
        int overflow(int) override { throw std::runtime_error{"disk gone"}; }
    } buffer;
    std::ostream out{&buffer};
    // badbit exceptions let the buffer's error escape from the stream. The writer goes on anyway:
    // WrittenCount still reaches 2, and Stop returns instead of waiting forever.
    out.exceptions(std::ios::badbit);
    Logger logger{out, LogLevel::INFO};
    ZV_LOG_TO(logger, INFO) << "lost";
    ZV_LOG_TO(logger, ERROR) << "lost too";
    logger.Stop();  // returns: the writer took every entry and the end marker
    EXPECT_EQ(2u, logger.WrittenCount());
    EXPECT_FALSE(logger.IsRunning());
}

namespace {

// Built before the current logger exists, so destroyed after the exit handler
// that drains and stops it.
struct LogsWhenDestroyed
{
    // Runs after the exit handler has drained and stopped the current logger. Its line must be
    // dropped, and it must not show up in the output.
    ~LogsWhenDestroyed() { ZV_LOG_ERROR << "from a static destructor"; }
};

}  // namespace

TEST(Logging_Logger, current_logger_is_drained_at_exit_and_later_lines_are_dropped)
{
    // In the threadsafe style the child starts fresh, so Current is set anew and the exit handler
    // belongs to that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static LogsWhenDestroyed late;
            Logger::Current(new Logger{std::cerr, LogLevel::INFO});
            for (int i = 0; i < 200; ++i)
                ZV_LOG_INFO << "queued " << i;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "-\\|- queued 199\n$");
}
