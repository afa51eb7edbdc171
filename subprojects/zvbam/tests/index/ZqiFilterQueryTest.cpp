/*
 * Tests ZqiFilterQuery, which uses each file's ZQI index to read the records of a dataset's BAM
 * files that a ZqiFilter accepts. Files are read in byte-wise name order, with repeats read once,
 * and NumReads gives the count of accepted records. A union of movie-and-hole intersections
 * selects single molecules, while a filter matching nothing or a dataset without files yields
 * nothing. Opening fails with a list of every file lacking an index, and name filters find
 * consensus and transcript reads whose names carry no query range.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IndexTestUtils.h"
#include "dataset/DataSet.h"
#include "index/ZqiFile.h"
#include "index/ZqiFilterQuery.h"
#include "index/ZqiFilterTypes.h"
#include "index/ZqiReadGroupFilters.h"
#include "io/BamFile.h"
#include "record/BamRecord.h"

using namespace Zorvik::BAM;
using IndexTests::TempDir;

namespace {

// Builds the index and returns the BAM path, so the call can wrap MakeBam or FixtureBam.
std::string Indexed(const std::string& bam)
{
    ZqiFile::CreateForBam(BamFile{bam}, -1, 1);
    return bam;
}

// Drains the query. GetNext fills the record and returns false once no accepted record is left.
std::vector<std::string> ReadAll(ZqiFilterQuery& query)
{
    std::vector<std::string> names;
    BamRecord record;
    while (query.GetNext(record)) names.push_back(record.FullName());
    return names;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(ZqiFilterQueryTest, files_are_read_in_byte_wise_name_order_each_once)
{
    TempDir dir;
    // "B_ccs" sorts before "a_subreads" byte-wise (upper case first).
    const std::string subreads =
        Indexed(IndexTests::MakeBam(dir, "a_subreads.bam", IndexTests::FixtureText("subreads")));
    const std::string ccs =
        Indexed(IndexTests::MakeBam(dir, "B_ccs.bam", IndexTests::FixtureText("ccs")));
    // subreads is listed twice yet read once: 3 ccs plus 5 subreads make 8 reads, and B_ccs comes
    // first.
    const DataSet dataset{std::vector<std::string>{subreads, ccs, subreads}};

    ZqiFilterQuery all{ZqiFilter{}, dataset};
    EXPECT_EQ(8u, all.NumReads());
    EXPECT_EQ(Concat(IndexTests::RecordNames(ccs), IndexTests::RecordNames(subreads)), ReadAll(all));

    // Only movieP reads pass, and the ccs one comes first because its file is read first.
    const ZqiFilter movie{ZqiMovieNameFilter{"movieP", Compare::EQUAL}};
    ZqiFilterQuery some{movie, dataset};
    EXPECT_EQ((std::vector<std::string>{"movieP/20/ccs",
                                        "movieP/10/0_12",
                                        "movieP/12/5_17"}),
              ReadAll(some));
    BamRecord record;
    // An exhausted query keeps returning false.
    EXPECT_FALSE(some.GetNext(record));
}

TEST(ZqiFilterQueryTest, per_molecule_union_of_movie_and_hole_number)
{
    TempDir dir;
    const std::string subreads = Indexed(IndexTests::FixtureBam(dir, "subreads"));
    const DataSet dataset{std::vector<std::string>{subreads}};
    std::vector<ZqiFilter> members;
    // Each member pairs a movie with a hole number, so movieP/10/0_12 stays out even though hole
    // 10 is wanted for movieF.
    for (const auto& member : std::vector<std::pair<std::string, int32_t>>{
             {"movieF", 10}, {"movieP", 12}}) {
        members.push_back(ZqiFilter::Intersection(
            {ZqiFilter{ZqiMovieNameFilter{member.first, Compare::EQUAL}},
             ZqiFilter{ZqiZmwFilter{member.second, Compare::EQUAL}}}));
    }
    ZqiFilterQuery query{ZqiFilter::Union(members), dataset};
    EXPECT_EQ((std::vector<std::string>{"movieF/10/0_12",
                                        "movieF/10/20_32",
                                        "movieP/12/5_17"}),
              ReadAll(query));
}

TEST(ZqiFilterQueryTest, a_filter_accepting_nothing_and_an_empty_dataset_yield_nothing)
{
    TempDir dir;
    const std::string ccs = Indexed(IndexTests::FixtureBam(dir, "ccs"));
    // No hole number is -5, so the count is 0 before any record is read.
    ZqiFilterQuery none{ZqiZmwFilter{-5, Compare::EQUAL}, DataSet{std::vector<std::string>{ccs}}};
    EXPECT_EQ(0u, none.NumReads());
    EXPECT_TRUE(ReadAll(none).empty());

    // A dataset with no files yields nothing rather than failing.
    ZqiFilterQuery empty{ZqiFilter{}, DataSet{DataSetType::SUBREAD_SET}};
    EXPECT_TRUE(ReadAll(empty).empty());
}

TEST(ZqiFilterQueryTest, every_file_without_an_index_is_named)
{
    TempDir dir;
    const std::string z = IndexTests::MakeBam(dir, "z.bam", IndexTests::FixtureText("ccs"));
    const std::string a = IndexTests::MakeBam(dir, "a.bam", IndexTests::FixtureText("ccs"));
    const std::string m = Indexed(IndexTests::MakeBam(dir, "m.bam", IndexTests::FixtureText("ccs")));
    try {
        // z and a have no index while m does, so the constructor throws before any read.
        ZqiFilterQuery query{ZqiFilter{}, DataSet{std::vector<std::string>{z, m, a}}};
        FAIL();
    } catch (const std::runtime_error& e) {
        // The message lists the files without an index in byte-wise order (a before z), each on
        // its own indented line.
        EXPECT_EQ(
            "failed to open ZqiFilterCompositeBamReader because the following files are missing "
            "a ZQI file:\n  " + a + "\n  " + z + "\n",
            std::string{e.what()});
    }
}

TEST(ZqiFilterQueryTest, names_without_a_query_range_select_consensus_and_transcript_reads)
{
    // The index stores (0, sequence length) as the query range of these reads,
    // their names carry none: the name must still find its read.
    TempDir dir;
    const std::string ccs = Indexed(IndexTests::FixtureBam(dir, "ccs"));
    const std::string transcripts = Indexed(IndexTests::FixtureBam(dir, "transcripts"));
    const DataSet dataset{std::vector<std::string>{ccs, transcripts}};
    struct Case
    {
        ZqiQueryNameFilter filter;
        std::vector<std::string> names;
    };
    using V = std::vector<std::string>;
    // A list with EQUAL returns reads in file order, not list order. NOT_EQUAL returns every other
    // read of both files, and a name that no read has yields nothing.
    const std::vector<Case> cases = {
        {{"movieF/21/ccs", Compare::EQUAL}, {"movieF/21/ccs"}},
        {{"movieP/20/ccs", Compare::EQUAL}, {"movieP/20/ccs"}},
        {{"transcript/8", Compare::EQUAL}, {"transcript/8"}},
        {{V{"transcript/7", "movieF/20/ccs"}, Compare::EQUAL},
         {"movieF/20/ccs", "transcript/7"}},
        {{V{"transcript/7", "movieF/20/ccs"}, Compare::NOT_EQUAL},
         {"movieF/21/ccs", "movieP/20/ccs", "transcript/8"}},
        {{"movieF/99/ccs", Compare::EQUAL}, {}},
    };
    for (const auto& c : cases) {
        ZqiFilterQuery query{ZqiFilter{c.filter}, dataset};
        EXPECT_EQ(c.names, ReadAll(query));
    }
}
