/*
 * Tests the printer of timing and progress lines, Print, and the batch runner
 * internal::RunBatches. CapturedLog makes a string the current process logger for one test. It
 * then takes the message text after the "-|- " marker from each logged line, and a new
 * standard-error logger at INFO replaces it on destruction. What verbose mode shows on the
 * terminal is taken from standard error through gtest's capture. The batch tests count how many
 * times each value is handled, across several thread counts, and check that an exception thrown
 * inside a batch comes back out of RunBatches.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "MM2Helper.h"
#include "logging/Logging.h"
#include "sierra/ClusterTasks.h"
#include "utility/Stopwatch.h"

using namespace Zorvik;

namespace {

// Routes the process log into a string while a test runs; the logger is
// stopped before the text is read, so every queued line is in it.
class CapturedLog
{
public:
    CapturedLog()
    {
        // The raw pointer is kept so that Messages can stop this logger later; it is handed to
        // Logger::Current on the next line.
        logger_ = new Logging::Logger{text_, Logging::LogLevel::INFO};
        Logging::Logger::Current(logger_);
    }
    // Back to a logger like the process's default one (standard error, INFO).
    ~CapturedLog()
    {
        Logging::Logger::Current(new Logging::Logger{std::cerr, Logging::LogLevel::INFO});
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // The message texts of the written lines, without their prefixes.
    std::vector<std::string> Messages()
    {
        logger_->Stop();
        std::vector<std::string> messages;
        std::istringstream lines{text_.str()};
        std::string line;
        while (std::getline(lines, line)) {
            // The text after the last marker is taken. A line without a marker is kept whole.
            const auto start = line.rfind("-|- ");
            messages.push_back(start == std::string::npos ? line : line.substr(start + 4));
        }
        return messages;
    }

private:
    std::ostringstream text_;
    Logging::Logger* logger_;
};

}  // namespace

// Labels are padded to 25 columns: "Sort Reads" has 10 characters and gets 15 spaces. Labels of 25
// or 30 characters are neither padded nor cut. A count of -1 shows nothing, while 0 shows "(0)".
TEST(ClusterPrint, TimingLinePadsTheLabelAndShowsTheCount)
{
    struct Case
    {
        std::string Label;
        int Count;
        std::string Start;  // the line up to the elapsed time
    };
    const std::vector<Case> cases{
        {"Sort Reads", -1, "Sort Reads" + std::string(15, ' ') + ": "},
        {"Read BAM", 236, "Read BAM" + std::string(17, ' ') + ": (236) "},
        {std::string(25, 'x'), -1, std::string(25, 'x') + ": "},
        {std::string(30, 'y'), 0, std::string(30, 'y') + ": (0) "},
    };
    for (const auto& c : cases) {
        CapturedLog log;
        Utility::Stopwatch timer;
        testing::internal::CaptureStderr();
        Print(c.Label, false, timer, true, c.Count);
        // Without verbose mode nothing reaches standard error; the line goes to the log only.
        EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "not verbose: " << c.Label;
        const auto messages = log.Messages();
        ASSERT_EQ(1u, messages.size()) << c.Label;
        EXPECT_EQ(0u, messages[0].find(c.Start)) << messages[0];
        EXPECT_GT(messages[0].size(), c.Start.size()) << "elapsed time follows: " << messages[0];
    }
}

// The shown line is 79 characters plus a final newline or carriage return, 80 in all. Its last
// visible column, index 78, is padding. The logged message is the same text as the start of the
// shown line.
TEST(ClusterPrint, VerboseLineFillsTheTerminalLineAndEndsByNewlineOrReturn)
{
    // The tests' standard output is no terminal, so the line is 79 wide.
    for (const bool newline : {true, false}) {
        CapturedLog log;
        Utility::Stopwatch timer;
        testing::internal::CaptureStderr();
        Print("Consensus", true, timer, newline);
        const std::string shown = testing::internal::GetCapturedStderr();
        ASSERT_EQ(80u, shown.size()) << shown;
        EXPECT_EQ(newline ? '\n' : '\r', shown.back());
        EXPECT_EQ(0u, shown.find("Consensus" + std::string(16, ' ') + ": "));
        EXPECT_EQ(' ', shown[78]);
        const auto messages = log.Messages();
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ(shown.substr(0, messages[0].size()), messages[0]);
    }
}

// In each pattern a count in parentheses comes before the elapsed time it belongs to. A count of
// -1 drops only the parenthesised count, and the times stay, so with all three at -1 the rest is
// one run of text without parentheses.
TEST(ClusterPrint, ProgressLineShowsThreeTimesWithTheirCounts)
{
    struct Case
    {
        int A, B, C;
        std::string Pattern;
    };
    const std::string label = "Aligning Linear" + std::string(10, ' ') + ": ";
    const std::vector<Case> cases{
        {12, 7, 300, label + R"(\(12\) [^()]+ \(7\) [^()]+ \(300\) [^()]+)"},
        {-1, -1, -1, label + R"([^()]+)"},
        {-1, 4, -1, label + R"([^()]+ \(4\) [^()]+)"},
    };
    for (const auto& c : cases) {
        CapturedLog log;
        Utility::Stopwatch a;
        Utility::Stopwatch b;
        Utility::Stopwatch d;
        Print("Aligning Linear", false, a, b, d, false, c.A, c.B, c.C);
        const auto messages = log.Messages();
        ASSERT_EQ(1u, messages.size());
        EXPECT_TRUE(std::regex_match(messages[0], std::regex{c.Pattern})) << messages[0];
    }
}

// Batch i holds i and i + 100, so each of the 74 values must be seen exactly once for 1, 2 and 4
// threads.
TEST(ClusterTasks, EveryBatchRunsOnceWhateverTheThreadCount)
{
    for (const size_t threads : {size_t{1}, size_t{2}, size_t{4}}) {
        std::vector<std::vector<int>> batches;
        for (int i = 0; i < 37; ++i)
            batches.push_back({i, i + 100});
        // The counters are atomic because batches may run on several threads at once.
        std::vector<std::atomic<int>> seen(200);
        internal::RunBatches(batches, threads, [&seen](std::vector<int>& batch) {
            for (const int value : batch)
                ++seen[value];
        });
        for (int i = 0; i < 37; ++i) {
            EXPECT_EQ(1, seen[i].load()) << threads << " threads, batch " << i;
            EXPECT_EQ(1, seen[i + 100].load()) << threads << " threads, batch " << i;
        }
    }
}

// With 50 batches and batch 3 throwing, the runtime_error must come out of RunBatches for 1, 2 and
// 3 threads rather than leaving the call waiting.
TEST(ClusterTasks, FailedBatchReachesTheCallerInsteadOfAHang)
{
    // Enough batches that later submissions meet the failure as well.
    for (const size_t threads : {size_t{1}, size_t{2}, size_t{3}}) {
        std::vector<int> batches(50);
        for (int i = 0; i < 50; ++i)
            batches[i] = i;
        EXPECT_THROW(internal::RunBatches(batches, threads,
                                          [](int& batch) {
                                              if (batch == 3) throw std::runtime_error{"bad batch"};
                                          }),
                     std::runtime_error)
            << threads << " threads";
    }
}
