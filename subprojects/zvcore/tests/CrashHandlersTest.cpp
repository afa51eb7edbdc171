#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "logging/Logging.h"
#include "parallel/FireAndForget.h"
#include "parallel/WorkQueue.h"
#include "utility/TemporaryFiles.h"

using namespace Zorvik::Logging;

namespace {

// Each death test runs in a freshly started child process, so the once-only
// crash-logger setup happens anew in every child.
class CrashHandlers : public testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Sets up a logger on standard error the way a tool does, logs a few lines
// that must all come out before the crash line.
Logger& ToolLikeLogger()
{
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    Logger& logger = Logger::Current(new Logger{std::cerr, LogLevel::INFO});
    InstallCrashHandlers(logger);
    for (int i = 0; i < 500; ++i)
        ZV_LOG_INFO << "line " << i;
    return logger;
}

Logger* SecondLogger()
{
    static Logger second(std::cout, LogLevel::INFO);
    return &second;
}

[[noreturn]] void WaitForTheEnd()
{
    while (true)
        pause();
}

// Everything up to the last queued line, then exactly one FATAL crash line.
std::string EndsWith(const std::string& text)
{
    return "line 499\n>\\|> [0-9]{8} [0-9:.]{12} -\\|- FATAL      -\\|- operator\\(\\) -\\|- 0x[0-9a-f]+\\|\\| -\\|- " +
           text + "\n$";
}

// Recurses until the thread's stack is exhausted; the frames cannot be
// folded into a loop.
int Overflow(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth < (1 << 30)) return Overflow(depth + 1) + frame[0];
    return frame[0];
}

// Eight pool workers that start down their stacks together, so that several
// of them overflow while the first crash is still being handled.
void OverflowOnManyWorkersAtOnce()
{
    constexpr int Workers = 8;
    static std::atomic<int> ready{0};
    Zorvik::Parallel::FireAndForget pool{Workers, 1};
    for (int i = 0; i < Workers; ++i) {
        pool.Submit([] {
            ++ready;
            while (ready.load() < Workers) {
            }
            Overflow(0);
        });
    }
    pool.Finalize();
}

}  // namespace

// The signals a terminal or a job system sends to end a process.
const std::vector<std::pair<int, const char*>> EndingSignals{
    {SIGTERM, "caught SIGTERM"}, {SIGINT, "caught SIGINT"},   {SIGHUP, "caught SIGHUP"},
    {SIGPIPE, "caught SIGPIPE"}, {SIGQUIT, "caught SIGQUIT"}, {SIGUSR1, "caught SIGUSR1"},
    {SIGUSR2, "caught SIGUSR2"}, {SIGALRM, "caught SIGALRM"}, {SIGXCPU, "caught SIGXCPU"}};

TEST_F(CrashHandlers, ending_signals_drain_the_log_and_end_by_their_signal)
{
    for (const auto& c : EndingSignals) {
        EXPECT_EXIT(
            {
                ToolLikeLogger();
                kill(getpid(), c.first);
                WaitForTheEnd();
            },
            testing::KilledBySignal(c.first), EndsWith(c.second));
    }
}

TEST_F(CrashHandlers, sigsegv_writes_its_line_after_the_queue_and_ends_by_sigsegv)
{
    EXPECT_EXIT(
        {
            ToolLikeLogger();
            raise(SIGSEGV);
            WaitForTheEnd();
        },
        testing::KilledBySignal(SIGSEGV), EndsWith("caught SIGSEGV"));
}

TEST_F(CrashHandlers, a_stack_overflow_on_any_thread_still_logs_and_removes_temporaries)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::vector<std::pair<std::string, std::function<void()>>> places{
        {"main thread", [] { Overflow(0); }},
        {"fire-and-forget worker",
         [] {
             Zorvik::Parallel::FireAndForget pool{2, 1};
             pool.Submit([] { Overflow(0); });
             pool.Finalize();
         }},
        {"work-queue worker",
         [] {
             Zorvik::Parallel::WorkQueue<int> queue{2, 1};
             queue.Submit([] { return Overflow(0); });
             queue.Finalize();
         }},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.first);
        Zorvik::tests::TempDir dir;
        const std::string file = dir.Write("unfinished", "x");
        EXPECT_EXIT(
            {
                new Zorvik::Utility::TemporaryFileRegistration{file};
                ToolLikeLogger();
                place.second();
                WaitForTheEnd();
            },
            testing::KilledBySignal(SIGSEGV), EndsWith("caught SIGSEGV"));
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(CrashHandlers, workers_overflowing_their_stacks_together_leave_one_line_and_no_temporaries)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // The race is between threads, so one run proves little: every run of
    // many must end the same way.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Zorvik::tests::TempDir dir;
        std::vector<std::string> files;
        for (int i = 0; i < 6; ++i)
            files.push_back(dir.Write("unfinished" + std::to_string(i), "x"));
        EXPECT_EXIT(
            {
                for (const auto& file : files)
                    new Zorvik::Utility::TemporaryFileRegistration{file};
                ToolLikeLogger();
                OverflowOnManyWorkersAtOnce();
                WaitForTheEnd();
            },
            testing::KilledBySignal(SIGSEGV), EndsWith("caught SIGSEGV"));
        for (const auto& file : files)
            EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
}

