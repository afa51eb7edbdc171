#ifndef CONCORDIA_WINDOW_INTERVALLISTS_H
#define CONCORDIA_WINDOW_INTERVALLISTS_H

#include <cstdint>
#include <vector>

#include "Interval.h"

namespace Zorvik {
namespace Consensus {

/// Operations on lists of half-open intervals [left, right) that tell which
/// parts of a reference window reads cover, and how deeply. Wherever an
/// operation intersects two intervals they must overlap or touch as closed
/// ranges, else std::invalid_argument "interval to intersect does not overlap!".

/// One stretch of a window with the number of input intervals merged into
/// it; gaps carry count 0.
struct CoverageSegment
{
    uint64_t Left;
    uint64_t Right;
    uint64_t Count;
};

bool operator==(const CoverageSegment& lhs, const CoverageSegment& rhs);

/// Sorts ascending by left end, then right end.
void SortIntervals(std::vector<Data::Interval>& intervals);

/// The number of intervals covering each position of the window, one count
/// per position from the window's left end.
std::vector<uint64_t> PositionCoverage(const std::vector<Data::Interval>& intervals,
                                       const Data::Interval& window);

/// Covered segments (overlapping or touching intervals merged, with their
/// number) and the gaps between them, alternating in ascending order and
/// clipped to the window at both ends. The intervals must be sorted by left.
std::vector<CoverageSegment> CoverageSegments(const Data::Interval& window,
                                              const std::vector<Data::Interval>& sortedIntervals);

/// Joins each interval with the next one when it starts exactly where the
/// previous ends; the list is taken in its order, not sorted.
std::vector<Data::Interval> JoinAbutting(const std::vector<Data::Interval>& intervals);

/// Cuts the interval at the multiples of the width: [10, 250) by 100 gives
/// [10, 100), [100, 200), [200, 250). A width of 0 is refused with
/// std::invalid_argument.
std::vector<Data::Interval> FixedWidthWindows(const Data::Interval& interval, uint64_t width);

/// The parts of the window that the sorted, non-overlapping intervals leave
/// uncovered, in ascending order.
std::vector<Data::Interval> WindowGaps(const Data::Interval& window,
                                       const std::vector<Data::Interval>& sortedIntervals);

/// A greedy set of disjoint stretches of the window, each spanned by at
/// least k of the intervals, of at least the minimum length, in ascending
/// order. Every interval must touch the window. A k of 0 is refused with
/// std::invalid_argument.
std::vector<Data::Interval> KSpannedIntervals(const Data::Interval& window,
                                              std::vector<Data::Interval> intervals, uint64_t k,
                                              uint64_t minLength);

/// The k-spanned stretches of the window together with the gaps between
/// them, sorted: pieces that cover the window without overlapping.
std::vector<Data::Interval> SpannedPartition(const Data::Interval& window,
                                             const std::vector<Data::Interval>& intervals,
                                             uint64_t k);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_INTERVALLISTS_H
