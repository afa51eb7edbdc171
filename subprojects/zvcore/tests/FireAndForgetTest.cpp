/*
 * Tests a fixed pool of worker threads that runs submitted callables and returns no results, using
 * only the pool's public calls. Tasks go in through Submit. The queue holds the thread count times
 * the second constructor argument, and Close or Finalize end the pool. The first exception a task
 * throws marks the pool as Failed, makes later Submit calls throw, and is rethrown once by
 * Finalize or the destructor. Latch gates hold workers still, so queue and failure states can be
 * set up before the workers move.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Latch.h"
#include "parallel/FireAndForget.h"

using Zorvik::Parallel::FireAndForget;
using Zorvik::tests::Latch;

// Arguments after the callable are passed to it. The values 1 to 100 add 5050 and the
// argument-less task adds 1000, so a sum of 6050 shows that every task ran exactly once.
TEST(Parallel_FireAndForget, runs_every_task_with_its_arguments)
{
    std::atomic<int> sum{0};
    {
        FireAndForget pool{4, 2};
        for (int i = 1; i <= 100; ++i)
            pool.Submit([&sum](int value) { sum += value; }, i);
        pool.Submit([&sum] { sum += 1000; });
        pool.Finalize();
    }
    EXPECT_EQ(5050 + 1000, sum.load());
}

TEST(Parallel_FireAndForget, one_worker_runs_tasks_in_submission_order)
{
    std::vector<int> order;
    // With a single worker, tasks run in the order they were queued, so order needs no lock. The
    // vector is read right after Close, so the test relies on Close returning only after the
    // queued tasks ran.
    FireAndForget pool{1, 3};
    for (int i = 0; i < 20; ++i)
        pool.Submit([&order, i] { order.push_back(i); });
    pool.Close();
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[i] = i;
    EXPECT_EQ(expected, order);
}

// Four gated tasks keep all four workers busy, then eight more fill the 4 × 2 queue. The ninth
// Submit runs on its own thread and must block until the gate opens.
TEST(Parallel_FireAndForget, queue_holds_threads_times_multiplier_then_submit_waits)
{
    FireAndForget pool{4, 2};
    Latch running{4};
    Latch gate{1};
    std::atomic<bool> released{false};
    for (int i = 0; i < 4; ++i)
        pool.Submit([&] {
            running.CountDown();
            gate.Wait();
        });
    running.Wait();  // all four workers are busy
    for (int i = 0; i < 8; ++i)
        pool.Submit([] {});  // eight fit into the queue without waiting
    std::atomic<bool> releasedSeenByNinth{false};
    std::thread ninth{[&] {
        pool.Submit([] {});
        releasedSeenByNinth = released.load();
    }};
    // released is set before the gate opens. So the ninth thread could only read false if its
    // Submit had returned while every worker was still held.
    released = true;
    gate.CountDown();
    ninth.join();
    EXPECT_TRUE(releasedSeenByNinth.load());
    pool.Finalize();
}

// One worker and a gated first task let two more tasks queue behind the failure before it happens.
TEST(Parallel_FireAndForget, first_failure_stops_the_pool_and_reaches_the_owner)
{
    FireAndForget pool{1, 4};
    Latch gate{1};
    std::atomic<int> ranAfter{0};
    pool.Submit([&] {
        gate.Wait();
        throw std::runtime_error{"first"};
    });
    pool.Submit([&] { ++ranAfter; });
    pool.Submit([&] { throw std::runtime_error{"second"}; });
    gate.CountDown();
    // Failed is polled because the exception is raised on the worker thread, which sends no other
    // signal back.
    while (!pool.Failed())
        std::this_thread::yield();
    EXPECT_THROW(pool.Submit([] {}), std::runtime_error);
    try {
        pool.Finalize();
        FAIL();
    } catch (const std::runtime_error& e) {
        // Only the first exception is kept. The task that would throw "second" is dropped along
        // with the counting task and never runs.
        EXPECT_STREQ("first", e.what());
    }
    EXPECT_EQ(0, ranAfter.load());  // work queued behind a failure is dropped
    EXPECT_NO_THROW(pool.Finalize());  // delivered once
}

// The first block leaves scope normally, so the destructor rethrows the task's error. The second
// block throws while the pool has already failed, and a destructor that threw during that
// unwinding would call std::terminate.
TEST(Parallel_FireAndForget, destructor_rethrows_only_when_not_unwinding)
{
    try {
        FireAndForget pool{2, 2};
        pool.Submit([] { throw std::runtime_error{"task"}; });
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("task", e.what());
    }

    try {
        FireAndForget pool{2, 2};
        pool.Submit([] { throw std::runtime_error{"task"}; });
        while (!pool.Failed())
            std::this_thread::yield();
        throw std::logic_error{"outer"};
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("outer", e.what());  // no terminate: the pool kept quiet while unwinding
    }
}

// Close returns at once when no tasks are queued, and a pool of zero threads is refused in the
// constructor.
TEST(Parallel_FireAndForget, idle_pool_closes_at_once_and_refuses_late_tasks)
{
    FireAndForget pool{3, 1};
    pool.Close();
    EXPECT_THROW(pool.Submit([] {}), std::runtime_error);
    EXPECT_THROW((FireAndForget{0, 2}), std::invalid_argument);
}

// One worker is busy and the 1 × 2 queue is full, so the third Submit must wait. The opener sets
// opened only after submitting counts down just before that Submit. So opened reads true only if
// Submit waited until the gate let the worker go.
TEST(Parallel_FireAndForget, full_queue_holds_the_submitter_until_a_worker_takes_a_task)
{
    FireAndForget pool{1, 2};
    Latch running{1};
    Latch gate{1};
    Latch submitting{1};
    std::atomic<bool> opened{false};
    pool.Submit([&] {
        running.CountDown();
        gate.Wait();
    });
    running.Wait();
    pool.Submit([] {});
    pool.Submit([] {});  // the queue is full now
    std::thread opener{[&] {
        submitting.Wait();
        opened = true;
        gate.CountDown();
    }};
    submitting.CountDown();
    pool.Submit([] {});  // returns only once the worker is free to take a task
    EXPECT_TRUE(opened.load());
    opener.join();
    pool.Finalize();
}

TEST(Parallel_FireAndForget, dropped_tasks_may_use_the_pool_when_they_are_destroyed)
{
    FireAndForget pool{1, 4};
    Latch gate{1};
    std::atomic<bool> sawFailure{false};
    pool.Submit([&] {
        gate.Wait();
        throw std::runtime_error{"first"};
    });
    {
        // The deleter runs when the last copy, held by the dropped task, goes.
        std::shared_ptr<void> probe{nullptr, [&](void*) { sawFailure = pool.Failed(); }};
        pool.Submit([probe] {});
    }
    gate.CountDown();
    EXPECT_THROW(pool.Finalize(), std::runtime_error);
    EXPECT_TRUE(sawFailure.load());
}
