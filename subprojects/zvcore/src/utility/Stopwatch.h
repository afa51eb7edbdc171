#ifndef ZVCORE_UTILITY_STOPWATCH_H
#define ZVCORE_UTILITY_STOPWATCH_H

#include <cstdint>
#include <string>

namespace Zorvik {
namespace Utility {

/// Wall-clock durations on the steady clock, and their text form.
class Stopwatch
{
public:
    Stopwatch();

    void Reset();
    void Freeze();

    /// Whole milliseconds (truncated) as a float.
    float ElapsedMilliseconds() const;
    float ElapsedSeconds() const;
    std::string ElapsedTime() const;

    /// User plus system CPU time of the process, in seconds.
    static double CpuTime();

    /// "1d 2h ", "1m 1s ", "1s 500ms ", "42ns "...; empty for zero or less.
    static std::string FormatDuration(int64_t nanoseconds);

private:
    int64_t ElapsedNanoseconds() const;

    int64_t start_ = 0;
    bool frozen_ = false;
    int64_t stop_ = 0;
};

}  // namespace Utility
}  // namespace Zorvik

#endif  // ZVCORE_UTILITY_STOPWATCH_H
