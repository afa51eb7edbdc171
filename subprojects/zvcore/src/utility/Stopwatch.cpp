/*
 * Measures elapsed wall time as steady-clock nanoseconds since the mark Reset sets; Freeze fixes
 * the end point so reads repeat until the next Reset, and FormatDuration writes nanoseconds as
 * adjacent units.
 */
#include "utility/Stopwatch.h"

#include <sys/resource.h>

#include <chrono>

namespace Zorvik {
namespace Utility {

namespace {

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void AppendPart(std::string& text, int64_t value, const char* unit, bool shown)
{
    if (!shown) return;
    text += std::to_string(value);
    text += unit;
}

}  // namespace

Stopwatch::Stopwatch() { Reset(); }

void Stopwatch::Reset()
{
    start_ = Now();
    frozen_ = false;
}

void Stopwatch::Freeze()
{
    frozen_ = true;
    stop_ = Now();
}

int64_t Stopwatch::ElapsedNanoseconds() const { return (frozen_ ? stop_ : Now()) - start_; }

float Stopwatch::ElapsedMilliseconds() const
{
    // The integer division truncates before the cast: 1999999 ns gives 1.0, so ElapsedSeconds also
    // moves in whole milliseconds.
    return static_cast<float>(ElapsedNanoseconds() / 1000000);
}

float Stopwatch::ElapsedSeconds() const { return ElapsedMilliseconds() / 1000.0f; }

std::string Stopwatch::ElapsedTime() const { return FormatDuration(ElapsedNanoseconds()); }

double Stopwatch::CpuTime()
{
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Microsecond and second parts are summed separately: user 1 s 600000 us plus system 0 s
    // 500000 us gives 1.1 + 1 = 2.1 s.
    return static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 0.000001 +
           static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
}

std::string Stopwatch::FormatDuration(int64_t n)
{
    const int64_t d = n / 86400000000000LL;
    const int64_t h = (n / 3600000000000LL) % 24;
    const int64_t m = (n / 60000000000LL) % 60;
    const int64_t s = (n / 1000000000LL) % 60;
    const int64_t ms = (n / 1000000LL) % 1000;
    const int64_t us = (n / 1000LL) % 1000;
    const int64_t ns = n % 1000;

    std::string text;
    AppendPart(text, d, "d ", d > 0);
    AppendPart(text, h, "h ", h > 0);
    // A unit is hidden when the unit two places larger is nonzero: 61.5 s gives m=1, s=1, ms=500,
    // and ms is dropped, so the text is "1m 1s ".
    AppendPart(text, m, "m ", m > 0 && d == 0);
    AppendPart(text, s, "s ", s > 0 && h == 0);
    AppendPart(text, ms, "ms ", ms > 0 && m == 0);
    AppendPart(text, us, "us ", us > 0 && s == 0);
    AppendPart(text, ns, "ns ", ns > 0 && ms == 0);
    return text;
}

}  // namespace Utility
}  // namespace Zorvik
