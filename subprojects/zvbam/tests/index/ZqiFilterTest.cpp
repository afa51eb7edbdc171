/*
 * Tests ZqiFilter as a tree: a composite of kind UNION or INTERSECT whose children are leaf
 * filters or other composites, each asked Accepts(index, row). TenRows builds an in-memory index
 * with hole numbers 0 to 9, so ZMW filters select rows by number. ThrowingFilter shows which
 * children get evaluated. The tests cover the empty filter, early stopping, nesting, deep copies
 * and an invalid kind.
 */
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "IndexTestUtils.h"
#include "index/ZqiFilter.h"
#include "index/ZqiFilterTypes.h"

using namespace Zorvik::BAM;

namespace {

// A leaf that raises when asked, to show which children are evaluated.
struct ThrowingFilter
{
    // Added as a leaf through ZqiFilter::Add like the library filters; if it is ever asked, the
    // test sees the exception.
    bool Accepts(const ZqiRawData&, uint64_t) const { throw std::logic_error{"asked"}; }
};

// Rows with hole numbers 0..9.
ZqiRawData TenRows()
{
    // Only holeNumber is set; the other Row fields keep their defaults.
    std::vector<IndexTests::Row> rows(10);
    for (int i = 0; i < 10; ++i) rows[i].holeNumber = i;
    return IndexTests::MakeIndex(rows);
}

std::vector<int> AcceptedRows(const ZqiFilter& filter, const ZqiRawData& index)
{
    std::vector<int> rows;
    for (uint32_t r = 0; r < index.NumReads(); ++r) {
        if (filter.Accepts(index, r)) rows.push_back(static_cast<int>(r));
    }
    return rows;
}

ZqiFilter Zmw(int32_t value, Compare::Type kind) { return ZqiFilter{ZqiZmwFilter{value, kind}}; }

}  // namespace

TEST(ZqiFilterTest, filters_without_children_accept_every_row_without_reading_columns)
{
    const ZqiRawData index = TenRows();
    // Four ways to get a composite without children.
    for (const ZqiFilter& filter : {ZqiFilter{}, ZqiFilter{ZqiFilter::UNION},
                                    ZqiFilter::Union({}), ZqiFilter::Intersection({})}) {
        EXPECT_TRUE(filter.IsEmpty());
        EXPECT_TRUE(filter.Accepts(index, 0));
        // Row 1000 is past the last row, yet it is accepted because no column is read.
        EXPECT_TRUE(filter.Accepts(index, 1000));  // past the last row
    }
}

TEST(ZqiFilterTest, composites_combine_and_stop_early)
{
    const ZqiRawData index = TenRows();
    const auto lessThan5 = Zmw(5, Compare::LESS_THAN);
    // Rows below 5 are 0 to 4, and the odd ones are 1, 3, 5, 7 and 9. Their intersection is 1 and
    // 3; their union is 0 to 5, 7 and 9.
    const auto odd = ZqiFilter{ZqiZmwFilter{std::vector<int32_t>{1, 3, 5, 7, 9}, Compare::EQUAL}};

    EXPECT_EQ((std::vector<int>{1, 3}), AcceptedRows(ZqiFilter::Intersection({lessThan5, odd}), index));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 7, 9}),
              AcceptedRows(ZqiFilter::Union({lessThan5, odd}), index));

    ZqiFilter intersect{ZqiFilter::INTERSECT};
    // Add returns the filter, so calls chain. Row 3 fails the first child, so the second is never
    // asked; row 0 passes it, so the throwing child runs.
    intersect.Add(ZqiZmwFilter{0, Compare::EQUAL}).Add(ThrowingFilter{});
    EXPECT_FALSE(intersect.Accepts(index, 3));
    EXPECT_THROW(intersect.Accepts(index, 0), std::logic_error);

    ZqiFilter unite{ZqiFilter::UNION};
    // A union stops at the first child that accepts: row 0 returns true, while row 3 reaches the
    // throwing child.
    unite.Add(ZqiZmwFilter{0, Compare::EQUAL}).Add(ThrowingFilter{});
    EXPECT_TRUE(unite.Accepts(index, 0));
    EXPECT_THROW(unite.Accepts(index, 3), std::logic_error);
}

TEST(ZqiFilterTest, union_of_intersections_keeps_its_children_nested)
{
    const ZqiRawData index = TenRows();
    // a accepts only 3 (above 2 and below 4), and b accepts 8 and 9. The union keeps both as
    // children instead of flattening them.
    const auto a = ZqiFilter::Intersection({Zmw(2, Compare::GREATER_THAN), Zmw(4, Compare::LESS_THAN)});
    const auto b = ZqiFilter::Intersection({Zmw(8, Compare::GREATER_THAN_EQUAL)});
    const auto both = ZqiFilter::Union({a, b});
    EXPECT_EQ(2u, both.NumChildren());
    EXPECT_EQ(ZqiFilter::UNION, both.Kind());
    EXPECT_EQ((std::vector<int>{3, 8, 9}), AcceptedRows(both, index));
}

TEST(ZqiFilterTest, copies_are_deep)
{
    const ZqiRawData index = TenRows();
    ZqiFilter source{ZqiFilter::UNION};
    source.Add(ZqiZmwFilter{1, Compare::EQUAL});
    // Copies share no children: adding to the copy leaves the source with one child, which accepts
    // row 1.
    ZqiFilter copy = source;
    copy.Add(ZqiZmwFilter{2, Compare::EQUAL});
    EXPECT_EQ(1u, source.NumChildren());
    EXPECT_EQ((std::vector<int>{1}), AcceptedRows(source, index));
    EXPECT_EQ((std::vector<int>{1, 2}), AcceptedRows(copy, index));

    ZqiFilter assigned;
    assigned = copy;
    // Resetting the source of an assignment does not change the assigned filter, and a moved
    // filter keeps its children.
    copy = ZqiFilter{};
    EXPECT_EQ((std::vector<int>{1, 2}), AcceptedRows(assigned, index));
    ZqiFilter moved = std::move(assigned);
    EXPECT_EQ((std::vector<int>{1, 2}), AcceptedRows(moved, index));
}

TEST(ZqiFilterTest, an_invalid_composite_kind_fails_only_with_children)
{
    const ZqiRawData index = TenRows();
    // 5 is not one of the kinds. Without children the kind is never looked at, and every row is
    // accepted.
    ZqiFilter odd{static_cast<ZqiFilter::CompositeKind>(5)};
    EXPECT_TRUE(odd.Accepts(index, 0));
    odd.Add(ZqiZmwFilter{0, Compare::EQUAL});
    try {
        // With a child, evaluation reaches the kind and throws runtime_error.
        odd.Accepts(index, 0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("invalid composite filter type in ZqiFilterPrivate::Accepts", e.what());
    }
}
