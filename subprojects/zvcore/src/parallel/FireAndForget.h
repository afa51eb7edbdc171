#ifndef ZVCORE_PARALLEL_FIREANDFORGET_H
#define ZVCORE_PARALLEL_FIREANDFORGET_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zorvik {
namespace Parallel {

/// A bounded pool of worker threads for tasks without results. At most
/// threads x multiplier tasks wait; a submitter is held back beyond that.
///
/// A task that throws is not lost: the pool keeps the first exception, runs
/// no further task (tasks still queued are dropped) and refuses new ones, and
/// Finalize() (or Close()) rethrows it on the calling thread. Owners should
/// end with Finalize(), which waits for every accepted task, instead of
/// counting tasks themselves: a counter that a failed task never lowers would
/// otherwise wait forever.
class FireAndForget
{
public:
    FireAndForget(size_t numThreads, size_t queueMultiplier = 2);
    FireAndForget(const FireAndForget&) = delete;
    FireAndForget& operator=(const FireAndForget&) = delete;

    /// Joins the workers. A stored exception that neither Submit nor
    /// Finalize() has delivered is rethrown, unless the stack is unwinding.
    ~FireAndForget() noexcept(false);

    /// Queues f(args...) as one task, waiting while the queue is full.
    /// Rethrows the stored exception of an earlier failed task instead.
    template <typename F, typename... Args>
    void Submit(F&& f, Args&&... args)
    {
        Task task{[fn = std::forward<F>(f),
                   tuple = std::make_tuple(std::forward<Args>(args)...)]() mutable {
            std::apply(fn, std::move(tuple));
        }};
        Push(std::move(task));
    }

    /// Queues the end marker: every task accepted before it still runs.
    /// Then waits for the workers and rethrows the first task failure.
    void Close();

    /// The same as Close(); rethrows the failure once, also when Submit has
    /// already rethrown it. Safe to call more than once.
    void Finalize();

    /// Whether a task has failed.
    bool Failed() const;

private:
    using Task = std::packaged_task<void()>;

    void Push(Task task);
    void Worker();
    void StopWorkers() noexcept;
    void RecordFailure(std::exception_ptr failure);

    std::vector<std::thread> workers_;
    std::deque<std::optional<Task>> queue_;
    std::condition_variable popped_;
    std::condition_variable pushed_;
    std::exception_ptr failure_;
    bool failureDelivered_ = false;   // the owner has seen it (Submit or Finalize)
    bool finalizeDelivered_ = false;  // Finalize has rethrown it
    bool closed_ = false;
    mutable std::mutex mutex_;
    size_t capacity_;
    int uncaughtAtConstruction_;
};

}  // namespace Parallel
}  // namespace Zorvik

#endif  // ZVCORE_PARALLEL_FIREANDFORGET_H
