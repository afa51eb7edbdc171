// Costs of the core services that run per record or per task: log statements
// (written and filtered out), pool hand-over, and command-line parsing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/Interface.h"
#include "cli/Parser.h"
#include "logging/Logging.h"
#include "parallel/FireAndForget.h"
#include "parallel/WorkQueue.h"

namespace {

// Discards all output but reports every write as succeeded (overflow returns c, xsputn returns n),
// so the stream never enters a failed state and the timings count the logger's own work, not I/O.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// With ThreadRange, each thread runs this function, so each thread builds its own buffer, stream
// and logger; UseRealTime reports wall-clock time across threads.
void BM_LogWritten(benchmark::State& state)
{
    NullBuffer buffer;
    std::ostream out{&buffer};
    Zorvik::Logging::Logger logger{out, Zorvik::Logging::LogLevel::INFO};
    for (auto _ : state)
        ZV_LOG_TO(logger, INFO) << "record " << 12345 << " kept";
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogWritten)->ThreadRange(1, 8)->UseRealTime();

// The statement's DEBUG level is below the logger's WARN threshold, so this times the cost of a
// suppressed statement.
void BM_LogFilteredOut(benchmark::State& state)
{
    NullBuffer buffer;
    std::ostream out{&buffer};
    Zorvik::Logging::Logger logger{out, Zorvik::Logging::LogLevel::WARN};
    for (auto _ : state)
        ZV_LOG_TO(logger, DEBUG) << "record " << 12345 << " kept";
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogFilteredOut);

void BM_FireAndForgetTasks(benchmark::State& state)
{
    const auto threads = static_cast<size_t>(state.range(0));
    // The pool is built inside the timed loop, so each iteration also pays for creating it and for
    // Finalize; sum is read only after Finalize.
    for (auto _ : state) {
        std::atomic<long> sum{0};
        Zorvik::Parallel::FireAndForget pool{threads, 2};
        for (int i = 0; i < 10000; ++i)
            pool.Submit([&sum](int v) { sum += v; }, i);
        pool.Finalize();
        benchmark::DoNotOptimize(sum.load());
    }
    // The 10000 here must match the submit count in the loop.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FireAndForgetTasks)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

void BM_WorkQueueTasks(benchmark::State& state)
{
    for (auto _ : state) {
        long sum = 0;
        Zorvik::Parallel::WorkQueue<int> queue{2, 2};
        // The consumer starts before any Submit so results are drained while tasks are still being
        // queued; only this thread writes sum, and join makes its total visible without an atomic.
        std::thread consumer{[&] { queue.TakeResults([&sum](int v) { sum += v; }); }};
        for (int i = 0; i < 10000; ++i)
            queue.Submit([i] { return i; });
        queue.Finalize();
        consumer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WorkQueueTasks)->UseRealTime();

void BM_ParseCommandLine(benchmark::State& state)
{
    using namespace Zorvik::CLI;
    // The interface and parser are built once outside the loop, so only Parse is timed.
    Interface iface{"tool"};
    iface.AddHelpOption(DefaultHelpOption());
    iface.AddVerboseOption(DefaultVerboseOption());
    iface.AddOptions({Option{"numthreads", std::vector<std::string>{"j", "num-threads"}, "", nlohmann::json(0)},
                      Option{"log_file", std::string{"log-file"}, "", nlohmann::json("")}});
    // Covers a positional, a short option with a separate value, a long option with "=", and a
    // flag.
    const std::vector<std::string> args{"tool", "in.bam", "-j", "8", "--log-file=x.log", "-v", "out.bam"};
    Parser parser{iface};
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.Parse(args));
}
BENCHMARK(BM_ParseCommandLine);

}  // namespace

BENCHMARK_MAIN();
