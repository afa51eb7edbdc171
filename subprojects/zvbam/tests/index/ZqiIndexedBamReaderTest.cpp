#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IndexTestUtils.h"
#include "index/ZqiBamMatch.h"
#include "index/ZqiFile.h"
#include "index/ZqiFilterTypes.h"
#include "index/ZqiIndexIo.h"
#include "index/ZqiIndexedBamReader.h"
#include "io/BamFile.h"
#include "record/BamRecord.h"

using namespace Zorvik::BAM;
using IndexTests::TempDir;

namespace {

std::string IndexedFixture(const TempDir& dir, const std::string& name)
{
    const std::string bam = IndexTests::FixtureBam(dir, name);
    ZqiFile::CreateForBam(BamFile{bam}, -1, 1);
    return bam;
}

std::vector<std::string> ReadAll(BamReader& reader)
{
    std::vector<std::string> names;
    BamRecord record;
    while (reader.GetNext(record)) names.push_back(record.FullName());
    return names;
}

std::string Name(const std::string& bam, size_t row) { return IndexTests::RecordNames(bam).at(row); }

// Start and size in bytes of every BGZF block of a file, in file order.
struct BgzfBlock
{
    uint64_t address;
    uint64_t size;
};

std::vector<char> FileBytes(const std::string& filename)
{
    std::ifstream in{filename, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

std::vector<BgzfBlock> BgzfBlocks(const std::vector<char>& bytes)
{
    std::vector<BgzfBlock> blocks;
    for (size_t at = 0; at + 18 <= bytes.size();) {
        // BSIZE, the block's size less one, closes the 18-byte block header
        const uint64_t size = (static_cast<uint8_t>(bytes[at + 16]) |
                               static_cast<uint8_t>(bytes[at + 17]) << 8) + 1;
        blocks.push_back({at, size});
        at += size;
    }
    return blocks;
}

void WriteFileBytes(const std::string& filename, const std::vector<char>& bytes)
{
    std::ofstream out{filename, std::ios::binary | std::ios::trunc};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(ZqiIndexedBamReaderTest, yields_the_accepted_records_in_file_order)
{
    TempDir dir;
    const std::string bam = IndexedFixture(dir, "subreads");
    const auto names = IndexTests::RecordNames(bam);
    struct Case
    {
        ZqiFilter filter;
        std::vector<size_t> rows;
    };
    const std::vector<Case> cases = {
        {ZqiFilter{}, {0, 1, 2, 3, 4}},
        {ZqiZmwFilter{10, Compare::EQUAL}, {0, 1, 3}},
        {ZqiZmwFilter{std::vector<int32_t>{10, 12}, Compare::EQUAL}, {0, 1, 3, 4}},  // runs 0-1, 3-4
        {ZqiZmwFilter{99, Compare::EQUAL}, {}},
        {ZqiQueryStartFilter{5, Compare::EQUAL}, {4}},
    };
    for (const auto& c : cases) {
        ZqiIndexedBamReader reader{c.filter, BamFile{bam}};
        std::vector<std::string> expected;
        for (const size_t row : c.rows) expected.push_back(names.at(row));
        EXPECT_EQ(expected.size(), reader.NumReads());
        EXPECT_EQ(expected, ReadAll(reader));
        EXPECT_TRUE(ReadAll(reader).empty()) << "stays at its end";
    }
}

TEST(ZqiIndexedBamReaderTest, readers_share_one_loaded_index_and_read_the_rows_they_are_given)
{
    TempDir dir;
    const std::string bam = IndexedFixture(dir, "subreads");
    const auto names = IndexTests::RecordNames(bam);
    const auto index = std::make_shared<const ZqiRawData>(bam + ".zqi");
    for (const std::vector<uint64_t>& rows :
         std::vector<std::vector<uint64_t>>{{}, {0, 1, 3}, {2}, {0, 1, 2, 3, 4}, {4}}) {
        ZqiIndexedBamReader reader{BamFile{bam}, index, rows};
        std::vector<std::string> expected;
        for (const uint64_t row : rows) expected.push_back(names.at(row));
        EXPECT_EQ(expected.size(), reader.NumReads());
        EXPECT_EQ(expected, ReadAll(reader));
        EXPECT_EQ(index.get(), &reader.Index()) << "no copy of the index";
    }
    for (const std::vector<uint64_t>& bad : std::vector<std::vector<uint64_t>>{{1, 0}, {2, 2}, {5}})
        EXPECT_THROW((ZqiIndexedBamReader{BamFile{bam}, index, bad}), std::invalid_argument);

    // The index of another file is caught as the records are read.
    const std::string ccs = IndexedFixture(dir, "ccs");
    ZqiIndexedBamReader wrong{BamFile{ccs}, index, {0, 1, 2}};
    EXPECT_THROW(ReadAll(wrong), std::runtime_error);
}

TEST(ZqiIndexedBamReaderTest, without_a_filter_nothing_is_read_and_a_new_filter_restarts)
{
    TempDir dir;
    const std::string bam = IndexedFixture(dir, "ccs");
    ZqiIndexedBamReader reader{bam};
    EXPECT_EQ(0u, reader.NumReads());
    EXPECT_TRUE(ReadAll(reader).empty());

    reader.SetFilter(ZqiFilter{});
    BamRecord record;
    ASSERT_TRUE(reader.GetNext(record));
    EXPECT_EQ(Name(bam, 0), record.FullName());
    ASSERT_TRUE(reader.GetNext(record));

    reader.SetFilter(ZqiZmwFilter{20, Compare::EQUAL});
    EXPECT_EQ(2u, reader.NumReads());
    EXPECT_EQ((std::vector<std::string>{Name(bam, 0), Name(bam, 2)}), ReadAll(reader));
}

TEST(ZqiIndexedBamReaderTest, an_index_without_rows_yields_nothing)
{
    TempDir dir;
    const std::string bam =
        IndexTests::MakeBam(dir, "empty.bam", "@HD\tVN:1.5\tSO:unknown\tzq:3.0.1\n");
    ZqiFile::CreateForBam(BamFile{bam}, -1, 1);
    ZqiIndexedBamReader reader{ZqiFilter{}, BamFile{bam}};
    EXPECT_EQ(0u, reader.NumReads());
    EXPECT_TRUE(ReadAll(reader).empty());
}

TEST(ZqiIndexedBamReaderTest, missing_truncated_and_stale_indexes_fail_clearly)
{
    TempDir dir;
    const std::string bam = IndexTests::FixtureBam(dir, "subreads");
    EXPECT_THROW(ZqiIndexedBamReader{bam}, std::runtime_error);  // no index yet

    ZqiFile::CreateForBam(BamFile{bam}, -1, 1);
    const auto bytes = IndexTests::ReadBgzfBytes(bam + ".zqi");
    IndexTests::WriteBgzfBytes(bam + ".zqi", {bytes.begin(), bytes.end() - 3});
    try {
        ZqiIndexedBamReader reader{bam};
        FAIL() << "a truncated index loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string::npos, std::string{e.what()}.find("truncated"));
    }

    // The BAM file is rewritten with fewer records after it was indexed. The
    // reader refuses to open over the index rather than end its reads at the
    // file's end as if the missing records had never been indexed.
    ZqiFile::CreateForBam(BamFile{bam}, -1, 1);
    const auto index = std::make_shared<const ZqiRawData>(bam + ".zqi");
    const std::string text = IndexTests::FixtureText("subreads");
    const std::string shorter = text.substr(0, text.rfind("movieP/10/"));
    const std::string fresh = IndexTests::MakeBam(dir, "fresh.bam", shorter);
    std::filesystem::rename(fresh, bam);
    const ZqiZmwFilter filter{std::vector<int32_t>{10, 12}, Compare::EQUAL};
    const std::string stale = "it belongs to another file or is stale";
    try {
        ZqiIndexedBamReader reader{filter, BamFile{bam}};
        FAIL() << "a reader opened over a stale index";
    } catch (const ZqiMismatchError& e) {
        EXPECT_NE(std::string::npos, std::string{e.what()}.find(stale)) << e.what();
    }
    // Through a shared index, which its reader does not check again, the
    // records still present are read and the first missing one is refused.
    ZqiIndexedBamReader reader{BamFile{bam}, index, {0, 1, 3, 4}};
    BamRecord record;
    EXPECT_TRUE(reader.GetNext(record));
    EXPECT_TRUE(reader.GetNext(record));
    try {
        while (reader.GetNext(record)) {
        }
        FAIL() << "a stale index ended quietly";
    } catch (const ZqiMismatchError& e) {
        EXPECT_NE(std::string::npos, std::string{e.what()}.find(stale)) << e.what();
    }
}

TEST(ZqiIndexedBamReaderTest, a_record_that_is_not_the_indexed_one_is_refused)
{
    // The BAM file is rewritten after indexing with records of the same sizes,
    // so every listed offset lands on a record start, but not on the record
    // the index describes: another molecule, or another read group. A first
    // or last record that changed is refused as the reader opens, one in
    // between as it is read.
    struct Case
    {
        const char* fixture;
        std::string from;
        std::string to;
        ZqiFilter filter;
    };
    const std::vector<Case> cases = {
        {"subreads", "zm:i:10\t", "zm:i:19\t", ZqiZmwFilter{10, Compare::EQUAL}},
        {"subreads", "zm:i:11\t", "zm:i:19\t", ZqiZmwFilter{11, Compare::EQUAL}},
        {"ccs", "RG:Z:5276b2a7", "RG:Z:f91b5522", ZqiZmwFilter{20, Compare::EQUAL}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string bam = IndexedFixture(dir, c.fixture);
        std::string text = IndexTests::FixtureText(c.fixture);
        for (size_t at = text.find(c.from); at != std::string::npos; at = text.find(c.from, at)) {
            text.replace(at, c.from.size(), c.to);
        }
        const std::string fresh = IndexTests::MakeBam(dir, "fresh.bam", text);
        ASSERT_EQ(IndexTests::RecordOffsets(bam), IndexTests::RecordOffsets(fresh)) << c.fixture;
        std::filesystem::rename(fresh, bam);

        try {
            ZqiIndexedBamReader reader{c.filter, BamFile{bam}};
            ReadAll(reader);
            FAIL() << c.fixture << ": records of a stale index were handed out";
        } catch (const ZqiMismatchError& e) {
            EXPECT_NE(std::string::npos, std::string{e.what()}.find("does not belong to BAM file"))
                << e.what();
        }
    }
}

TEST(ZqiIndexedBamReaderTest, an_index_that_leaves_records_out_is_refused)
{
    // The index must reach the end of the file: an index of an older, shorter
    // version of the file, or one without rows, would otherwise hide the rest
    // without a word.
    TempDir dir;
    const std::string text = IndexTests::FixtureText("subreads");
    // The header, and the header with all records but the last.
    std::string header;
    std::string shorter;
    size_t numRecords = 0;
    std::istringstream lines{text};
    for (std::string line; std::getline(lines, line);) {
        if (line.front() == '@')
            header += line + "\n";
        else
            ++numRecords;
    }
    shorter = text.substr(0, text.rfind('\n', text.size() - 2) + 1);
    struct Case
    {
        std::string indexedText;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {header, "the file holds more records than the 0 its index lists"},
        {shorter, "the file holds more records than the " + std::to_string(numRecords - 1) +
                      " its index lists"},
    };
    for (const auto& c : cases) {
        const std::string bam = IndexTests::MakeBam(dir, "now.bam", text);
        const std::string older = IndexTests::MakeBam(dir, "older.bam", c.indexedText);
        ZqiFile::CreateForBam(BamFile{older}, bam + ".zqi", -1, 1);
        try {
            ZqiIndexedBamReader reader{ZqiFilter{}, BamFile{bam}};
            ReadAll(reader);
            FAIL() << c.problem;
        } catch (const ZqiMismatchError& e) {
            EXPECT_EQ("Index file '" + bam + ".zqi' does not belong to BAM file '" + bam +
                          "': it belongs to another file or is stale (" + c.problem + ")",
                      std::string{e.what()});
        }
    }
}

TEST(ZqiIndexedBamReaderTest, the_index_of_another_file_is_named_as_such)
{
    TempDir dir;
    const std::string subreads = IndexedFixture(dir, "subreads");
    const std::string ccs = IndexTests::FixtureBam(dir, "ccs");
    std::filesystem::copy_file(subreads + ".zqi", ccs + ".zqi");
    try {
        ZqiIndexedBamReader reader{ZqiFilter{}, BamFile{ccs}};
        ReadAll(reader);
        FAIL() << "records read through another file's index";
    } catch (const ZqiMismatchError& e) {
        EXPECT_EQ(0u, std::string{e.what()}.find("Index file '" + ccs + ".zqi' does not belong to "
                                                 "BAM file '" + ccs + "': it belongs to another "
                                                 "file or is stale ("))
            << e.what();
        EXPECT_EQ(std::string::npos, std::string{e.what()}.find("probably truncated")) << e.what();
    }
}

TEST(ZqiIndexedBamReaderTest, a_damaged_file_with_its_own_index_is_reported_as_corrupted)
{
    // The records' compressed block is damaged after the file was indexed.
    // The index still fits the file, so the file is what is blamed.
    enum class Damage { OVERWRITTEN, CUT_SHORT };
    struct Case
    {
        Damage damage;
        ZqiFilter filter;
    };
    const std::vector<Case> cases = {
        {Damage::OVERWRITTEN, ZqiFilter{}},
        {Damage::OVERWRITTEN, ZqiZmwFilter{12, Compare::EQUAL}},  // a run after the first row
        // no row accepted: the check of the index as the reader opens is
        // what meets the damage
        {Damage::OVERWRITTEN, ZqiZmwFilter{99, Compare::EQUAL}},
        {Damage::CUT_SHORT, ZqiFilter{}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string bam = IndexedFixture(dir, "subreads");
        std::vector<char> bytes = FileBytes(bam);
        const auto blocks = BgzfBlocks(bytes);
        const uint64_t recordsAt = static_cast<uint64_t>(IndexTests::RecordOffsets(bam).at(0)) >> 16;
        ASSERT_EQ(3u, blocks.size()) << "header, records, end-of-file marker";
        ASSERT_EQ(blocks[1].address, recordsAt);
        if (c.damage == Damage::OVERWRITTEN) {
            // an invalid deflate block type right where the data starts
            std::fill_n(bytes.begin() + recordsAt + 18, 8, char(0xFF));
        } else {
            // half the block is lost; the end-of-file marker still follows
            const std::vector<char> eof(bytes.end() - blocks[2].size, bytes.end());
            bytes.resize(recordsAt + blocks[1].size / 2);
            bytes.insert(bytes.end(), eof.begin(), eof.end());
        }
        WriteFileBytes(bam, bytes);

        try {
            ZqiIndexedBamReader reader{c.filter, BamFile{bam}};
            ReadAll(reader);
            FAIL() << "records read from a damaged block";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("corrupted BAM file: probably truncated (" + bam + ")", std::string{e.what()});
        }
    }
}

TEST(ZqiIndexedBamReaderTest, a_failed_seek_is_reported_as_such)
{
    TempDir dir;
    const std::string bam = IndexedFixture(dir, "subreads");
    ZqiRawData index{bam + ".zqi"};
    index.BasicData().fileOffset.at(3) = -(int64_t{1} << 16);  // before the start of the file
    internal::ZqiIndexIo::Save(index, bam + ".zqi");

    // rows 0 and 1 are read, then the run of row 3 needs a seek
    ZqiIndexedBamReader reader{ZqiZmwFilter{10, Compare::EQUAL}, BamFile{bam}};
    BamRecord record;
    ASSERT_TRUE(reader.GetNext(record));
    ASSERT_TRUE(reader.GetNext(record));
    try {
        reader.GetNext(record);
        FAIL() << "read on after a failed seek";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("could not seek in BAM file (" + bam + ")", std::string{e.what()});
    }
}
