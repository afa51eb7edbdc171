/*
 * Tests the read filter built for a reference window and the interval helpers built on it, using a
 * mapped-read index filled by hand instead of a real file. MakeIndex puts each Row into the
 * index's mapped columns, and the filter is asked about a single row through Accepts(index, row).
 * Each case gets its own one-row index. The cases cover the half-open window bounds, the reference
 * id, the minimum map quality, and how wide window coordinates are cut to 32 bits. They also cover
 * interval listing, sorting and partitioning, and the compare rules and row range check of the
 * list form of the map-quality filter.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "WindowTestFiles.h"
#include "index/ZqiFilterTypes.h"
#include "window/WindowReadFilter.h"

using namespace Zorvik::Consensus;
using Zorvik::BAM::Compare;
using Zorvik::BAM::ZqiFilter;
using Zorvik::BAM::ZqiRawData;

namespace {

// One row of the mapped columns: reference id, half-open reference span [tStart, tEnd) and map
// quality.
struct Row
{
    int32_t tId;
    uint32_t tStart;
    uint32_t tEnd;
    uint8_t mapQV;
};

// An index of mapped rows, filled by hand.
ZqiRawData MakeIndex(const std::vector<Row>& rows)
{
    ZqiRawData index;
    // The read count is set to the number of rows pushed below, so the count and the length of
    // every column agree.
    index.NumReads(static_cast<uint32_t>(rows.size()));
    auto& mapped = index.MappedData();
    for (const auto& row : rows) {
        mapped.tId.push_back(row.tId);
        mapped.tStart.push_back(row.tStart);
        mapped.tEnd.push_back(row.tEnd);
        mapped.mapQV.push_back(row.mapQV);
    }
    return index;
}

std::string Text(const std::vector<Zorvik::Data::Interval>& intervals)
{
    std::ostringstream text;
    // tellp is 0 only before the first interval is written, so intervals are joined by single
    // spaces with none leading; an empty list gives "".
    for (const auto& interval : intervals) text << (text.tellp() > 0 ? " " : "") << interval;
    return text.str();
}

// chr1 [100, 200), half-open: the cases below reject a read ending at 100 and a read starting at
// 200.
const ReferenceWindow kWindow{"chr1", {100, 200}};

}  // namespace

TEST(WindowReadFilter, AcceptsReadsOverlappingTheWindowWithEnoughMapQuality)
{
    struct Case
    {
        Row row;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {{1, 100, 200, 10}, true},
        {{1, 0, 100, 60}, false},    // ends at the window start
        {{1, 0, 101, 60}, true},     // ends one past it
        {{1, 200, 300, 60}, false},  // starts at the window end
        {{1, 199, 300, 60}, true},
        {{1, 0, 1000, 60}, true},
        {{2, 100, 200, 60}, false},  // another reference
        {{1, 120, 130, 9}, false},   // map quality below the minimum
        {{1, 120, 130, 10}, true},   // equal to it
    };
    // The reference id argument alone picks the rows (1 here), and the window's name is not
    // matched: a row with tId 2 is rejected although the window is on chr1.
    const ZqiFilter filter = WindowReadFilter(kWindow, 1, 10);
    EXPECT_EQ(ZqiFilter::INTERSECT, filter.Kind());
    EXPECT_EQ(4u, filter.NumChildren());
    for (const auto& c : cases) {
        const ZqiRawData index = MakeIndex({c.row});
        // Each case has a one-row index, so row 0 is the case's row; the streamed text prints the
        // row when the expectation fails.
        EXPECT_EQ(c.accepted, filter.Accepts(index, 0))
            << c.row.tId << " [" << c.row.tStart << ", " << c.row.tEnd << ") q" << int{c.row.mapQV};
    }

    // A minimum of 0 lets through any uint8_t quality, including 0.
    const ZqiFilter anyQuality = WindowReadFilter(kWindow, 1, 0);
    EXPECT_TRUE(anyQuality.Accepts(MakeIndex({{1, 120, 130, 0}}), 0));
}

TEST(WindowReadFilter, ContextFormUsesItsMinimumMapQuality)
{
    TempDir dir;
    WindowConsensusSettings settings;
    settings.ReferenceFile = WindowTests::WriteIndexedFasta(dir, "ref.fasta", {{"chr1", "ACGT"}});
    settings.MinMapQV = 30;
    const WindowConsensusContext context{settings};
    // The context form takes its minimum from the settings the context was built with: with
    // MinMapQV 30, quality 29 is rejected and 30 is accepted.
    const ZqiFilter filter = WindowReadFilter(kWindow, 0, context);
    EXPECT_FALSE(filter.Accepts(MakeIndex({{0, 120, 130, 29}}), 0));
    EXPECT_TRUE(filter.Accepts(MakeIndex({{0, 120, 130, 30}}), 0));
}

TEST(WindowReadFilter, ComparesWindowsThroughTheirLow32Bits)
{
    // A start of 2^32 + 100 keeps only its low 32 bits, 100, so the window acts as [100, 200):
    // [150, 160) is accepted and [300, 400) is not.
    const uint64_t high = uint64_t{1} << 32;
    const ReferenceWindow window{"chr1", {high + 100, high + 200}};
    const ZqiFilter filter = WindowReadFilter(window, 0, 0);
    EXPECT_TRUE(filter.Accepts(MakeIndex({{0, 150, 160, 0}}), 0));
    EXPECT_FALSE(filter.Accepts(MakeIndex({{0, 300, 400, 0}}), 0));
}

TEST(WindowReadFilter, ReadIntervalsOfAcceptedRows)
{
    // On reference 0 with a minimum of 10, rows 0, 1 and 3 pass; row 2 is on reference 1, row 4
    // ends at the window start and row 5 has quality 5.
    const ZqiRawData index = MakeIndex({{0, 150, 250, 60},
                                        {0, 90, 120, 60},
                                        {1, 100, 200, 60},
                                        {0, 90, 110, 60},
                                        {0, 0, 100, 60},
                                        {0, 130, 140, 5}});
    // No children: every row, in row order.
    EXPECT_EQ("[150, 250) [90, 120) [100, 200) [90, 110) [0, 100) [130, 140)",
              Text(AcceptedReadIntervals(index, ZqiFilter{})));
    // Accepted rows keep row order: [150, 250), [90, 120), [90, 110).
    EXPECT_EQ("[150, 250) [90, 120) [90, 110)",
              Text(AcceptedReadIntervals(index, WindowReadFilter(kWindow, 0, 10))));
    // The same rows come back sorted by start and then by end, so [90, 110) comes before [90,
    // 120).
    EXPECT_EQ("[90, 110) [90, 120) [150, 250)",
              Text(WindowReadIntervals(index, kWindow, 0, 10)));
    // Reference 7 has no rows, so nothing is listed.
    EXPECT_EQ("", Text(WindowReadIntervals(index, kWindow, 7, 0)));

    // The pieces are half-open and tile [100, 200) with no gap; each cut is a read start or end
    // inside the window: 120 is the end of [90, 120), 150 the start of [150, 250), and 110 the end
    // of [90, 110).
    EXPECT_EQ("[100, 120) [120, 150) [150, 200)",
              Text(IndexSpannedPartition(index, kWindow, 0, 1, 10)));
    EXPECT_EQ("[100, 110) [110, 200)", Text(IndexSpannedPartition(index, kWindow, 0, 2, 10)));
    // Zero in the fourth argument is rejected with invalid_argument.
    EXPECT_THROW(IndexSpannedPartition(index, kWindow, 0, 0, 10), std::invalid_argument);
}

TEST(WindowReadFilter, MapQualityListFilter)
{
    // One row of quality 20, used for every list filter below.
    const ZqiRawData index = MakeIndex({{0, 0, 10, 20}});
    using Zorvik::BAM::ZqiMapQualityFilter;
    // With EQUAL a row passes when its quality is in the list; an empty list accepts no row, and
    // NOT_EQUAL with an empty list accepts every row.
    EXPECT_TRUE(ZqiFilter{ZqiMapQualityFilter(std::vector<uint8_t>{10, 20}, Compare::EQUAL)}
                    .Accepts(index, 0));
    EXPECT_FALSE(ZqiFilter{ZqiMapQualityFilter(std::vector<uint8_t>{}, Compare::EQUAL)}
                     .Accepts(index, 0));
    EXPECT_TRUE(ZqiFilter{ZqiMapQualityFilter(std::vector<uint8_t>{}, Compare::NOT_EQUAL)}
                    .Accepts(index, 0));
    // Building a list filter with LESS_THAN succeeds; the error only comes when Accepts is called.
    const ZqiFilter unsupported{
        ZqiMapQualityFilter(std::vector<uint8_t>{10}, Compare::LESS_THAN)};
    ExpectError<std::runtime_error>([&] { unsupported.Accepts(index, 0); },
                                    "unsupported compare type on multivalue filter");
    // Rows outside the column are range-checked.
    EXPECT_THROW(ZqiFilter{ZqiMapQualityFilter(uint8_t{0}, Compare::GREATER_THAN_EQUAL)}
                     .Accepts(index, 1),
                 std::out_of_range);
}
