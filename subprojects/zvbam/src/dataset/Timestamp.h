#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace Zorvik {
namespace BAM {
namespace internal {

// Dataset time stamp: UTC "%y%m%d_%H%M%S", then the milliseconds in decimal
// (not padded) when they are above 0.
std::string FormatDataSetTimestamp(const std::chrono::system_clock::time_point& tp);
std::string FormatDataSetTimestamp(std::time_t seconds);
std::string CurrentDataSetTimestamp();

// ISO 8601 time stamp: UTC "%FT%T", then '.' and three-digit milliseconds
// when they are above 0, then "Z".
std::string ToIso8601Timestamp(const std::chrono::system_clock::time_point& tp);
std::string ToIso8601Timestamp(std::time_t seconds);

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
