/*
 * Formats time points as UTC text in two styles, a compact dataset stamp and an ISO 8601 stamp.
 * Split turns a time point into whole seconds and milliseconds. FormatUtc renders the seconds
 * through strftime, and the two stamp helpers each append the milliseconds in their own way.
 */
#include "dataset/Timestamp.h"

#include <cstdint>
#include <cstdio>

namespace Zorvik {
namespace BAM {
namespace internal {

namespace {

struct SplitTime
{
    std::time_t seconds;
    int milliseconds;
};

SplitTime Split(const std::chrono::system_clock::time_point& tp)
{
    const std::int64_t ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(tp.time_since_epoch()).count();
    // Floor division by hand. For -1.5 s, truncation gives s = -1 and rest = -500000000; the
    // correction below then makes s = -2 and rest = 500000000, which is 500 ms.
    std::int64_t s = ns / 1000000000;
    std::int64_t rest = ns - s * 1000000000;
    if (rest < 0) {  // times before the epoch still give 0..999 ms
        --s;
        rest += 1000000000;
    }
    return {static_cast<std::time_t>(s), static_cast<int>(rest / 1000000)};
}

std::string FormatUtc(std::time_t seconds, const char* pattern)
{
    std::tm utc{};
    gmtime_r(&seconds, &utc);  // thread-safe form
    char buffer[64];
    // strftime returns 0 when the text would not fit, which yields an empty string here.
    const std::size_t n = std::strftime(buffer, sizeof(buffer), pattern, &utc);
    return std::string(buffer, n);
}

std::string DataSetStamp(SplitTime t)
{
    std::string result = FormatUtc(t.seconds, "%y%m%d_%H%M%S");
    if (t.milliseconds > 0) result += std::to_string(t.milliseconds);
    return result;
}

std::string IsoStamp(SplitTime t)
{
    std::string result = FormatUtc(t.seconds, "%FT%T");
    if (t.milliseconds > 0) {
        char ms[16];
        std::snprintf(ms, sizeof(ms), ".%03d", t.milliseconds);
        result += ms;
    }
    return result + "Z";
}

}  // namespace

std::string FormatDataSetTimestamp(const std::chrono::system_clock::time_point& tp)
{
    return DataSetStamp(Split(tp));
}

std::string FormatDataSetTimestamp(std::time_t seconds) { return DataSetStamp({seconds, 0}); }

std::string CurrentDataSetTimestamp()
{
    return FormatDataSetTimestamp(std::chrono::system_clock::now());
}

std::string ToIso8601Timestamp(const std::chrono::system_clock::time_point& tp)
{
    return IsoStamp(Split(tp));
}

std::string ToIso8601Timestamp(std::time_t seconds) { return IsoStamp({seconds, 0}); }

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
