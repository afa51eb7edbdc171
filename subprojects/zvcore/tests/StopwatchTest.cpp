/*
 * Tests Stopwatch in two ways: a table of nanosecond counts compared against the text
 * FormatDuration gives, and a frozen watch that must report the same reading before and after some
 * busy work.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/Stopwatch.h"

using Zorvik::Utility::Stopwatch;

TEST(Utility_Stopwatch, format_duration_table)
{
    constexpr int64_t us = 1000;
    constexpr int64_t ms = 1000 * us;
    constexpr int64_t s = 1000 * ms;
    constexpr int64_t m = 60 * s;
    constexpr int64_t h = 60 * m;
    constexpr int64_t d = 24 * h;
    // Counts are in nanoseconds. Zero and negative counts give an empty string, and each printed
    // unit ends in a space.
    const std::vector<std::pair<int64_t, std::string>> cases{
        {0, ""},
        {-5, ""},
        {-2 * s, ""},
        {42, "42ns "},
        {1500, "1us 500ns "},
        {1500 * ms, "1s 500ms "},
        {2 * s + 3 * us, "2s "},
        {999 * ms + 999 * us + 999, "999ms 999us "},
        {61250 * ms, "1m 1s "},
        {3 * h + 5 * m + 7 * s, "3h 5m "},
        {26 * h + 3 * m, "1d 2h "},
        {d + 5 * ms, "1d 5ms "},
        {3 * d + 5 * h, "3d 5h "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, Stopwatch::FormatDuration(c.first)) << c.first;
}

TEST(Utility_Stopwatch, frozen_stopwatch_keeps_its_reading_until_reset)
{
    Stopwatch watch;
    watch.Freeze();
    const float first = watch.ElapsedMilliseconds();
    const std::string text = watch.ElapsedTime();
    // volatile keeps the loop from being optimised away, so real time passes between the two
    // readings.
    volatile double sink = 0;
    for (int i = 0; i < 2000000; ++i)
        sink = sink + i;
    EXPECT_EQ(first, watch.ElapsedMilliseconds());
    EXPECT_EQ(text, watch.ElapsedTime());
    // While frozen, the seconds reading is exactly the milliseconds reading divided by 1000.
    EXPECT_EQ(watch.ElapsedMilliseconds() / 1000.0f, watch.ElapsedSeconds());
    watch.Reset();
    EXPECT_GE(watch.ElapsedMilliseconds(), 0.0f);
    EXPECT_GE(Stopwatch::CpuTime(), 0.0);
}
