/*
 * Tests for WorkQueue, checked only through its public calls. Tasks go in through Submit on the
 * producer thread, and one consumer thread drains the results through TakeResults. The tests pin
 * down five behaviours: results keep submission order, Close ends an idle consumer, Submit blocks
 * on a full backlog, failures reach both producer and consumer, and destruction does not hang.
 * Latch objects force the interleavings that each case needs, so no test depends on timing luck.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Latch.h"
#include "parallel/WorkQueue.h"

using Zorvik::Parallel::WorkQueue;
using Zorvik::tests::Latch;

TEST(Parallel_WorkQueue, results_arrive_in_submission_order_whatever_the_run_times)
{
    std::vector<int> received;
    // Task 0 waits on this latch until tasks 1 to 3 have counted it down, so task 0 is sure to
    // finish after them.
    Latch othersDone{3};
    {
        // Four threads let tasks 0 to 3 run at once, so the results of tasks 1 to 3 are ready
        // before task 0's.
        WorkQueue<int> queue{4, 2};
        auto consumer = std::async(std::launch::async, [&] {
            queue.TakeResults([&](int value) { received.push_back(value); });
        });
        // The first task finishes last of the first four.
        queue.Submit([&] {
            othersDone.Wait();
            return 0;
        });
        for (int i = 1; i < 4; ++i)
            queue.Submit([&othersDone](int v) {
                othersDone.CountDown();
                return v;
            }, i);
        for (int i = 4; i < 200; ++i)
            queue.Submit([i] { return i; });
        // Finalize comes before consumer.get(), since the consumer only returns once the queue is
        // finalized.
        queue.Finalize();
        consumer.get();
    }
    std::vector<int> expected(200);
    for (int i = 0; i < 200; ++i)
        expected[i] = i;
    // The 200 results still arrive in order 0 to 199, even though task 0 finished after tasks 1 to
    // 3.
    EXPECT_EQ(expected, received);
}

TEST(Parallel_WorkQueue, close_without_tasks_ends_the_consumer)
{
    WorkQueue<int> queue{2, 2};
    int calls = 0;
    queue.Close();
    // The call is made on the test thread itself, so a hang here would hang the test.
    queue.TakeResults([&](int) { ++calls; });
    EXPECT_EQ(0, calls);
}

TEST(Parallel_WorkQueue, submit_waits_when_threads_times_multiplier_tasks_wait)
{
    // With two threads and a multiplier of two, four tasks may wait while two are running.
    WorkQueue<int> queue{2, 2};
    Latch running{2};
    Latch gate{1};
    std::atomic<bool> released{false};
    for (int i = 0; i < 2; ++i)
        queue.Submit([&] {
            running.CountDown();
            gate.Wait();
            return 0;
        });
    // Both running tasks are now inside gate.Wait(), so the next four Submit calls only fill the
    // waiting room.
    running.Wait();
    for (int i = 0; i < 4; ++i)
        queue.Submit([] { return 1; });
    std::atomic<bool> releasedSeenByFifth{false};
    // A fifth Submit must block, so this thread should only read released after it has become
    // true.
    std::thread fifth{[&] {
        queue.Submit([] { return 1; });
        releasedSeenByFifth = released.load();
    }};
    int sum = 0;
    auto consumer = std::async(std::launch::async, [&] { queue.TakeResults([&](int v) { sum += v; }); });
    // released is set before the gate opens, so a Submit that returned early would have read
    // false.
    released = true;
    gate.CountDown();
    fifth.join();
    queue.Finalize();
    consumer.get();
    EXPECT_TRUE(releasedSeenByFifth.load());
    // The two gated tasks each return 0 and the five others each return 1, giving 5.
    EXPECT_EQ(5, sum);
}

TEST(Parallel_WorkQueue, failing_task_stops_delivery_and_reaches_producer_and_owner)
{
    WorkQueue<int> queue{2, 2};
    std::vector<int> received;
    auto consumer = std::async(std::launch::async, [&] {
        queue.TakeResults([&](int v) { received.push_back(v); });
    });
    queue.Submit([] { return 1; });
    queue.Submit([]() -> int { throw std::runtime_error{"bad task"}; });
    // Polling Failed() ensures the next Submit runs after the failure has been recorded.
    while (!queue.Failed())
        std::this_thread::yield();
    // Once the queue has failed, Submit rethrows instead of queueing the task.
    EXPECT_THROW(queue.Submit([] { return 3; }), std::runtime_error);
    try {
        // Finalize rethrows the task's own exception, so its message survives.
        queue.Finalize();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("bad task", e.what());
    }
    consumer.get();
    // Only the result produced before the failing task is delivered.
    EXPECT_EQ(std::vector<int>{1}, received);
}

TEST(Parallel_WorkQueue, failing_callback_stops_everything)
{
    // A multiplier of one keeps the backlog small, so the consumer's failure stops the loop long
    // before 1000 tasks.
    WorkQueue<int> queue{2, 1};
    auto consumer = std::async(std::launch::async, [&] {
        queue.TakeResults([](int v) {
            if (v == 5) throw std::runtime_error{"consumer"};
        });
    });
    try {
        for (int i = 0; i < 1000; ++i)
            queue.Submit([i] { return i; });
        queue.Finalize();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("consumer", e.what());
    }
    // TakeResults returns without throwing after its callback has failed; an exception here would
    // fail the test.
    consumer.get();
}

TEST(Parallel_WorkQueue, destruction_without_close_or_consumer_does_not_hang)
{
    std::atomic<int> ran{0};
    {
        WorkQueue<int> queue{2, 1};
        for (int i = 0; i < 2; ++i)
            queue.Submit([&ran] { return ++ran; });
    }
    // No consumer drains the results, so either task may or may not have run by the time the queue
    // is destroyed.
    EXPECT_LE(ran.load(), 2);
}
