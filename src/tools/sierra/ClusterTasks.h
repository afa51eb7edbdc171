#ifndef TAVRIN3_SIERRA_CLUSTERTASKS_H
#define TAVRIN3_SIERRA_CLUSTERTASKS_H

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "parallel/FireAndForget.h"

namespace Zorvik {
namespace internal {

/// Logs `text` at FATAL under the given function name and ends the process
/// with exit status 1 (the logger writes its queue at exit).
[[noreturn]] void FatalExit(const char* function, const std::string& text);

/// In verbose mode, shows a step's label until its timing line replaces it.
void VerboseLabel(bool verbose, const std::string& label);

/// Runs body(batch) for every batch: on the calling thread with fewer than
/// two threads, else on a pool of `threads` workers with a queue of twice as
/// many batches. Waits for every batch; a batch that throws stops the wait
/// and its exception is rethrown here, so no caller waits forever.
template <typename Batch, typename Body>
void RunBatches(std::vector<Batch>& batches, size_t threads, const Body& body)
{
    if (threads < 2) {
        for (auto& batch : batches)
            body(batch);
        return;
    }
    // The counter outlives the pool: should a submission rethrow a task's
    // failure, the pool's destruction joins workers that may still lower it.
    std::atomic<int> pending{0};
    Parallel::FireAndForget pool{threads, 2};
    for (auto& batch : batches) {
        ++pending;
        pool.Submit(
            [&pending, &body](Batch own) {
                body(own);
                --pending;
            },
            std::move(batch));
    }
    while (pending.load() > 0 && !pool.Failed())
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    pool.Finalize();
}

}  // namespace internal
}  // namespace Zorvik

#endif  // TAVRIN3_SIERRA_CLUSTERTASKS_H
