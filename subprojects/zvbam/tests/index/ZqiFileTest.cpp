/*
 * Builds ZQI indexes for small BAM files and reads them back through ZqiRawData to check each
 * column the builder fills. Helpers turn SAM text into a BAM inside a TempDir, and IndexFor builds
 * the index next to it and loads it. Each test then compares the basic, barcode, mapped and
 * reference columns row by row, one row per record in file order. The last tests check that a
 * build which throws leaves only the BAM in the folder, with no index, stale index or spill file.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IndexTestUtils.h"
#include "index/ZqiFile.h"
#include "index/ZqiRawData.h"
#include "io/BamFile.h"

using namespace Zorvik::BAM;
using IndexTests::TempDir;

namespace {

// Shorthand for the unset-row marker. It is expected both in reference entries that cover no rows
// and in the coordinate columns of an unmapped record.
const uint32_t U = ZqiReferenceEntry::UNSET_ROW;

// Builds the index beside the BAM and loads it from the file name that BamFile reports, so the
// tests also check where the index is written.
ZqiRawData IndexFor(const std::string& bamName)
{
    const BamFile bam{bamName};
    ZqiFile::CreateForBam(bam, -1, 4);
    return ZqiRawData{bam.ZqiFilename()};
}

// The rgId column holds signed 32-bit values, so an id written in hex with its top bit set is cast
// here and reads as negative. Ids below 0x80000000 are compared as plain literals.
int32_t Rg(uint32_t hex) { return static_cast<int32_t>(hex); }

// Gives a header with no records. With sequences it adds two references of length 100, enough for
// the index to gain a reference section.
std::string SamHeaderOnly(bool withSequences)
{
    std::string text = "@HD\tVN:1.5\tSO:coordinate\tzq:3.0.1\n";
    if (withSequences) text += "@SQ\tSN:chr1\tLN:100\n@SQ\tSN:chr2\tLN:100\n";
    return text;
}

// n CCS-like records of one movie, hole numbers 0..n-1.
std::string ManyCcsRecords(int n)
{
    // Every record is unmapped (flag 4), with the same 10-base sequence and rq 0.99. With n of 0
    // only the header remains, which the accuracy test extends with its own records.
    std::string text =
        "@HD\tVN:1.5\tSO:unknown\tzq:3.0.1\n"
        "@RG\tID:f91b5522\tPL:ZORVIK\tDS:READTYPE=CCS;BINDINGKIT=736-518-500;"
        "SEQUENCINGKIT=736-664-300;BASECALLERVERSION=5.0.0;FRAMERATEHZ=100.000000\t"
        "PU:movieF\n";
    for (int i = 0; i < n; ++i) {
        const std::string hole = std::to_string(i);
        text += "movieF/" + hole + "/ccs\t4\t*\t0\t255\t*\t*\t0\t0\tACGTACGTAC\t*\t"
                "RG:Z:f91b5522\tzm:i:" + hole + "\trq:f:0.99\n";
    }
    return text;
}

}  // namespace

TEST(ZqiFileTest, read_accuracy_is_indexed_clamped_and_an_unknown_one_stays_unknown)
{
    TempDir dir;
    std::string text = ManyCcsRecords(0);
    // One record per entry, in this order: NaN, above 1, below 0, in range, and no rq tag at all
    // (the empty entry appends nothing).
    const std::vector<std::string> accuracies{"rq:f:nan", "rq:f:1.5", "rq:f:-0.5", "rq:f:0.95", ""};
    for (size_t i = 0; i < accuracies.size(); ++i) {
        const std::string hole = std::to_string(i);
        text += "movieF/" + hole + "/ccs\t4\t*\t0\t255\t*\t*\t0\t0\tACGT\t*\tRG:Z:f91b5522\tzm:i:" +
                hole + (accuracies[i].empty() ? "" : "\t" + accuracies[i]) + "\n";
    }
    const ZqiRawData index = IndexFor(IndexTests::MakeBam(dir, "rq.bam", text));
    const auto& quality = index.BasicData().readQual;
    ASSERT_EQ(5u, quality.size());
    // NaN never compares equal, so the first value is checked on its own and the rest as a vector.
    // 1.5 is clamped to 1, -0.5 to 0, 0.95 is kept, and the record without a tag reads 0.
    EXPECT_TRUE(std::isnan(quality[0]));
    EXPECT_EQ((std::vector<float>{1.0f, 0.0f, 0.95f, 0.0f}),
              std::vector<float>(quality.begin() + 1, quality.end()));
}

TEST(ZqiFileTest, indexes_unaligned_barcoded_subreads)
{
    TempDir dir;
    const std::string bam = IndexTests::FixtureBam(dir, "subreads");
    const ZqiRawData index = IndexFor(bam);

    ASSERT_EQ(5u, index.NumReads());
    EXPECT_EQ(ZqiCurrentVersion, index.Version());
    // Unaligned barcoded subreads set only the barcode section.
    EXPECT_EQ(BARCODE, index.FileSections());
    const auto& basic = index.BasicData();
    EXPECT_EQ((std::vector<int32_t>{Rg(0xae33a93c), Rg(0xae33a93c), Rg(0xae33a93c), 0x03e70efe,
                                    0x03e70efe}),
              basic.rgId);
    EXPECT_EQ((std::vector<int32_t>{0, 20, 0, 0, 5}), basic.qStart);
    EXPECT_EQ((std::vector<int32_t>{12, 32, 12, 12, 17}), basic.qEnd);
    EXPECT_EQ((std::vector<int32_t>{10, 10, 11, 10, 12}), basic.holeNumber);
    EXPECT_EQ((std::vector<float>{0.9f, 0.9f, 0.85f, 0.8f, 0.75f}), basic.readQual);
    EXPECT_EQ((std::vector<uint8_t>{3, 12, 3, 1, 2}), basic.ctxt_flag);
    // File offsets must match the byte positions that RecordOffsets finds by reading the BAM
    // itself.
    EXPECT_EQ(IndexTests::RecordOffsets(bam), basic.fileOffset);
    // A single-file index leaves the per-row file number column empty.
    EXPECT_TRUE(basic.fileNumber.empty());
    // The last record's barcodes (-1, -1) with quality 255 are the missing triple.
    EXPECT_EQ((std::vector<int16_t>{3, 3, 3, -1, -1}), index.BarcodeData().bc_forward);
    EXPECT_EQ((std::vector<int16_t>{5, 5, 5, -1, -1}), index.BarcodeData().bc_reverse);
    EXPECT_EQ((std::vector<int8_t>{40, 40, 45, -1, -1}), index.BarcodeData().bc_qual);
    // With no mapped section, its columns stay empty rather than being filled with no-data values.
    EXPECT_TRUE(index.MappedData().tId.empty());
    // Building writes exactly "<bam>.zqi" next to the BAM and leaves no other file behind.
    EXPECT_EQ((std::vector<std::string>{"subreads.bam", "subreads.bam.zqi"}), dir.Entries());
}

TEST(ZqiFileTest, ccs_and_transcript_reads_span_their_whole_sequence)
{
    TempDir dir;
    const ZqiRawData ccs = IndexFor(IndexTests::FixtureBam(dir, "ccs"));
    // Consensus reads start at 0 and end at their sequence length.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0}), ccs.BasicData().qStart);
    EXPECT_EQ((std::vector<int32_t>{15, 10, 8}), ccs.BasicData().qEnd);  // qs/qe tags ignored
    EXPECT_EQ((std::vector<int32_t>{Rg(0xf91b5522), Rg(0xf91b5522), 0x5276b2a7}),
              ccs.BasicData().rgId);
    // The ccs fixture has neither barcodes nor alignments, so no optional section is set.
    EXPECT_EQ(0, ccs.FileSections());

    const ZqiRawData transcripts = IndexFor(IndexTests::FixtureBam(dir, "transcripts"));
    // Transcript reads likewise start at 0 and end at their sequence length.
    EXPECT_EQ((std::vector<int32_t>{0, 0}), transcripts.BasicData().qStart);
    EXPECT_EQ((std::vector<int32_t>{20, 25}), transcripts.BasicData().qEnd);
    EXPECT_EQ((std::vector<int32_t>{7, 8}), transcripts.BasicData().holeNumber);
    EXPECT_EQ((std::vector<int32_t>{Rg(0xe4927d21), Rg(0xe4927d21)}),
              transcripts.BasicData().rgId);
}

TEST(ZqiFileTest, indexes_coordinate_sorted_mapped_reads)
{
    TempDir dir;
    const std::string bam = IndexTests::FixtureBam(dir, "mapped");
    const ZqiRawData index = IndexFor(bam);
    ASSERT_EQ(5u, index.NumReads());
    EXPECT_EQ(MAPPED | REFERENCE | BARCODE, index.FileSections());
    const auto& mapped = index.MappedData();
    // Row 4 is unmapped: tId -1, coordinate columns U, mapQV 255 and no matches.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 2, -1}), mapped.tId);
    EXPECT_EQ((std::vector<uint32_t>{10, 20, 100, 4, U}), mapped.tStart);
    EXPECT_EQ((std::vector<uint32_t>{52, 70, 140, 32, U}), mapped.tEnd);
    EXPECT_EQ((std::vector<uint32_t>{5, 60, 0, 0, U}), mapped.aStart);
    EXPECT_EQ((std::vector<uint32_t>{47, 110, 40, 30, U}), mapped.aEnd);
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 0, 0, 0}), mapped.revStrand);
    EXPECT_EQ((std::vector<uint32_t>{40, 50, 39, 28, 0}), mapped.nM);
    EXPECT_EQ((std::vector<uint32_t>{2, 0, 1, 0, 0}), mapped.nMM);
    EXPECT_EQ((std::vector<uint8_t>{60, 20, 30, 40, 255}), mapped.mapQV);
    // Each entry is {tId, first row, row past the last}. Reference 0 covers rows 0 to 2, and
    // reference 1 has no records, so both its bounds are U. Reference 2 covers row 3, and the
    // unmapped records (-1) close the table with row 4. In coordinate-sorted input the rows of one
    // reference are contiguous.
    EXPECT_EQ((std::vector<ZqiReferenceEntry>{{0, 0, 3}, {1, U, U}, {2, 3, 4}, {-1, 4, 5}}),
              index.ReferenceData().entries);
    EXPECT_EQ(IndexTests::RecordOffsets(bam), index.BasicData().fileOffset);
}

TEST(ZqiFileTest, files_without_records)
{
    TempDir dir;
    const ZqiRawData plain = IndexFor(IndexTests::MakeBam(dir, "plain.bam", SamHeaderOnly(false)));
    EXPECT_EQ(0u, plain.NumReads());
    EXPECT_EQ(0, plain.FileSections());
    // An index with no records is 32 bytes once decompressed.
    EXPECT_EQ(32u, IndexTests::ReadBgzfBytes(dir.File("plain.bam.zqi")).size());

    const ZqiRawData refs = IndexFor(IndexTests::MakeBam(dir, "refs.bam", SamHeaderOnly(true)));
    EXPECT_EQ(0u, refs.NumReads());
    EXPECT_EQ(REFERENCE, refs.FileSections());
    // Two @SQ lines without records still set the reference section and grow the decompressed
    // index from 32 to 72 bytes (32 + 4 + 3 * 12).
    EXPECT_EQ(32u + 4 + 3 * 12, IndexTests::ReadBgzfBytes(dir.File("refs.bam.zqi")).size());
}

TEST(ZqiFileTest, record_counts_around_the_spill_buffer_size)
{
    // One count sits at the spill buffer size and one just past it, so both the exact fill and the
    // first record beyond it are covered. Each run uses a fresh folder.
    for (const int n : {16384, 16385}) {
        TempDir dir;
        const std::string bam = IndexTests::MakeBam(dir, "many.bam", ManyCcsRecords(n));
        // Built through BamFile::BuildZqiFile instead of ZqiFile::CreateForBam; the result is read
        // back from "<bam>.zqi".
        BamFile{bam}.BuildZqiFile();
        const ZqiRawData index{bam + ".zqi"};
        ASSERT_EQ(static_cast<uint32_t>(n), index.NumReads());
        EXPECT_EQ(IndexTests::RecordOffsets(bam), index.BasicData().fileOffset);
        // A last hole number of n - 1 shows the record past the buffer was kept, in order.
        EXPECT_EQ(n - 1, index.BasicData().holeNumber.back());
        EXPECT_EQ(2u, dir.Entries().size());  // no spill or temporary file left
    }
}

TEST(ZqiFileTest, a_failed_build_leaves_no_index_and_no_spill_file)
{
    TempDir dir;
    // A record whose read group the header does not list.
    const std::string bam = IndexTests::MakeBam(
        dir, "bad.bam", IndexTests::FixtureText("ccs") +
                            "m1/5/ccs\t4\t*\t0\t255\t*\t*\t0\t0\tACGT\t*\tRG:Z:0badbeef\n");
    // A stale index from an earlier version of the file must not survive.
    { std::ofstream{bam + ".zqi"} << "stale"; }
    // The unknown read group makes the build throw runtime_error, and the stale "<bam>.zqi"
    // written above must be gone as well.
    EXPECT_THROW(ZqiFile::CreateForBam(BamFile{bam}, -1, 1), std::runtime_error);
    EXPECT_EQ(std::vector<std::string>{"bad.bam"}, dir.Entries());
}

TEST(ZqiFileTest, a_bam_file_cut_short_fails_to_index)
{
    TempDir dir;
    // Halving a 3000-record file leaves a truncated BAM. Any exception is accepted, but the folder
    // must again hold only the BAM.
    const std::string bam = IndexTests::MakeBam(dir, "cut.bam", ManyCcsRecords(3000));
    const auto size = std::filesystem::file_size(bam);
    std::filesystem::resize_file(bam, size / 2);
    EXPECT_ANY_THROW(ZqiFile::CreateForBam(BamFile{bam}, -1, 1));
    EXPECT_EQ(std::vector<std::string>{"cut.bam"}, dir.Entries());
}
