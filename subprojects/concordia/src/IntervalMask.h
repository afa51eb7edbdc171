#ifndef CONCORDIA_INTERVALMASK_H
#define CONCORDIA_INTERVALMASK_H

#include <set>
#include <vector>

#include "Interval.h"
#include "Mutation.h"

namespace Zorvik {
namespace Consensus {

/// The consensus ranges in which one read's opinion on mutations is
/// ignored: disjoint intervals that never touch, ordered by Left.
class IntervalMask
{
public:
    /// Adds the interval, merged with every interval it overlaps or touches.
    void Insert(const Data::Interval& interval);

    /// An insertion is masked when the positions on both sides of it are
    /// (only position 0 at the template start); a deletion or substitution
    /// when its first position is.
    bool Contains(const Mutation& mutation) const;

    /// Moves the intervals to the consensus after the mutations (sorted by
    /// position). A count above the range of int throws
    /// boost::numeric::positive_overflow and leaves the mask as it was.
    void Mutate(const std::vector<Mutation>& mutations);

    /// The intervals in order.
    std::vector<Data::Interval> Intervals() const;

private:
    struct ByLeft
    {
        bool operator()(const Data::Interval& a, const Data::Interval& b) const
        {
            return a.Left() < b.Left();
        }
    };

    bool Covers(size_t position) const;

    std::multiset<Data::Interval, ByLeft> intervals_;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_INTERVALMASK_H
