/*
 * Checks how query-name filters pick rows out of a small raw index built in memory. Each row
 * carries a read group number, made from a movie name and a read type, plus a hole number and a
 * query range. The tests build filters from single names or lists of names, apply them to every
 * row, and compare the accepted row numbers. They also check that malformed names throw while the
 * filter is being built, and that an unsupported compare kind throws only when a row is tested.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IndexTestUtils.h"
#include "header/ReadGroupId.h"
#include "index/ZqiFilter.h"
#include "index/ZqiNameFilters.h"
#include "index/ZqiReadGroupFilters.h"

using namespace Zorvik::BAM;

namespace {

// Turns a movie and read type into the same integer read group number the index stores, so test
// rows can be matched by movie and type.
int32_t Number(const std::string& movie, const std::string& readType)
{
    return internal::ReadGroupIdToNumber(ComputeReadGroupId(movie, readType));
}

// Fields not set here keep the defaults of IndexTests::Row.
IndexTests::Row MakeRow(int32_t rgId, int32_t hole, int32_t qStart, int32_t qEnd)
{
    IndexTests::Row row;
    row.rgId = rgId;
    row.holeNumber = hole;
    row.qStart = qStart;
    row.qEnd = qEnd;
    return row;
}

// 0: m1 subread 100 0_500; 1: m1 subread 100 0_499; 2: m1 subread 200 0_500;
// 3: m2 subread 100 0_500; 4: m1 CCS 100 (0, 300); 5: transcript 7 (0, 90);
// 6: m1 scrap 100 0_500
ZqiRawData Rows()
{
    return IndexTests::MakeIndex({
        MakeRow(Number("m1", "SUBREAD"), 100, 0, 500),
        MakeRow(Number("m1", "SUBREAD"), 100, 0, 499),
        MakeRow(Number("m1", "SUBREAD"), 200, 0, 500),
        MakeRow(Number("m2", "SUBREAD"), 100, 0, 500),
        MakeRow(Number("m1", "CCS"), 100, 0, 300),
        MakeRow(Number("transcript", "TRANSCRIPT"), 7, 0, 90),
        MakeRow(Number("m1", "SCRAP"), 100, 0, 500),
    });
}

// Tests every row in index order and returns the numbers of the accepted rows, so results compare
// directly with the expected vectors.
std::vector<int> Accepted(const ZqiFilter& filter, const ZqiRawData& index)
{
    std::vector<int> rows;
    for (uint32_t r = 0; r < index.NumReads(); ++r) {
        if (filter.Accepts(index, r)) rows.push_back(static_cast<int>(r));
    }
    return rows;
}

// Returns the exception text if building a filter from this name throws, or "(built)" if it
// builds, so each message can be checked with one EXPECT_EQ.
std::string ConstructionError(const std::string& name)
{
    try {
        ZqiQueryNameFilter filter{name, Compare::EQUAL};
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(built)";
}

}  // namespace

TEST(ZqiQueryNameFilterTest, names_select_their_rows)
{
    const ZqiRawData index = Rows();
    using V = std::vector<std::string>;
    struct Case
    {
        ZqiFilter filter;
        std::vector<int> rows;
    };
    // Row 6 is a scrap with the same movie, hole and range as row 0, and the ranged name accepts
    // it too. A duplicate name in a list adds nothing. An empty list accepts no row with EQUAL and
    // every row with NOT_EQUAL.
    const std::vector<Case> cases = {
        {ZqiQueryNameFilter{"m1/100/0_500", Compare::EQUAL}, {0, 6}},
        {ZqiQueryNameFilter{"m1/100/0_500", Compare::NOT_EQUAL}, {1, 2, 3, 4, 5}},
        {ZqiQueryNameFilter{V{"m1/100/0_499", "m2/100/0_500", "m1/100/0_499"}, Compare::EQUAL},
         {1, 3}},
        // Names without a query range select by read group and hole number.
        {ZqiQueryNameFilter{"m1/100/ccs", Compare::EQUAL}, {4}},
        {ZqiQueryNameFilter{"transcript/7", Compare::EQUAL}, {5}},
        {ZqiQueryNameFilter{"transcript/8", Compare::EQUAL}, {}},
        {ZqiQueryNameFilter{V{"m1/100/ccs", "transcript/7"}, Compare::NOT_EQUAL}, {0, 1, 2, 3, 6}},
        {ZqiQueryNameFilter{V{}, Compare::EQUAL}, {}},
        {ZqiQueryNameFilter{V{}, Compare::NOT_EQUAL}, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].rows, Accepted(cases[i].filter, index)) << "case " << i;
    }
}

TEST(ZqiQueryNameFilterTest, malformed_names_fail_when_built)
{
    const std::string invalid = ") is not a valid Zorvik BAM QNAME. See spec for details";
    // A ranged name needs a third field of the form start_end, so both a missing field and a dash
    // in place of the underscore are refused.
    EXPECT_EQ("ZqiQueryNameFilter error: requested QNAME (m1/100" + invalid, ConstructionError("m1/100"));
    EXPECT_EQ("ZqiQueryNameFilter error: requested QNAME (m1/100/0-500" + invalid,
              ConstructionError("m1/100/0-500"));
    EXPECT_EQ("ZqiQueryNameFilter error: requested QNAME (transcript/7/1) is not valid for "
              "Zorvik transcript reads. See spec for details.",
              ConstructionError("transcript/7/1"));
    EXPECT_EQ("ZqiQueryNameFilter error: requested QNAME (m1/5/ccs/x) is not valid for Zorvik "
              "CCS reads. See spec for details.",
              ConstructionError("m1/5/ccs/x"));
    // A hole number that is not a number fails inside std::stoi, so the text of that exception is
    // what comes back.
    EXPECT_EQ("stoi", ConstructionError("m1/x/0_5"));
}

TEST(ZqiQueryNameFilterTest, other_kinds_fail_on_the_first_row)
{
    const ZqiRawData index = Rows();
    // Building with LESS_THAN succeeds. The compare kind is only checked when Accepts runs.
    const ZqiFilter filter{ZqiQueryNameFilter{"m1/100/0_500", Compare::LESS_THAN}};
    try {
        filter.Accepts(index, 0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("unsupported compare type on query name filter", e.what());
    }
}
