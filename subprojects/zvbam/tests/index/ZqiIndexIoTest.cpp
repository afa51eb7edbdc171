/*
 * Pins the ZQI layout written and read by ZqiIndexIo. GoldenIndex builds a two-row index with
 * every group, GoldenBytes spells out the same index byte by byte, and the tests compare the two
 * in both directions. LoadError turns each load failure into its message, so the tests can check
 * how bad extensions, other formats, every truncation, oversized counts, header-only files,
 * section masks and short columns are reported. ExpectSameColumns compares every stored column,
 * which makes save-then-load a full round-trip check.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IndexTestUtils.h"
#include "index/ZqiIndexIo.h"
#include "index/ZqiRawData.h"

using namespace Zorvik::BAM;
using IndexTests::ByteImage;
using IndexTests::TempDir;

namespace {

// Two rows with every group, the reference group included.
ZqiRawData GoldenIndex()
{
    // Row 1 carries the unmapped sentinels: tId -1, 0xFFFFFFFF in all four coordinates, mapQV 255
    // and barcodes -1.
    ZqiRawData index = IndexTests::MakeIndex({
        {0x2a, 0, 500, 7, 0.875f, 3, 0, 100, 150, 5, 55, 48, 1, 60, 3, 5, 40},
        {-1, 10, 20, 8, 0.5f, 0, -1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0,
         255, -1, -1, -1},
    });
    // The golden header requires these three flags to combine to 7.
    index.FileSections(MAPPED | REFERENCE | BARCODE);
    // Set after MakeIndex. The second fileOffset needs more than 32 bits, so the golden bytes
    // check that all eight bytes are written.
    index.MappedData().revStrand = {1, 0};
    index.BasicData().fileOffset = {0x10000ABCLL, 0x7FFFFFFF0001LL};
    index.ReferenceData().entries = {ZqiReferenceEntry{0, 0, 1}, ZqiReferenceEntry{-1, 1, 2}};
    return index;
}

// The same index as the bytes the file format fixes, written out by hand.
std::vector<uint8_t> GoldenBytes()
{
    // The 32-byte header is the three-byte magic, a one-byte 1, version 0x30002, sections 7 and
    // read count 2, padded with 18 zero bytes (3 + 1 + 4 + 2 + 4 + 18 = 32).
    ByteImage b;
    b.PutBytes("ZQI").Put<uint8_t>(1).Put<uint32_t>(0x30002).Put<uint16_t>(7).Put<uint32_t>(2);
    for (int i = 0; i < 18; ++i) b.Put<uint8_t>(0);
    // Storage is column-major: each field holds both rows before the next field starts, in group
    // order basic, mapped, reference, barcode.
    b.Put<int32_t>(0x2a).Put<int32_t>(-1);                       // rgId
    b.Put<int32_t>(0).Put<int32_t>(10);                          // qStart
    b.Put<int32_t>(500).Put<int32_t>(20);                        // qEnd
    b.Put<int32_t>(7).Put<int32_t>(8);                           // holeNumber
    b.Put<float>(0.875f).Put<float>(0.5f);                       // readQual
    b.Put<uint8_t>(3).Put<uint8_t>(0);                           // ctxt_flag
    b.Put<int64_t>(0x10000ABCLL).Put<int64_t>(0x7FFFFFFF0001LL);  // fileOffset
    b.Put<int32_t>(0).Put<int32_t>(-1);                          // tId
    b.Put<uint32_t>(100).Put<uint32_t>(0xFFFFFFFFu);             // tStart
    b.Put<uint32_t>(150).Put<uint32_t>(0xFFFFFFFFu);             // tEnd
    b.Put<uint32_t>(5).Put<uint32_t>(0xFFFFFFFFu);               // aStart
    b.Put<uint32_t>(55).Put<uint32_t>(0xFFFFFFFFu);              // aEnd
    b.Put<uint8_t>(1).Put<uint8_t>(0);                           // revStrand
    b.Put<uint32_t>(48).Put<uint32_t>(0);                        // nM
    b.Put<uint32_t>(1).Put<uint32_t>(0);                         // nMM
    b.Put<uint8_t>(60).Put<uint8_t>(255);                        // mapQV
    // The reference group is a uint32 entry count followed by 12 bytes per entry: one int32, then
    // two uint32.
    b.Put<uint32_t>(2);                                          // reference entries
    b.Put<int32_t>(0).Put<uint32_t>(0).Put<uint32_t>(1);
    b.Put<int32_t>(-1).Put<uint32_t>(1).Put<uint32_t>(2);
    b.Put<int16_t>(3).Put<int16_t>(-1);   // bc_forward
    b.Put<int16_t>(5).Put<int16_t>(-1);   // bc_reverse
    b.Put<int8_t>(40).Put<int8_t>(-1);    // bc_qual
    return b.bytes;
}

// fileNumber is not compared: it is not among the stored bytes, and a loaded index leaves it
// empty.
void ExpectSameColumns(const ZqiRawData& a, const ZqiRawData& b)
{
    EXPECT_EQ(a.Version(), b.Version());
    EXPECT_EQ(a.FileSections(), b.FileSections());
    EXPECT_EQ(a.NumReads(), b.NumReads());
    EXPECT_EQ(a.BasicData().rgId, b.BasicData().rgId);
    EXPECT_EQ(a.BasicData().qStart, b.BasicData().qStart);
    EXPECT_EQ(a.BasicData().qEnd, b.BasicData().qEnd);
    EXPECT_EQ(a.BasicData().holeNumber, b.BasicData().holeNumber);
    EXPECT_EQ(a.BasicData().readQual, b.BasicData().readQual);
    EXPECT_EQ(a.BasicData().ctxt_flag, b.BasicData().ctxt_flag);
    EXPECT_EQ(a.BasicData().fileOffset, b.BasicData().fileOffset);
    EXPECT_EQ(a.MappedData().tId, b.MappedData().tId);
    EXPECT_EQ(a.MappedData().tStart, b.MappedData().tStart);
    EXPECT_EQ(a.MappedData().tEnd, b.MappedData().tEnd);
    EXPECT_EQ(a.MappedData().aStart, b.MappedData().aStart);
    EXPECT_EQ(a.MappedData().aEnd, b.MappedData().aEnd);
    EXPECT_EQ(a.MappedData().revStrand, b.MappedData().revStrand);
    EXPECT_EQ(a.MappedData().nM, b.MappedData().nM);
    EXPECT_EQ(a.MappedData().nMM, b.MappedData().nMM);
    EXPECT_EQ(a.MappedData().mapQV, b.MappedData().mapQV);
    EXPECT_EQ(a.ReferenceData().entries, b.ReferenceData().entries);
    EXPECT_EQ(a.BarcodeData().bc_forward, b.BarcodeData().bc_forward);
    EXPECT_EQ(a.BarcodeData().bc_reverse, b.BarcodeData().bc_reverse);
    EXPECT_EQ(a.BarcodeData().bc_qual, b.BarcodeData().bc_qual);
}

// The index is built and dropped inside the try, so any runtime_error from opening or parsing
// becomes a comparable string.
std::string LoadError(const std::string& filename)
{
    try {
        ZqiRawData index{filename};
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(loaded)";
}

}  // namespace

TEST(ZqiIndexIoTest, save_writes_the_golden_bytes_and_load_reads_them_back)
{
    TempDir dir;
    const std::string name = dir.File("golden.bam.zqi");
    const ZqiRawData original = GoldenIndex();
    internal::ZqiIndexIo::Save(original, name);

    // The file is BGZF-compressed, so the comparison is on the decompressed stream.
    const auto bytes = IndexTests::ReadBgzfBytes(name);
    const auto expected = GoldenBytes();
    // Per row, basic takes 4 * 4 + 4 + 1 + 8 = 29 bytes and mapped takes 4 + 16 + 1 + 4 + 4 + 1 =
    // 30, making 59. With the header, the reference count, 12 bytes per entry and 5 barcode bytes
    // per row, the total is 32 + 118 + 4 + 24 + 10 = 188.
    ASSERT_EQ(32u + 59 * 2 + 4 + 12 * 2 + 5 * 2, expected.size());
    EXPECT_EQ(expected, bytes);

    const ZqiRawData loaded{name};
    EXPECT_EQ(name, loaded.Filename());
    ExpectSameColumns(original, loaded);
    EXPECT_TRUE(loaded.BasicData().fileNumber.empty());
}

TEST(ZqiIndexIoTest, loads_hand_written_golden_bytes)
{
    TempDir dir;
    const std::string name = dir.File("hand.zqi");
    IndexTests::WriteBgzfBytes(name, GoldenBytes());
    ExpectSameColumns(GoldenIndex(), ZqiRawData{name});
}

TEST(ZqiIndexIoTest, extension_is_checked_without_regard_to_case_before_opening)
{
    TempDir dir;
    const auto bytes = GoldenBytes();
    // Case is ignored, so mixed-case suffixes load the same two rows.
    for (const std::string ext : {".zqi", ".ZQI", ".zQi"}) {
        const std::string name = dir.File("x.bam" + ext);
        IndexTests::WriteBgzfBytes(name, bytes);
        EXPECT_EQ(2u, ZqiRawData{name}.NumReads()) << ext;
    }
    // None of these files exist, yet the message is about the extension, so the check runs before
    // any open; .gz after .zqi is refused too.
    for (const std::string name : {std::string{"zqi"}, std::string{".zq"},
                                   dir.File("x.bam"), dir.File("x.zqi.gz")}) {
        EXPECT_EQ("unsupported file extension on " + name, LoadError(name));
    }
    // A valid extension on an absent file gets past the extension check and fails at the open.
    EXPECT_EQ("could not open ZQI file: " + dir.File("missing.zqi") + " for reading",
              LoadError(dir.File("missing.zqi")));
}

TEST(ZqiIndexIoTest, a_file_of_another_format_is_refused)
{
    TempDir dir;
    const std::string name = dir.File("notanindex.zqi");
    ByteImage b;
    b.PutBytes("BAM").Put<uint8_t>(1).Put<uint32_t>(0);
    IndexTests::WriteBgzfBytes(name, b.bytes);
    EXPECT_EQ("expected ZQI file, found unknown format instead", LoadError(name));
    // A stream too short to hold the magic gets the format message, not a truncation one.
    IndexTests::WriteBgzfBytes(name, {'Z', 'Q'});
    EXPECT_EQ("expected ZQI file, found unknown format instead", LoadError(name));
}

TEST(ZqiIndexIoTest, every_truncation_of_the_stream_is_a_format_error)
{
    TempDir dir;
    const auto bytes = GoldenBytes();
    const std::string name = dir.File("cut.zqi");
    // Cut after the magic: from then on every shorter stream must fail, naming
    // the part that could not be read instead of leaving zeros in the columns.
    for (size_t keep = 4; keep < bytes.size(); ++keep) {
        IndexTests::WriteBgzfBytes(name, {bytes.begin(), bytes.begin() + keep});
        const std::string error = LoadError(name);
        EXPECT_NE(std::string::npos, error.find("ZQI index error: file is truncated or corrupt"))
            << "kept " << keep << " bytes: " << error;
    }
    // Forty bytes keep the 32-byte header and both rgId values, so the first short read is qStart,
    // named with its group, field and record count.
    IndexTests::WriteBgzfBytes(name, {bytes.begin(), bytes.begin() + 40});
    EXPECT_EQ(
        "ZQI index error: file is truncated or corrupt: could not read 2 records of "
        "BasicData.qStart field",
        LoadError(name));
}

TEST(ZqiIndexIoTest, a_huge_read_count_over_a_short_file_fails_without_allocating_it)
{
    TempDir dir;
    auto bytes = GoldenBytes();
    // Read count 0xFFFFFFFF: the loader must notice the missing data after
    // the few bytes that exist instead of sizing 4 billion rows up front.
    bytes[10] = bytes[11] = bytes[12] = bytes[13] = 0xFF;
    const std::string name = dir.File("huge.zqi");
    IndexTests::WriteBgzfBytes(name, bytes);
    EXPECT_NE(std::string::npos, LoadError(name).find("of BasicData.rgId field"));

    // A huge reference entry count likewise.
    auto refBytes = GoldenBytes();
    // The reference count follows the header and rows at 32 + 59 * 2 = 150; filling three of its
    // four bytes makes it far larger than the two entries present.
    const size_t refCountAt = 32 + 59 * 2;
    refBytes[refCountAt] = refBytes[refCountAt + 1] = refBytes[refCountAt + 2] = 0xFF;
    IndexTests::WriteBgzfBytes(name, refBytes);
    EXPECT_NE(std::string::npos, LoadError(name).find("ReferenceData entry"));
}

TEST(ZqiIndexIoTest, header_only_index_loads_with_empty_groups_whatever_the_sections_say)
{
    TempDir dir;
    const std::string name = dir.File("empty.zqi");
    ByteImage b;
    // Version 0x20000, all sixteen section bits set, zero reads; the sections are kept as read
    // even though every group stays empty.
    b.PutBytes("ZQI").Put<uint8_t>(1).Put<uint32_t>(0x20000).Put<uint16_t>(0xFFFF).Put<uint32_t>(0);
    for (int i = 0; i < 18; ++i) b.Put<uint8_t>(0);
    // A reference group behind a zero read count is not read.
    b.Put<uint32_t>(2).Put<int32_t>(0).Put<uint32_t>(0xFFFFFFFFu).Put<uint32_t>(0xFFFFFFFFu);
    b.Put<int32_t>(-1).Put<uint32_t>(0xFFFFFFFFu).Put<uint32_t>(0xFFFFFFFFu);
    IndexTests::WriteBgzfBytes(name, b.bytes);

    const ZqiRawData index{name};
    EXPECT_EQ(0x20000u, index.Version());
    EXPECT_EQ(0xFFFF, index.FileSections());
    EXPECT_EQ(0u, index.NumReads());
    EXPECT_TRUE(index.BasicData().rgId.empty());
    EXPECT_TRUE(index.ReferenceData().entries.empty());
}

TEST(ZqiIndexIoTest, sections_zero_reads_the_basic_group_only)
{
    TempDir dir;
    ZqiRawData index = GoldenIndex();
    // With no section flags only the basic group is written: 32 + 29 * 2 = 90 bytes.
    index.FileSections(0);
    const std::string name = dir.File("basic.zqi");
    internal::ZqiIndexIo::Save(index, name);
    EXPECT_EQ(32u + 29 * 2, IndexTests::ReadBgzfBytes(name).size());
    const ZqiRawData loaded{name};
    EXPECT_EQ(2u, loaded.BasicData().rgId.size());
    EXPECT_TRUE(loaded.MappedData().tId.empty());
    EXPECT_TRUE(loaded.BarcodeData().bc_qual.empty());
}

TEST(ZqiIndexIoTest, save_refuses_a_column_of_the_wrong_length)
{
    TempDir dir;
    ZqiRawData index = GoldenIndex();
    // A column one shorter than NumReads makes Save throw, naming the field and both counts.
    index.BarcodeData().bc_qual.pop_back();
    try {
        internal::ZqiIndexIo::Save(index, dir.File("short.zqi"));
        FAIL() << "saved";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(
            "ZQI index error: expected 2 records in BarcodeData.bc_qual field, but found 1 "
            "instead",
            e.what());
    }
    // A path inside a directory that does not exist also ends in runtime_error.
    EXPECT_THROW(internal::ZqiIndexIo::Save(GoldenIndex(), dir.File("nodir/x.zqi")),
                 std::runtime_error);
}

TEST(ZqiIndexIoTest, many_rows_round_trip)
{
    TempDir dir;
    // 70000 rows make each 4-byte column 280000 bytes, more than one 64 KiB BGZF block holds, so
    // writing and reading cross block boundaries.
    std::vector<IndexTests::Row> rows(70000);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].holeNumber = static_cast<int32_t>(i * 3);
        rows[i].qEnd = static_cast<int32_t>(i);
    }
    const ZqiRawData index = IndexTests::MakeIndex(rows);
    const std::string name = dir.File("many.zqi");
    internal::ZqiIndexIo::Save(index, name);
    const ZqiRawData loaded{name};
    EXPECT_EQ(70000u, loaded.NumReads());
    ExpectSameColumns(index, loaded);
}
