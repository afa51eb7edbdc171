#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IndexTestUtils.h"
#include "dataset/DataSet.h"
#include "index/ZqiBamMatch.h"
#include "index/ZqiFile.h"
#include "index/ZqiFilterQuery.h"
#include "index/ZqiFilterTypes.h"
#include "index/ZqiIndexIo.h"
#include "index/ZqiIndexedBamReader.h"
#include "io/BamFile.h"

using namespace Zorvik::BAM;
using IndexTests::TempDir;

namespace {

// The text with the first match of `from` replaced by `to`.
std::string Edited(std::string text, const std::string& from, const std::string& to)
{
    return text.replace(text.find(from), from.size(), to);
}

std::string HeaderOf(const std::string& text) { return text.substr(0, text.find("\nmovie") + 1); }

std::string WithoutLastRecord(const std::string& text)
{
    return text.substr(0, text.rfind('\n', text.size() - 2) + 1);
}

// The records of the text repeated, behind its header: a file of many
// blocks that starts as the text's file does.
std::string Repeated(const std::string& text, const int times)
{
    const std::string header = HeaderOf(text);
    std::string repeated = header;
    for (int i = 0; i < times; ++i) repeated += text.substr(header.size());
    return repeated;
}

// Every way an index is opened with its BAM file for queries.
struct Opening
{
    const char* what;
    std::function<void(const std::string& bam)> open;
};

const std::vector<Opening> kOpenings = {
    {"the check", [](const std::string& bam) {
         CheckZqiMatchesBam(ZqiRawData{bam + ".zqi"}, BamFile{bam});
     }},
    {"an indexed reader", [](const std::string& bam) { ZqiIndexedBamReader{BamFile{bam}}; }},
    // A filter that accepts no row: no record is read, the check alone
    // can tell.
    {"a filtered query", [](const std::string& bam) {
         ZqiFilterQuery{ZqiZmwFilter{99, Compare::EQUAL}, DataSet{bam}};
     }},
};

}  // namespace

TEST(ZqiBamMatchTest, an_index_is_checked_against_its_file_wherever_it_is_opened)
{
    const std::string subreads = IndexTests::FixtureText("subreads");
    struct Case
    {
        std::string what;
        std::string indexedText;  // of the file the index was built from
        std::string bamText;      // of the file beside it now
        std::string problem;      // none for the file's own index; "*" for any
        std::function<void(ZqiRawData&)> edit = {};  // of the index, after it is built
    };
    const std::vector<Case> cases = {
        {"its own index", subreads, subreads, ""},
        {"the index of another file", IndexTests::FixtureText("ccs"), subreads, "*"},
        {"regenerated with fewer records", subreads, WithoutLastRecord(subreads),
         "the file ends before the record of index row 4"},
        // the last row's position is now past the end of its block
        {"regenerated with two records fewer", subreads,
         WithoutLastRecord(WithoutLastRecord(subreads)),
         "no record starts at the position of index row 4"},
        {"regenerated with much fewer records", Repeated(subreads, 1000), subreads,
         "the position of index row 4999 lies outside the file"},
        {"a last row that points into the middle of a block", Repeated(subreads, 1000),
         Repeated(subreads, 1000), "no record starts at the position of index row 4999",
         [](ZqiRawData& index) {
             int64_t& offset = index.BasicData().fileOffset.back();
             offset = ((offset >> 16) + 1) << 16;  // a byte after the start of its block
         }},
        {"regenerated with more records", WithoutLastRecord(subreads), subreads,
         "the file holds more records than the 4 its index lists"},
        {"regenerated with another first record", subreads,
         Edited(subreads, "zm:i:10\t", "zm:i:19\t"),
         "the record at the position of index row 0 is not the one the index describes"},
        {"regenerated with another last record", subreads,
         Edited(subreads, "qs:i:5\tqe:i:17", "qs:i:6\tqe:i:18"),
         "the record at the position of index row 4 is not the one the index describes"},
        {"an index without rows over records", HeaderOf(subreads), subreads,
         "the file holds more records than the 0 its index lists"},
        {"an index with rows over no record", subreads, HeaderOf(subreads),
         "the file ends before the record of index row 0"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string bam = IndexTests::MakeBam(dir, "now.bam", c.bamText);
        const std::string indexed = IndexTests::MakeBam(dir, "indexed.bam", c.indexedText);
        ZqiFile::CreateForBam(BamFile{indexed}, bam + ".zqi", -1, 1);
        if (c.edit) {
            ZqiRawData index{bam + ".zqi"};
            c.edit(index);
            internal::ZqiIndexIo::Save(index, bam + ".zqi");
        }
        const std::string expected = "Index file '" + bam + ".zqi' does not belong to BAM file '" +
                                     bam + "': it belongs to another file or is stale (";
        for (const auto& opening : kOpenings) {
            SCOPED_TRACE(c.what + " through " + opening.what);
            if (c.problem.empty()) {
                EXPECT_NO_THROW(opening.open(bam));
                continue;
            }
            try {
                opening.open(bam);
                ADD_FAILURE() << "opened";
            } catch (const ZqiMismatchError& e) {
                if (c.problem == "*")
                    EXPECT_EQ(0u, std::string{e.what()}.find(expected)) << e.what();
                else
                    EXPECT_EQ(expected + c.problem + ")", e.what());
            }
        }
    }
}

TEST(ZqiBamMatchTest, the_message_spells_out_control_bytes_of_both_paths)
{
    const ZqiMismatchError error{"a\nb.bam.zqi", "a\nb.bam", "the record at the position ..."};
    EXPECT_EQ("Index file 'a\\nb.bam.zqi' does not belong to BAM file 'a\\nb.bam': it belongs to "
              "another file or is stale (the record at the position ...)",
              std::string{error.what()});
}
