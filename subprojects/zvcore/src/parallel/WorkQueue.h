#ifndef ZVCORE_PARALLEL_WORKQUEUE_H
#define ZVCORE_PARALLEL_WORKQUEUE_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "logging/CrashHandlers.h"

namespace Zorvik {
namespace Parallel {

/// A bounded thread pool whose results reach one consumer in submission
/// order. Use: construct; run TakeResults on a thread of its own; Submit from
/// one producer; Finalize (or Close, then wait for the consumer); destroy.
///
/// The first failure (a task that throws, or a consumer callback that
/// throws) is kept: no further task starts, Submit rethrows it, the consumer
/// stops, and Finalize rethrows it on the calling thread. Nobody is left
/// waiting: workers, producer and consumer all see the failure.
template <typename T>
class WorkQueue
{
public:
    WorkQueue(size_t numThreads, size_t multiplier = 2)
        : capacity_{numThreads * multiplier}, uncaughtAtConstruction_{std::uncaught_exceptions()}
    {
        if (numThreads == 0 || multiplier == 0)
            throw std::invalid_argument{"WorkQueue - thread count and multiplier must be at least 1"};
        try {
            for (size_t i = 0; i < numThreads; ++i)
                workers_.emplace_back(&WorkQueue::Worker, this);
        } catch (...) {
            Abort();
            JoinWorkers();
            throw;
        }
    }

    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    /// Stops the workers (also without Close, also with no consumer left)
    /// and joins them. An undelivered failure is rethrown unless the stack is
    /// already unwinding.
    ~WorkQueue() noexcept(false)
    {
        Abort();
        JoinWorkers();
        std::exception_ptr failure = TakeUndeliveredFailure();
        if (failure && std::uncaught_exceptions() <= uncaughtAtConstruction_)
            std::rethrow_exception(failure);
    }

    /// Queues f(args...), waiting while the task queue is full. Rethrows a
    /// stored failure instead.
    template <typename F, typename... Args>
    void Submit(F&& f, Args&&... args)
    {
        // The task's value or exception goes to its future for the consumer;
        // a failure also stops the queue at once, so nothing else starts.
        Task task{[this, fn = std::forward<F>(f),
                   tuple = std::make_tuple(std::forward<Args>(args)...)]() mutable -> T {
            try {
                return std::apply(fn, std::move(tuple));
            } catch (...) {
                RecordFailure(std::current_exception());
                throw;
            }
        }};
        {
            std::unique_lock<std::mutex> lock{mutex_};
            while (true) {
                if (failure_) {
                    failureDelivered_ = true;
                    std::rethrow_exception(failure_);
                }
                if (closed_) throw std::runtime_error{"WorkQueue - task submitted after Close"};
                if (tasks_.size() < capacity_) break;
                forProducerAndConsumer_.wait(lock);
            }
            tasks_.emplace_back(std::move(task));
        }
        forWorkers_.notify_one();
    }

    /// Queues the end marker behind the last task; rethrows a failure that
    /// is already known.
    void Close()
    {
        {
            std::lock_guard<std::mutex> lock{mutex_};
            if (!closed_) {
                closed_ = true;
                tasks_.emplace_back(std::nullopt);
            }
        }
        forWorkers_.notify_all();
        std::lock_guard<std::mutex> lock{mutex_};
        if (failure_ && !failureDelivered_) {
            failureDelivered_ = true;
            std::rethrow_exception(failure_);
        }
    }

    /// Closes, waits for every worker, and rethrows the first failure. The
    /// consumer must still be taking results (or have stopped on a failure).
    void Finalize()
    {
        {
            std::lock_guard<std::mutex> lock{mutex_};
            if (!closed_) {
                closed_ = true;
                tasks_.emplace_back(std::nullopt);
            }
        }
        forWorkers_.notify_all();
        JoinWorkers();
        std::exception_ptr failure;
        {
            std::lock_guard<std::mutex> lock{mutex_};
            if (!finalizeDelivered_) failure = failure_;
            finalizeDelivered_ = true;
            failureDelivered_ = true;
        }
        if (failure) std::rethrow_exception(failure);
    }

    /// Hands every result, in submission order, to the callback; returns at
    /// the end marker or at the first failure (which it stores).
    void TakeResults(const std::function<void(T)>& callback)
    {
        try {
            while (true) {
                std::deque<std::optional<std::future<T>>> batch;
                {
                    std::unique_lock<std::mutex> lock{mutex_};
                    forProducerAndConsumer_.wait(lock, [this] { return !results_.empty(); });
                    batch.swap(results_);
                }
                forWorkers_.notify_all();
                for (auto& result : batch) {
                    if (!result.has_value()) return;
                    callback(result->get());
                }
            }
        } catch (...) {
            RecordFailure(std::current_exception());
        }
    }

    bool Failed() const
    {
        std::lock_guard<std::mutex> lock{mutex_};
        return static_cast<bool>(failure_);
    }

private:
    using Task = std::packaged_task<T()>;

    void Worker()
    {
        Logging::UseAlternateSignalStack();
        try {
            while (true) {
                Task task;
                {
                    std::unique_lock<std::mutex> lock{mutex_};
                    forWorkers_.wait(lock, [this] {
                        return aborted_ || failure_ ||
                               (!tasks_.empty() && results_.size() < capacity_);
                    });
                    if (aborted_ || failure_ || !tasks_.front().has_value()) {
                        results_.emplace_back(std::nullopt);
                        lock.unlock();
                        forProducerAndConsumer_.notify_all();
                        forWorkers_.notify_all();
                        return;
                    }
                    task = std::move(*tasks_.front());
                    tasks_.pop_front();
                    results_.emplace_back(task.get_future());
                }
                forProducerAndConsumer_.notify_all();
                forWorkers_.notify_one();
                task();
            }
        } catch (...) {
            RecordFailure(std::current_exception());
            std::lock_guard<std::mutex> lock{mutex_};
            results_.emplace_back(std::nullopt);
        }
        forProducerAndConsumer_.notify_all();
    }

    void RecordFailure(std::exception_ptr failure)
    {
        {
            std::lock_guard<std::mutex> lock{mutex_};
            if (!failure_) failure_ = failure;
        }
        forProducerAndConsumer_.notify_all();
        forWorkers_.notify_all();
    }

    void Abort() noexcept
    {
        {
            std::lock_guard<std::mutex> lock{mutex_};
            aborted_ = true;
        }
        forWorkers_.notify_all();
        forProducerAndConsumer_.notify_all();
    }

    void JoinWorkers() noexcept
    {
        for (auto& worker : workers_) {
            if (worker.joinable()) worker.join();
        }
    }

    std::exception_ptr TakeUndeliveredFailure()
    {
        std::lock_guard<std::mutex> lock{mutex_};
        if (failureDelivered_) return nullptr;
        failureDelivered_ = true;
        return failure_;
    }

    std::vector<std::thread> workers_;
    std::deque<std::optional<Task>> tasks_;
    std::deque<std::optional<std::future<T>>> results_;
    std::condition_variable forProducerAndConsumer_;
    std::condition_variable forWorkers_;
    std::exception_ptr failure_;
    bool failureDelivered_ = false;   // the owner has seen it
    bool finalizeDelivered_ = false;  // Finalize has rethrown it
    bool closed_ = false;
    bool aborted_ = false;
    mutable std::mutex mutex_;
    size_t capacity_;
    int uncaughtAtConstruction_;
};

}  // namespace Parallel
}  // namespace Zorvik

#endif  // ZVCORE_PARALLEL_WORKQUEUE_H
