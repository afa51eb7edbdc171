/*
 * Tests the interval-list helpers: the text form of Interval, per-position coverage, coverage
 * segments, joining abutting intervals, fixed-width windows, window gaps, and k-spanned intervals
 * with their partition. Intervals are half-open, so an interval that ends where a window starts
 * adds nothing to it. The two Text helpers turn a result into one string, so each table row is
 * compared in one check. kNoOverlap holds the message shared by the functions that refuse an
 * interval lying outside the window.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "Interval.h"
#include "window/IntervalLists.h"

using namespace Zorvik::Consensus;
using Zorvik::Data::Interval;
using Intervals = std::vector<Interval>;

namespace {

// "[0, 10) [20, 30)" - the text form of every interval, blank-separated.
std::string Text(const Intervals& intervals)
{
    std::string text;
    for (const auto& interval : intervals) {
        if (!text.empty()) text += ' ';
        text += interval.ToString();
    }
    return text;
}

// tellp reports how many characters have been written so far, so the first segment gets no leading
// blank.
std::string Text(const std::vector<CoverageSegment>& segments)
{
    std::ostringstream text;
    for (const auto& s : segments) {
        text << (text.tellp() > 0 ? " " : "") << '(' << s.Left << ", " << s.Right << ", "
             << s.Count << ')';
    }
    return text.str();
}

const char* const kNoOverlap = "interval to intersect does not overlap!";


}  // namespace

TEST(IntervalText, PrintsAndReadsBack)
{
    const Interval interval{3, 17};
    EXPECT_EQ("[3, 17)", interval.ToString());
    std::ostringstream out;
    out << interval << ' ' << Interval{0, 0};
    EXPECT_EQ("[3, 17) [0, 0)", out.str());

    // The separators are read, not checked.
    for (const std::string text : {"[3, 17)", "  [3,17)", "(3;17]", "[3,   17)"}) {
        std::istringstream in{text};
        // read starts as [1, 2), so the checks see whether both values were replaced.
        Interval read{1, 2};
        in >> read;
        EXPECT_FALSE(in.fail()) << text;
        EXPECT_EQ(3u, read.Left()) << text;
        EXPECT_EQ(17u, read.Right()) << text;
    }
}

TEST(IntervalText, FailedNumberLeavesTheStreamFailed)
{
    for (const std::string text : {"[x, 17)", "[3, y)", "", "[3, 17"}) {
        std::istringstream in{text};
        // On a failed read the interval keeps its starting [1, 2); a missing closing bracket, as
        // in "[3, 17", also fails.
        Interval read{1, 2};
        in >> read;
        EXPECT_TRUE(in.fail()) << text;
        EXPECT_EQ(1u, read.Left()) << text;
        EXPECT_EQ(2u, read.Right()) << text;
    }
}

TEST(IntervalLists, PositionCoverage)
{
    struct Case
    {
        Intervals intervals;
        Interval window;
        std::vector<uint64_t> coverage;
    };
    // Each window position gets the number of intervals that hold it: over [2, 7), the two [2, 3)
    // give 2 at position 2, [6, 8) gives 1 at position 6, and an empty window gives no entries.
    const std::vector<Case> cases = {
        {{}, {0, 3}, {0, 0, 0}},
        {{}, {5, 5}, {}},
        {{{0, 2}, {1, 3}}, {0, 4}, {1, 2, 1, 0}},
        {{{0, 10}}, {4, 7}, {1, 1, 1}},
        {{{0, 4}, {7, 9}}, {4, 7}, {0, 0, 0}},  // ends at / starts at the window's ends
        {{{2, 3}, {2, 3}, {6, 8}}, {2, 7}, {2, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.coverage, PositionCoverage(c.intervals, c.window))
            << Text(c.intervals) << " over " << c.window;
    }
}

TEST(IntervalLists, CoverageSegments)
{
    struct Case
    {
        Interval window;
        Intervals intervals;
        std::string segments;
    };
    // Segments tile the window, with zero-count runs between covered stretches. Overlapping or
    // touching intervals merge into one segment whose count is how many intervals were merged, so
    // [10, 30) and [20, 40) give (10, 40, 2) with no split at 20 or 30. Intervals that reach past
    // the window are cut to it.
    const std::vector<Case> cases = {
        {{0, 100}, {}, "(0, 100, 0)"},
        {{0, 100}, {{10, 30}, {20, 40}, {50, 60}},
         "(0, 10, 0) (10, 40, 2) (40, 50, 0) (50, 60, 1) (60, 100, 0)"},
        {{0, 100}, {{10, 30}, {30, 40}}, "(0, 10, 0) (10, 40, 2) (40, 100, 0)"},
        {{20, 100}, {{0, 150}}, "(20, 100, 1)"},
        {{0, 100}, {{0, 100}}, "(0, 100, 1)"},
        {{0, 100}, {{0, 10}, {5, 8}, {90, 100}}, "(0, 10, 2) (10, 90, 0) (90, 100, 1)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.segments, Text(CoverageSegments(c.window, c.intervals)))
            << Text(c.intervals) << " over " << c.window;
    }
    // An interval lying wholly outside the window is refused.
    ExpectError<std::invalid_argument>([] { CoverageSegments({20, 100}, {{150, 160}}); },
                                       kNoOverlap);
}

TEST(IntervalLists, JoinAbutting)
{
    struct Case
    {
        Intervals intervals;
        std::string joined;
    };
    // Only an exact end-to-start match joins two intervals: the overlapping [0, 10) and [5, 20)
    // stay apart, while the empty [20, 20) is absorbed into the run.
    const std::vector<Case> cases = {
        {{}, ""},
        {{{0, 10}}, "[0, 10)"},
        {{{0, 10}, {10, 20}, {25, 30}}, "[0, 20) [25, 30)"},
        {{{0, 10}, {5, 20}}, "[0, 10) [5, 20)"},
        {{{0, 10}, {10, 20}, {20, 20}, {20, 21}}, "[0, 21)"},
        {{{10, 20}, {0, 10}}, "[10, 20) [0, 10)"},  // not sorted first
    };
    for (const auto& c : cases) EXPECT_EQ(c.joined, Text(JoinAbutting(c.intervals)));
}

TEST(IntervalLists, FixedWidthWindows)
{
    struct Case
    {
        Interval interval;
        uint64_t width;
        std::string windows;
    };
    // Cuts fall on multiples of the width, so [10, 250) by 100 starts with the short [10, 100); an
    // empty interval gives no windows.
    const std::vector<Case> cases = {
        {{10, 250}, 100, "[10, 100) [100, 200) [200, 250)"},
        {{0, 0}, 100, ""},
        {{200, 200}, 100, ""},
        {{0, 100}, 100, "[0, 100)"},
        {{0, 200}, 100, "[0, 100) [100, 200)"},
        {{0, 250}, 100, "[0, 100) [100, 200) [200, 250)"},
        {{150, 160}, 100, "[150, 160)"},
        {{0, 3}, 1, "[0, 1) [1, 2) [2, 3)"},
        // The top of the range neither overflows nor loses its last piece.
        {{UINT64_MAX - 5, UINT64_MAX}, uint64_t{1} << 63,
         "[18446744073709551610, 18446744073709551615)"},
        {{UINT64_MAX - 5, UINT64_MAX}, 4,
         "[18446744073709551610, 18446744073709551612) "
         "[18446744073709551612, 18446744073709551615)"},
    };
    // With width 4, the only cut inside the top range is 18446744073709551612, because the next
    // multiple would be 2^64; with width 2^63 there is no cut inside it at all.
    for (const auto& c : cases) {
        EXPECT_EQ(c.windows, Text(FixedWidthWindows(c.interval, c.width)))
            << c.interval << " by " << c.width;
    }
    ExpectError<std::invalid_argument>([] { FixedWidthWindows({0, 10}, 0); },
                                       "window width must be at least 1, got 0");
}

TEST(IntervalLists, WindowGaps)
{
    struct Case
    {
        Interval window;
        Intervals intervals;
        std::string gaps;
    };
    // Gaps are the window's uncovered stretches: abutting intervals leave no gap between them, and
    // an empty window has no gaps.
    const std::vector<Case> cases = {
        {{0, 100}, {}, "[0, 100)"},
        {{0, 100}, {{10, 20}, {30, 100}}, "[0, 10) [20, 30)"},
        {{0, 100}, {{0, 100}}, ""},
        {{0, 100}, {{0, 50}, {50, 100}}, ""},
        {{10, 20}, {{12, 15}}, "[10, 12) [15, 20)"},
        {{5, 5}, {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.gaps, Text(WindowGaps(c.window, c.intervals)))
            << Text(c.intervals) << " in " << c.window;
    }
}

TEST(IntervalLists, KSpannedIntervalsAndPartition)
{
    struct Case
    {
        Interval window;
        Intervals reads;
        uint64_t k;
        uint64_t minLength;
        std::string spanned;
        std::string partition;
    };
    // Coverage depth is 1 on [0, 10), 2 on [10, 50), 3 on [50, 60) and 2 on [60, 100).
    const Intervals reads = {{0, 60}, {10, 100}, {50, 100}};
    // Each spanned interval lies wholly inside at least k reads: for k = 2, [10, 60) lies inside
    // [0, 60) and [10, 100), and [60, 100) lies inside [10, 100) and [50, 100). minLength 50 keeps
    // [10, 60), which is exactly 50 long, and drops the 40-long [60, 100). The partition adds the
    // unspanned stretches so that the window is covered end to end.
    const std::vector<Case> cases = {
        {{0, 100}, reads, 2, 0, "[10, 60) [60, 100)", "[0, 10) [10, 60) [60, 100)"},
        {{0, 100}, reads, 2, 50, "[10, 60)", "[0, 10) [10, 60) [60, 100)"},
        {{0, 100}, reads, 1, 0, "[0, 60) [60, 100)", "[0, 60) [60, 100)"},
        {{0, 100}, reads, 3, 0, "[50, 60)", "[0, 50) [50, 60) [60, 100)"},
        {{0, 100}, reads, 4, 0, "", "[0, 100)"},
        {{0, 100}, {}, 1, 0, "", "[0, 100)"},
        {{40, 40}, {{0, 60}, {10, 100}}, 1, 0, "", ""},
        // Reads reaching past the window are cut to it.
        {{20, 80}, {{0, 200}, {10, 50}}, 2, 0, "[20, 50)", "[20, 50) [50, 80)"},
        {{100, 200}, {{100, 120}, {110, 150}, {140, 200}}, 1, 0,
         "[100, 120) [120, 150) [150, 200)", "[100, 120) [120, 150) [150, 200)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.reads) + " k=" + std::to_string(c.k));
        EXPECT_EQ(c.spanned, Text(KSpannedIntervals(c.window, c.reads, c.k, c.minLength)));
        EXPECT_EQ(c.partition, Text(SpannedPartition(c.window, c.reads, c.k)));
    }
    // A read outside the window is refused, and so is k = 0, for both functions.
    ExpectError<std::invalid_argument>([] { KSpannedIntervals({0, 100}, {{150, 160}}, 1, 0); },
                                       kNoOverlap);
    ExpectError<std::invalid_argument>([&] { KSpannedIntervals({0, 100}, reads, 0, 0); },
                                       "k must be at least 1, got 0");
    ExpectError<std::invalid_argument>([&] { SpannedPartition({0, 100}, reads, 0); },
                                       "k must be at least 1, got 0");
}
