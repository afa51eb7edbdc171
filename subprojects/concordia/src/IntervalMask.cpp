/*
 * Keeps a read's masked ranges in a multiset ordered by Left. Insert merges so that no two
 * intervals overlap or touch. Covers uses that order to find the one candidate interval for a
 * position, and Contains uses Covers. Mutate rebuilds the mask into a new one and swaps it in only
 * at the end.
 */
#include "IntervalMask.h"

#include <cstdint>
#include <iterator>

#include <boost/numeric/conversion/cast.hpp>

namespace Zorvik {
namespace Consensus {

void IntervalMask::Insert(const Data::Interval& interval)
{
    auto current = intervals_.insert(interval);
    // Because the intervals are disjoint and never touch, only the immediate predecessor can reach
    // the new interval. Every earlier interval ends before that predecessor starts.
    if (current != intervals_.begin()) {
        const auto before = std::prev(current);
        if (before->Overlaps(*current)) current = before;
    }
    // Inserting [3, 5) into {[0, 3), [5, 8)} starts at [0, 3), merges it to [0, 5), then to [0,
    // 8).
    while (true) {
        const auto next = std::next(current);
        if (next == intervals_.end() || !current->Overlaps(*next)) break;
        const Data::Interval merged = current->Union(*next);
        intervals_.erase(next);
        const auto hint = intervals_.erase(current);
        current = intervals_.insert(hint, merged);
    }
}

bool IntervalMask::Covers(size_t position) const
{
    // The last interval that starts at or before the position.
    auto it = intervals_.upper_bound(Data::Interval{position, position});
    if (it == intervals_.begin()) return false;
    --it;
    return it->Left() <= position && position < it->Right();
}

bool IntervalMask::Contains(const Mutation& mutation) const
{
    const size_t p = mutation.Start;
    // An insertion at p falls between positions p - 1 and p.
    if (mutation.Type == MutationType::INSERTION) return Covers(p) && (p == 0 || Covers(p - 1));
    return Covers(p);
}

void IntervalMask::Mutate(const std::vector<Mutation>& mutations)
{
    if (mutations.empty()) return;
    // Each diff is the change in length: 0 for a substitution, +2 for a two-base insertion, -3 for
    // a three-base deletion.
    std::vector<int32_t> diffs;
    diffs.reserve(mutations.size());
    for (const auto& m : mutations)
        diffs.push_back(boost::numeric_cast<int32_t>(m.Bases.size()) -
                        boost::numeric_cast<int32_t>(m.Length));

    IntervalMask moved;
    int32_t offset = 0;
    size_t cursor = 0;
    for (const auto& interval : intervals_) {
        const size_t left = interval.Left();
        const size_t right = interval.Right();
        while (cursor < mutations.size() &&
               mutations[cursor].Start + mutations[cursor].Length <= left)
            offset += diffs[cursor++];
        const int64_t newLeft = static_cast<int64_t>(left) + offset;
        // For [10, 20), a deletion of 3 at position 2 shifts both ends to 7. An insertion of 2 at
        // position 15 moves only the right end, to 19, so the result is [7, 19).
        while (cursor < mutations.size() && left <= mutations[cursor].Start &&
               mutations[cursor].Start < right)
            offset += diffs[cursor++];
        const int64_t newRight = static_cast<int64_t>(right) + offset;
        // An interval pushed to 0 or below is dropped, and a left end below 0 is clamped. Insert
        // merges intervals that now touch.
        if (newRight <= 0) continue;
        const int64_t clampedLeft = newLeft < 0 ? 0 : newLeft;
        if (newRight > clampedLeft)
            moved.Insert(
                Data::Interval{static_cast<size_t>(clampedLeft), static_cast<size_t>(newRight)});
    }
    intervals_.swap(moved.intervals_);
}

std::vector<Data::Interval> IntervalMask::Intervals() const
{
    return {intervals_.begin(), intervals_.end()};
}

}  // namespace Consensus
}  // namespace Zorvik
