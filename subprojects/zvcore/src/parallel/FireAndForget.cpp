/*
 * Runs tasks on worker threads fed from one bounded queue under one mutex. Push waits on popped_
 * while the queue is full, and workers wait on pushed_. An empty optional is the end marker:
 * StopWorkers queues it on close, and RecordFailure queues it after clearing the queue. The first
 * failure is kept and handed to the owner once, through Push, Finalize or the destructor.
 */
#include "parallel/FireAndForget.h"

#include <stdexcept>

#include "logging/CrashHandlers.h"

namespace Zorvik {
namespace Parallel {

FireAndForget::FireAndForget(size_t numThreads, size_t queueMultiplier)
    : capacity_{numThreads * queueMultiplier}, uncaughtAtConstruction_{std::uncaught_exceptions()}
{
    if (numThreads == 0 || queueMultiplier == 0)
        throw std::invalid_argument{"FireAndForget - thread count and multiplier must be at least 1"};
    try {
        for (size_t i = 0; i < numThreads; ++i)
            workers_.emplace_back(&FireAndForget::Worker, this);
    } catch (...) {
        // Workers already started must not outlive a pool that never existed.
        StopWorkers();
        throw;
    }
}

FireAndForget::~FireAndForget() noexcept(false)
{
    StopWorkers();
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock{mutex_};
        // A failure that Push or Finalize has already rethrown is not thrown a second time here.
        if (!failureDelivered_) failure = failure_;
        failureDelivered_ = true;
    }
    // The failure is thrown only when no exception has started unwinding since construction,
    // because throwing during unwinding would call std::terminate.
    if (failure && std::uncaught_exceptions() <= uncaughtAtConstruction_)
        std::rethrow_exception(failure);
}

void FireAndForget::Push(Task task)
{
    {
        std::unique_lock<std::mutex> lock{mutex_};
        while (true) {
            if (failure_) {
                failureDelivered_ = true;
                std::rethrow_exception(failure_);
            }
            if (closed_) throw std::runtime_error{"FireAndForget - task submitted after Close"};
            if (queue_.size() < capacity_) break;
            popped_.wait(lock);
        }
        queue_.emplace_back(std::move(task));
    }
    pushed_.notify_one();
}

void FireAndForget::Worker()
{
    Logging::UseAlternateSignalStack();
    try {
        while (true) {
            Task task;
            {
                std::unique_lock<std::mutex> lock{mutex_};
                pushed_.wait(lock, [this] { return !queue_.empty(); });
                // The marker is left at the front so that every other worker also sees it and
                // stops.
                if (!queue_.front().has_value()) {
                    lock.unlock();
                    popped_.notify_all();
                    return;
                }
                task = std::move(*queue_.front());
                queue_.pop_front();
            }
            // Wakes a submitter that is blocked on a full queue.
            popped_.notify_all();

            auto result = task.get_future();
            task();
            try {
                // The packaged_task stores a thrown exception in its future, and get() rethrows it
                // here.
                result.get();
            } catch (...) {
                RecordFailure(std::current_exception());
            }
        }
    } catch (...) {
        RecordFailure(std::current_exception());
    }
}

void FireAndForget::RecordFailure(std::exception_ptr failure)
{
    // Dropped tasks are destroyed after the lock is released: their captured
    // objects may run code of their own when they go.
    std::deque<std::optional<Task>> dropped;
    {
        std::lock_guard<std::mutex> lock{mutex_};
        // Only the first failure is kept, and later ones are discarded.
        if (!failure_) failure_ = failure;
        // Stop taking work: drop what waits and let every worker see the end.
        dropped.swap(queue_);
        queue_.emplace_back(std::nullopt);
    }
    pushed_.notify_all();
    popped_.notify_all();
}

void FireAndForget::StopWorkers() noexcept
{
    {
        std::lock_guard<std::mutex> lock{mutex_};
        if (!closed_) {
            closed_ = true;
            queue_.emplace_back(std::nullopt);
        }
    }
    pushed_.notify_all();
    popped_.notify_all();
    for (auto& worker : workers_) {
        // The joinable check makes a second call, such as Close followed by the destructor, skip
        // threads that were already joined.
        if (worker.joinable()) worker.join();
    }
}

void FireAndForget::Close() { Finalize(); }

void FireAndForget::Finalize()
{
    StopWorkers();
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock{mutex_};
        // Finalize rethrows the failure at most once, even after Push has delivered it, and later
        // calls return normally.
        if (!finalizeDelivered_) failure = failure_;
        finalizeDelivered_ = true;
        failureDelivered_ = true;
    }
    if (failure) std::rethrow_exception(failure);
}

bool FireAndForget::Failed() const
{
    std::lock_guard<std::mutex> lock{mutex_};
    return static_cast<bool>(failure_);
}

}  // namespace Parallel
}  // namespace Zorvik
