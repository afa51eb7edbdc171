/*
 * Interval arithmetic on half-open ranges, used to see where reads cover a reference window and
 * how deeply. PositionCoverage counts depth per position with start and end tallies.
 * CoverageSegments merges sorted intervals into covered runs separated by gaps. FixedWidthWindows
 * cuts a range at multiples of a width. KSpannedIntervals greedily picks stretches spanned by at
 * least k intervals. SpannedPartition adds the gaps that WindowGaps finds around those stretches,
 * so the pieces tile the window.
 */
#include "window/IntervalLists.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Zorvik {
namespace Consensus {
namespace {

// Intervals that only touch overlap too, and intersect in an empty interval.
Data::Interval Intersect(const Data::Interval& a, const Data::Interval& b)
{
    if (!a.Overlaps(b)) {
        throw std::invalid_argument{"interval to intersect does not overlap!"};
    }
    return {std::max(a.Left(), b.Left()), std::min(a.Right(), b.Right())};
}

void ClipToWindow(CoverageSegment& segment, const Data::Interval& window)
{
    // Intersect throws if the segment neither overlaps nor touches the window.
    const Data::Interval clipped = Intersect({segment.Left, segment.Right}, window);
    segment.Left = clipped.Left();
    segment.Right = clipped.Right();
}

void RequireAtLeastOne(const uint64_t value, const char* what)
{
    if (value == 0) {
        throw std::invalid_argument{std::string{what} + " must be at least 1, got 0"};
    }
}

}  // namespace

bool operator==(const CoverageSegment& lhs, const CoverageSegment& rhs)
{
    return lhs.Left == rhs.Left && lhs.Right == rhs.Right && lhs.Count == rhs.Count;
}

void SortIntervals(std::vector<Data::Interval>& intervals)
{
    std::sort(intervals.begin(), intervals.end(),
              [](const Data::Interval& a, const Data::Interval& b) {
                  return a.Left() != b.Left() ? a.Left() < b.Left() : a.Right() < b.Right();
              });
}

std::vector<uint64_t> PositionCoverage(const std::vector<Data::Interval>& intervals,
                                       const Data::Interval& window)
{
    const uint64_t begin = window.Left();
    const uint64_t end = window.Right();
    // Count the starts and ends of the covered stretches, then sum them up:
    // one pass over the intervals and one over the window.
    std::vector<uint64_t> starts(end - begin + 1, 0);
    std::vector<uint64_t> ends(end - begin + 1, 0);
    for (const auto& interval : intervals) {
        // Intervals ending before the window are skipped here. Intervals starting at or after its
        // end clip to from == to, as do empty ones, and are dropped on the next test.
        if (interval.Right() < begin) continue;
        const uint64_t from = std::min(std::max(interval.Left(), begin), end);
        const uint64_t to = std::min(interval.Right(), end);
        if (from >= to) continue;
        ++starts[from - begin];
        ++ends[to - begin];
    }
    std::vector<uint64_t> coverage(end - begin, 0);
    uint64_t depth = 0;
    // For window [10, 15) with intervals [8, 12) and [11, 20), starts gets indices 0 and 1 and
    // ends gets 2 and 5. The running sum gives 1, 2, 1, 1, 1 for positions 10 to 14. The extra
    // slot at index end - begin only takes ends at the window's edge.
    for (uint64_t i = 0; i < coverage.size(); ++i) {
        depth += starts[i];
        depth -= ends[i];
        coverage[i] = depth;
    }
    return coverage;
}

std::vector<CoverageSegment> CoverageSegments(const Data::Interval& window,
                                              const std::vector<Data::Interval>& sortedIntervals)
{
    // No intervals: one gap covering the whole window with count 0.
    if (sortedIntervals.empty()) return {{window.Left(), window.Right(), 0}};

    std::vector<CoverageSegment> segments;
    CoverageSegment current{sortedIntervals.front().Left(), sortedIntervals.front().Right(), 1};
    if (window.Left() < current.Left) segments.push_back({window.Left(), current.Left, 0});
    for (size_t i = 1; i < sortedIntervals.size(); ++i) {
        const Data::Interval& next = sortedIntervals[i];
        // Only a strict gap starts a new segment; a next interval touching the current one is
        // merged. For window [0, 100) with [10, 30), [30, 50), [70, 80) the result is [0,10,0],
        // [10,50,2], [50,70,0], [70,80,1], [80,100,0].
        if (next.Left() > current.Right) {
            segments.push_back(current);
            segments.push_back({current.Right, next.Left(), 0});
            current = {next.Left(), next.Right(), 1};
        } else {
            current.Left = std::min(current.Left, next.Left());
            current.Right = std::max(current.Right, next.Right());
            ++current.Count;
        }
    }
    segments.push_back(current);
    if (current.Right < window.Right()) segments.push_back({current.Right, window.Right(), 0});

    // Only the outer segments are clipped, since they hold the intervals reaching past the
    // window's ends. A first or last segment lying wholly outside the window without touching it
    // makes Intersect throw.
    ClipToWindow(segments.front(), window);
    ClipToWindow(segments.back(), window);
    return segments;
}

std::vector<Data::Interval> JoinAbutting(const std::vector<Data::Interval>& intervals)
{
    std::vector<Data::Interval> joined;
    for (const auto& interval : intervals) {
        // Only exact abutting joins: [0, 10), [10, 20), [30, 40) give [0, 20), [30, 40), while
        // overlapping intervals stay separate.
        if (!joined.empty() && joined.back().Right() == interval.Left()) {
            joined.back() = {joined.back().Left(), interval.Right()};
        } else {
            joined.push_back(interval);
        }
    }
    return joined;
}

std::vector<Data::Interval> FixedWidthWindows(const Data::Interval& interval, const uint64_t width)
{
    RequireAtLeastOne(width, "window width");
    const uint64_t begin = interval.Left();
    const uint64_t end = interval.Right();
    std::vector<Data::Interval> windows;
    // Pieces start at multiples of the width, from the one holding the
    // interval's start up to the last one starting before its end; the
    // remaining room (end - piece) is compared with the width so that no
    // position near the top of the range overflows.
    for (uint64_t piece = begin / width * width; piece < end; piece += width) {
        const Data::Interval clipped = Intersect({piece, piece + std::min(width, end - piece)},
                                                 interval);
        windows.push_back(clipped);
        // Stopping here, instead of letting piece += width run, also keeps piece from wrapping
        // past the top of uint64_t.
        if (end - piece <= width) break;
    }
    return windows;
}

std::vector<Data::Interval> WindowGaps(const Data::Interval& window,
                                       const std::vector<Data::Interval>& sortedIntervals)
{
    std::vector<Data::Interval> gaps;
    uint64_t cursor = window.Left();
    for (const auto& interval : sortedIntervals) {
        if (cursor < interval.Left()) gaps.push_back({cursor, interval.Left()});
        // The cursor jumps to each interval's end. For window [0, 100) with [10, 20), [50, 60) the
        // gaps are [0, 10), [20, 50), [60, 100).
        cursor = interval.Right();
    }
    if (cursor < window.Right()) gaps.push_back({cursor, window.Right()});
    return gaps;
}

std::vector<Data::Interval> KSpannedIntervals(const Data::Interval& window,
                                              std::vector<Data::Interval> intervals,
                                              const uint64_t k, const uint64_t minLength)
{
    RequireAtLeastOne(k, "k");
    for (auto& interval : intervals) {
        // Each interval is clipped to the window and shifted so the window starts at 0. An
        // interval that neither overlaps nor touches the window throws.
        const Data::Interval inside = Intersect(interval, window);
        interval = {inside.Left() - window.Left(), inside.Right() - window.Left()};
    }
    const uint64_t length = window.Right() - window.Left();
    if (length == 0) return {};

    const std::vector<uint64_t> coverage = PositionCoverage(intervals, {0, length});
    std::vector<Data::Interval> stretches;
    std::vector<uint64_t> ends;
    uint64_t y = 0;
    // Each round takes the first position x at or after y with depth at least k, and ends the
    // stretch at the k-th largest end among intervals starting at or before x. With k = 2 and
    // relative intervals [0, 30), [10, 50), [20, 40) in a window of 60, the rounds give [10, 30),
    // then [30, 40), and stop at 40 where depth drops below 2.
    while (true) {
        const auto found = std::find_if(coverage.begin() + y, coverage.end(),
                                        [k](const uint64_t depth) { return depth >= k; });
        if (found == coverage.end()) break;
        const uint64_t x = found - coverage.begin();

        ends.clear();
        for (const auto& interval : intervals) {
            if (interval.Left() <= x) ends.push_back(interval.Right());
        }
        if (ends.size() < k) break;
        std::sort(ends.begin(), ends.end());
        // At least k intervals cover x, so the k-th largest end lies past x
        // and every round moves on.
        y = ends[ends.size() - k];
        stretches.push_back({x, y});
        // A stretch reaching the window's end leaves nothing to search.
        if (y >= length) break;
    }

    std::vector<Data::Interval> result;
    for (const auto& stretch : stretches) {
        // Short stretches are dropped only after the search, so they still decide where the next
        // round starts. Survivors are shifted back to absolute positions.
        if (stretch.Right() - stretch.Left() >= minLength) {
            result.push_back({stretch.Left() + window.Left(), stretch.Right() + window.Left()});
        }
    }
    return result;
}

std::vector<Data::Interval> SpannedPartition(const Data::Interval& window,
                                             const std::vector<Data::Interval>& intervals,
                                             const uint64_t k)
{
    // With minimum length 0 every stretch is kept. Stretches are ascending and disjoint, as
    // WindowGaps needs, and the gaps fill the rest.
    std::vector<Data::Interval> pieces = KSpannedIntervals(window, intervals, k, 0);
    const std::vector<Data::Interval> gaps = WindowGaps(window, pieces);
    pieces.insert(pieces.end(), gaps.begin(), gaps.end());
    SortIntervals(pieces);
    return pieces;
}

}  // namespace Consensus
}  // namespace Zorvik
