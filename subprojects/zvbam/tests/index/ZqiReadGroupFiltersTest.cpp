/*
 * Checks read group filters and movie name filters against indexes built from fixture BAM files,
 * and against one raw index built in memory. A read group can be given as hexadecimal text, as
 * text with forward and reverse barcodes, as an integer, as a list or as a ReadGroupEntry. The
 * barcode part narrows a match that the read group number has already made. Movie filters are
 * tested for case, for empty lists, for the read types they cover and for compare kinds they
 * refuse.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IndexTestUtils.h"
#include "header/ReadGroupId.h"
#include "index/ZqiFile.h"
#include "index/ZqiFilter.h"
#include "index/ZqiReadGroupFilters.h"
#include "io/BamFile.h"

using namespace Zorvik::BAM;
using IndexTests::TempDir;

namespace {

const std::string M1 = "movieF";
const std::string M2 = "movieP";

// Writes the named fixture BAM into dir, creates its index file beside it, and loads that file as
// raw index data. The TempDir must outlive the returned data's use of the files.
ZqiRawData FixtureIndex(const TempDir& dir, const std::string& name)
{
    const BamFile bam{IndexTests::FixtureBam(dir, name)};
    ZqiFile::CreateForBam(bam, -1, 1);
    return ZqiRawData{bam.ZqiFilename()};
}

std::vector<int> Accepted(const ZqiFilter& filter, const ZqiRawData& index)
{
    std::vector<int> rows;
    for (uint32_t r = 0; r < index.NumReads(); ++r) {
        if (filter.Accepts(index, r)) rows.push_back(static_cast<int>(r));
    }
    return rows;
}

int32_t Number(const std::string& movie, const std::string& readType)
{
    return internal::ReadGroupIdToNumber(ComputeReadGroupId(movie, readType));
}

}  // namespace

TEST(ZqiReadGroupFiltersTest, read_group_filter_forms_on_barcoded_subreads)
{
    TempDir dir;
    const ZqiRawData index = FixtureIndex(dir, "subreads");
    using V = std::vector<std::string>;
    // Rows 0 to 2 belong to ae33a93c with barcodes 3 and 5, and rows 3 and 4 to the other group.
    // Text with wrong barcodes matches nothing. Text such as 3-x-5 builds and matches the same
    // rows as the bare id.
    const std::vector<std::pair<ZqiFilter, std::vector<int>>> cases = {
        {ZqiReadGroupFilter{std::string{"ae33a93c"}, Compare::EQUAL}, {0, 1, 2}},
        {ZqiReadGroupFilter{std::string{"ae33a93c/3--5"}, Compare::EQUAL}, {0, 1, 2}},
        {ZqiReadGroupFilter{std::string{"ae33a93c/3--6"}, Compare::EQUAL}, {}},
        {ZqiReadGroupFilter{std::string{"ae33a93c/3-x-5"}, Compare::EQUAL}, {0, 1, 2}},
        {ZqiReadGroupFilter{std::string{"ae33a93c"}, Compare::NOT_EQUAL}, {3, 4}},
        // One barcoded text restricts the number, whatever the order.
        {ZqiReadGroupFilter{V{"03e70efe", "03e70efe/3--5"}, Compare::EQUAL}, {}},
        {ZqiReadGroupFilter{V{"03e70efe/3--5", "03e70efe"}, Compare::NOT_EQUAL}, {0, 1, 2, 3, 4}},
        {ZqiReadGroupFilter{0x03e70efe, Compare::EQUAL}, {3, 4}},
        {ZqiReadGroupFilter{std::vector<int32_t>{0x03e70efe, 7}, Compare::NOT_EQUAL}, {0, 1, 2}},
        {ZqiReadGroupFilter{ReadGroupEntry{"ae33a93c/3--5"}, Compare::EQUAL}, {0, 1, 2}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].second, Accepted(cases[i].first, index)) << "case " << i;
    }
}

// Malformed barcode text and any compare kind other than EQUAL or NOT_EQUAL throw while the filter
// is being built.
TEST(ZqiReadGroupFiltersTest, read_group_filter_construction_errors)
{
    try {
        ZqiReadGroupFilter{std::string{"ae33a93c/3-5"}, Compare::EQUAL};
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(
            "could not fetch barcodes from malformatted read group ID: ae33a93c/3-5 Must be in "
            "the form: {RGID_STRING}/{bcForward}--{bcReverse}",
            e.what());
    }
    try {
        ZqiReadGroupFilter{7, Compare::LESS_THAN};
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(
            "Unsupported compare type for this property. Read group filter can only compare "
            "EQUAL or NOT_EQUAL",
            e.what());
    }
    // A bare id is read as a hexadecimal number. Non-hex text throws invalid_argument, and
    // seventeen hex digits are too many for the number and throw out_of_range.
    EXPECT_THROW(ZqiReadGroupFilter(std::string{"zz"}, Compare::EQUAL), std::invalid_argument);
    EXPECT_THROW(ZqiReadGroupFilter(std::string{"123456789abcdef01"}, Compare::EQUAL),
                 std::out_of_range);
}

TEST(ZqiReadGroupFiltersTest, barcoded_read_group_on_an_index_without_barcodes)
{
    TempDir dir;
    const ZqiRawData index = FixtureIndex(dir, "ccs");
    const ZqiFilter filter{ZqiReadGroupFilter{std::string{"f91b5522/1--2"}, Compare::EQUAL}};
    // Row 0 is in the filter's read group, so the barcode column is looked up. This index has
    // none, so the lookup throws.
    EXPECT_THROW(filter.Accepts(index, 0), std::out_of_range);
    EXPECT_FALSE(filter.Accepts(index, 2));  // another read group: no barcode column read
}

TEST(ZqiReadGroupFiltersTest, movie_filters_select_by_read_group_ids)
{
    TempDir dir;
    const ZqiRawData subreads = FixtureIndex(dir, "subreads");
    const ZqiRawData ccs = FixtureIndex(dir, "ccs");
    const ZqiRawData transcripts = FixtureIndex(dir, "transcripts");
    using V = std::vector<std::string>;

    EXPECT_EQ((std::vector<int>{0, 1, 2}), Accepted(ZqiMovieNameFilter{M1, Compare::EQUAL}, subreads));
    EXPECT_EQ((std::vector<int>{3, 4}), Accepted(ZqiMovieNameFilter{M1, Compare::NOT_EQUAL}, subreads));
    EXPECT_EQ((std::vector<int>{0, 1}), Accepted(ZqiMovieNameFilter{M1, Compare::EQUAL}, ccs));
    EXPECT_EQ((std::vector<int>{2}), Accepted(ZqiMovieNameFilter{V{M2}, Compare::EQUAL}, ccs));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Accepted(ZqiMovieNameFilter{V{M1, M2}, Compare::EQUAL}, ccs));
    // Unlike a query-name filter, an empty movie list accepts every row with EQUAL and none with
    // NOT_EQUAL.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Accepted(ZqiMovieNameFilter{V{}, Compare::EQUAL}, ccs));
    EXPECT_EQ((std::vector<int>{}), Accepted(ZqiMovieNameFilter{V{}, Compare::NOT_EQUAL}, ccs));
    EXPECT_EQ((std::vector<int>{0, 1}),
              Accepted(ZqiMovieNameFilter{"transcript", Compare::EQUAL}, transcripts));
    // Movie names are matched with case intact, so "Transcript" misses "transcript".
    EXPECT_EQ((std::vector<int>{}),
              Accepted(ZqiMovieNameFilter{"Transcript", Compare::EQUAL}, transcripts));

    // As with the query-name filter, LESS_THAN is refused only when a row is tested.
    const ZqiFilter bad{ZqiMovieNameFilter{M1, Compare::LESS_THAN}};
    try {
        bad.Accepts(ccs, 0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("unsupported compare type on movie name filter", e.what());
    }
}

TEST(ZqiReadGroupFiltersTest, movie_filter_covers_exactly_its_read_types)
{
    // The second field says whether a movie filter for M1 should accept a read group built from M1
    // with that read type. ZMW and TRANSCRIPT groups are not covered.
    const std::vector<std::pair<std::string, bool>> types = {
        {"POLYMERASE", true}, {"HQREGION", true}, {"SUBREAD", true},   {"SCRAP", true},
        {"UNKNOWN", true},    {"CCS", true},      {"ZMW", false},      {"TRANSCRIPT", false},
    };
    // One row per read type, plus a last row from M2 that the filter must refuse. Other row fields
    // stay at their defaults, since only rgId is tested.
    std::vector<IndexTests::Row> rows(types.size() + 1);
    for (size_t i = 0; i < types.size(); ++i) rows[i].rgId = Number(M1, types[i].first);
    rows.back().rgId = Number(M2, "SUBREAD");
    const ZqiRawData index = IndexTests::MakeIndex(rows);
    const ZqiFilter filter{ZqiMovieNameFilter{M1, Compare::EQUAL}};
    for (size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].second, filter.Accepts(index, i)) << types[i].first;
    }
    EXPECT_FALSE(filter.Accepts(index, types.size()));
}
