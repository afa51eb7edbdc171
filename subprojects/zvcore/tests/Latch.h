#ifndef ZVCORE_TESTS_LATCH_H
#define ZVCORE_TESTS_LATCH_H

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace Zorvik {
namespace tests {

// A one-shot countdown: Wait returns once CountDown was called `count` times.
class Latch
{
public:
    explicit Latch(size_t count) : count_{count} {}

    void CountDown()
    {
        std::lock_guard<std::mutex> lock{mutex_};
        if (count_ > 0 && --count_ == 0) reached_.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock{mutex_};
        reached_.wait(lock, [this] { return count_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable reached_;
    size_t count_;
};

}  // namespace tests
}  // namespace Zorvik

#endif  // ZVCORE_TESTS_LATCH_H