TEST_F(CrashHandlers, uncaught_exception_logs_its_message_then_sigabrt)
{
    EXPECT_EXIT(
        {
            ToolLikeLogger();
            std::thread{[] { throw std::logic_error{"boom"}; }}.join();
        },
        testing::KilledBySignal(SIGABRT),
        "-\\|- caught exception: \"boom\"\n>\\|> [^\n]* -\\|- FATAL      -\\|- operator\\(\\) -\\|- [^\n]*caught SIGABRT\n$");
}

TEST_F(CrashHandlers, unknown_exception_type_is_named_as_such)
{
    EXPECT_EXIT(
        {
            ToolLikeLogger();
            std::thread{[] { throw 42; }}.join();
        },
        testing::KilledBySignal(SIGABRT), "-\\|- caught unknown exception type\n[^\n]*caught SIGABRT\n$");
}

TEST_F(CrashHandlers, the_first_logger_given_stays_the_crash_logger)
{
    EXPECT_EXIT(
        {
            ToolLikeLogger();
            InstallCrashHandlers(*SecondLogger());
            kill(getpid(), SIGTERM);
            WaitForTheEnd();
        },
        testing::KilledBySignal(SIGTERM), EndsWith("caught SIGTERM"));
}

TEST_F(CrashHandlers, signals_remove_the_registered_temporary_files)
{
    // The forking style keeps the folder of this process in the child.
    GTEST_FLAG_SET(death_test_style, "fast");
    std::vector<int> signals{SIGSEGV, SIGABRT};
    for (const auto& c : EndingSignals)
        signals.push_back(c.first);
    for (const int sig : signals) {
        Zorvik::tests::TempDir dir;
        const std::string file = dir.Write("unfinished", "x");
        EXPECT_EXIT(
            {
                new Zorvik::Utility::TemporaryFileRegistration{file};
                ToolLikeLogger();
                kill(getpid(), sig);
                WaitForTheEnd();
            },
            testing::KilledBySignal(sig), "caught SIG");
        EXPECT_FALSE(std::filesystem::exists(file)) << sig;
    }
}

// A run started under nohup keeps running when its terminal hangs up; one
// started with SIGPIPE ignored sees failed writes instead.
TEST_F(CrashHandlers, a_signal_ignored_at_the_start_stays_ignored)
{
    for (const int sig : {SIGHUP, SIGPIPE}) {
        EXPECT_EXIT(
            {
                signal(sig, SIG_IGN);
                ToolLikeLogger();
                kill(getpid(), sig);
                std::this_thread::sleep_for(std::chrono::milliseconds{200});
                std::_Exit(42);
            },
            testing::ExitedWithCode(42), "");
    }
}

TEST_F(CrashHandlers, a_write_beyond_the_file_size_limit_fails_instead_of_killing)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    Zorvik::tests::TempDir dir;
    const std::string file = dir.File("big");
    EXPECT_EXIT(
        {
            ToolLikeLogger();
            rlimit limit{};
            limit.rlim_cur = 1024;
            limit.rlim_max = 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            FILE* out = std::fopen(file.c_str(), "w");
            const std::string block(4096, 'x');
            const size_t written = std::fwrite(block.data(), 1, block.size(), out);
            const bool failed = std::fflush(out) != 0 || written < block.size();
            std::_Exit(failed && errno == EFBIG ? 42 : 0);
        },
        testing::ExitedWithCode(42), "");
}

// Started with standard output and error closed, the process must not hand
// their numbers to the signal pipe: the log lines would go into it.
TEST_F(CrashHandlers, the_signal_pipe_never_takes_a_standard_descriptor)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            close(STDOUT_FILENO);
            close(STDERR_FILENO);
            Logger& logger = ToolLikeLogger();
            logger.Stop();
            // Time for the watcher to act on what it may have read.
            std::this_thread::sleep_for(std::chrono::milliseconds{200});
            std::_Exit(internal::SignalPipeWriteDescriptor() > STDERR_FILENO ? 42 : 1);
        },
        testing::ExitedWithCode(42), "");
}

TEST_F(CrashHandlers, bytes_other_than_a_watched_signal_end_nothing)
{
    EXPECT_EXIT(
        {
            ToolLikeLogger();
            // '>' opens every log line; 9 and 11 are signals of their own.
            const std::string stray(">\x00\x09\x0b\x3e\xff", 6);
            const int pipe = internal::SignalPipeWriteDescriptor();
            for (const char byte : stray)
                (void)!write(pipe, &byte, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds{200});
            const unsigned char term = SIGTERM;
            (void)!write(pipe, &term, 1);
            WaitForTheEnd();
        },
        testing::KilledBySignal(SIGTERM), EndsWith("caught SIGTERM"));
}

TEST(CrashLine, raw_line_has_the_log_layout)
{
    char buffer[256];
    const size_t length = internal::FormatRawLine(buffer, sizeof(buffer), "caught SIGSEGV");
    const std::string line{buffer, length};
    std::ostringstream tid;
    tid << std::hex << std::showbase << std::this_thread::get_id();
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char today[9];
    std::strftime(today, sizeof(today), "%Y%m%d", &utc);
    EXPECT_EQ(0u, line.find(std::string{">|> "} + today + " ")) << line;
    EXPECT_NE(std::string::npos,
              line.find(" -|- FATAL      -|- operator() -|- " + tid.str() + "|| -|- caught SIGSEGV\n"))
        << line;
    EXPECT_EQ(line.size() - 1, line.find('\n'));
}
