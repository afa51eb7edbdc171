/*
 * Checks Interval's rule that touching counts as overlap, and checks IntervalMask's merging, its
 * site lookup and its coordinate shifting. MaskOf inserts intervals one at a time in the order
 * given, so the merge cases also check that the result does not depend on insertion order.
 * Contains is checked against half-open bounds. Mutate is checked to move, shrink or drop
 * intervals, and to leave the mask untouched when a mutation's length overflows.
 */
#include <stdexcept>
#include <vector>

#include <boost/numeric/conversion/cast.hpp>
#include <gtest/gtest.h>

#include "Interval.h"
#include "IntervalMask.h"

using namespace Zorvik::Consensus;
using Zorvik::Data::Interval;

namespace {

// Intervals go in exactly in the caller's order, because the merge cases list them out of order on
// purpose.
IntervalMask MaskOf(const std::vector<Interval>& intervals)
{
    IntervalMask mask;
    for (const auto& i : intervals)
        mask.Insert(i);
    return mask;
}

}  // namespace

TEST(IntervalMaskTest, IntervalsOverlapOrTouchAndMerge)
{
    // Sharing the endpoint 5 counts as overlap; [2,4) and [5,9) leave a gap at 4, so they do not
    // overlap.
    EXPECT_TRUE(Interval(2, 5).Overlaps(Interval(5, 9)));
    EXPECT_FALSE(Interval(2, 4).Overlaps(Interval(5, 9)));
    EXPECT_EQ(Interval(2, 9), Interval(2, 5).Union(Interval(5, 9)));
    // FAIL is reached only if Union accepts the gapped pair; the exception message is checked word
    // for word.
    try {
        Interval(2, 4).Union(Interval(5, 9));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("interval to merge does not overlap!", e.what());
    }
}

TEST(IntervalMaskTest, InsertMergesTouchingIntervals)
{
    // [5,8) then [3,5) touch at 5 and become [3,8); with [3,4) the gap at 4 keeps two entries,
    // listed by start.
    EXPECT_EQ((std::vector<Interval>{{3, 8}}), MaskOf({{5, 8}, {3, 5}}).Intervals());
    EXPECT_EQ((std::vector<Interval>{{3, 4}, {5, 8}}), MaskOf({{5, 8}, {3, 4}}).Intervals());
    // [0,10), inserted last, swallows [1,2) and [4,5); [12,20) stays apart since 10 < 12.
    EXPECT_EQ((std::vector<Interval>{{0, 10}, {12, 20}}),
              MaskOf({{1, 2}, {4, 5}, {12, 20}, {0, 10}}).Intervals());
    // [5,6) lies inside [5,8) and changes nothing; [6,9) then stretches the end to 9.
    EXPECT_EQ((std::vector<Interval>{{5, 9}}), MaskOf({{5, 8}, {5, 6}, {6, 9}}).Intervals());
}

TEST(IntervalMaskTest, ContainsBySite)
{
    const IntervalMask mask = MaskOf({{10, 20}});
    EXPECT_TRUE(mask.Contains(Mutation::Substitution(10, 'A')));
    EXPECT_TRUE(mask.Contains(Mutation::Substitution(19, 'A')));
    // The end bound is exclusive: site 19 is inside [10,20), site 20 is not.
    EXPECT_FALSE(mask.Contains(Mutation::Substitution(20, 'A')));
    EXPECT_TRUE(mask.Contains(Mutation::Deletion(15, 1)));
    // An insertion at the start 10 is outside [10,20) and one at 11 is inside, yet an insertion at
    // 0 is expected inside [0,3).
    EXPECT_FALSE(mask.Contains(Mutation::Insertion(10, 'A')));
    EXPECT_TRUE(mask.Contains(Mutation::Insertion(11, 'A')));
    EXPECT_FALSE(mask.Contains(Mutation::Insertion(20, 'A')));
    EXPECT_TRUE(MaskOf({{0, 3}}).Contains(Mutation::Insertion(0, 'A')));
    EXPECT_FALSE(IntervalMask{}.Contains(Mutation::Substitution(0, 'A')));
}

TEST(IntervalMaskTest, MutateMovesIntervals)
{
    struct Case
    {
        std::vector<Interval> Before;
        std::vector<Mutation> Mutations;
        std::vector<Interval> After;
    };
    // A deletion before [10,20) shifts both ends down to [9,19); a deletion inside only pulls the
    // end in; an insertion at the start shifts both ends up, while one at the end changes nothing;
    // Deletion(0, 5) covers all of [0,3) and removes it.
    const std::vector<Case> cases{
        {{{10, 20}}, {Mutation::Deletion(5, 1)}, {{9, 19}}},
        {{{10, 20}}, {Mutation::Deletion(15, 1)}, {{10, 19}}},
        {{{10, 20}}, {Mutation::Insertion(10, 'A')}, {{11, 21}}},
        {{{10, 20}}, {Mutation::Insertion(20, 'A')}, {{10, 20}}},
        {{{0, 3}}, {Mutation::Deletion(0, 5)}, {}},
        {{{10, 20}}, {}, {{10, 20}}},
        {{{2, 4}, {10, 20}}, {Mutation::Insertion(0, 'A'), Mutation::Deletion(12, 1)},
         {{3, 5}, {11, 20}}},
    };
    for (const auto& c : cases) {
        IntervalMask mask = MaskOf(c.Before);
        mask.Mutate(c.Mutations);
        EXPECT_EQ(c.After, mask.Intervals());
    }
    // A deletion of length 2^31, one past the largest 32-bit signed value, makes Mutate throw
    // boost's positive_overflow, and the mask must come out unchanged.
    IntervalMask mask = MaskOf({{10, 20}});
    EXPECT_THROW(mask.Mutate({Mutation::Deletion(0, size_t{1} << 31)}),
                 boost::numeric::positive_overflow);
    EXPECT_EQ((std::vector<Interval>{{10, 20}}), mask.Intervals());
}
