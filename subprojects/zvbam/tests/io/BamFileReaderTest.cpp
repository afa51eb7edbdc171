/*
 * Tests BamFile, the opened BAM file with its parsed header, and BamReader, which steps through
 * its records. Files are written either through BamWriter or, for cases BamWriter will not
 * produce, with htslib directly. Damaged files get raw bytes appended after good records. The
 * tests cover open errors, header and reference accessors, copying a BamFile, index creation,
 * virtual offsets with seeking, the record left behind at end of file, and the error text for each
 * kind of corrupt record.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <htslib/bgzf.h>
#include <htslib/sam.h>

#include "Commands.h"
#include "TempDir.h"
#include "header/BamHeader.h"
#include "io/BamFile.h"
#include "io/BamReader.h"
#include "io/BamWriter.h"
#include "record/BamRecord.h"
#include "record/BamRecordImpl.h"

using namespace Zorvik::BAM;

namespace {

// Returns the exception text from opening filename, or "no error" if it opens, so expected
// messages compare directly.
std::string ErrorOf(const std::string& filename)
{
    try {
        BamFile file{filename};
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// The zq tag marks the file as a Zorvik BAM. The two sequences and the read group feed the
// accessor tests.
BamHeader TestHeader()
{
    return BamHeader::ParseSamText(
        "@HD\tVN:1.6\tSO:unknown\tzq:3.0.5\n@SQ\tSN:chr1\tLN:1000\n@SQ\tSN:chr2\tLN:2000\n"
        "@RG\tID:rg\tDS:READTYPE=CCS\tPU:movie\n");
}

// Writes count unmapped records named r0, r1 and so on, each with the sequence ACGTACGT, at
// compression level -1 with one thread, and returns the path.
std::string WriteRecords(const TempDir& dir, const std::string& name, const int count)
{
    const std::string path = dir.File(name);
    BamWriter writer{path, TestHeader(), -1, 1};
    for (int i = 0; i < count; ++i) {
        BamRecordImpl impl;
        impl.Name("r" + std::to_string(i));
        impl.SetSequenceAndQualities("ACGTACGT");
        writer.Write(impl);
    }
    writer.Close();
    return path;
}

// A BAM file written with htslib alone: two good records, then a record
// whose length field promises more data than follows, and a proper
// end-of-file marker.
std::string WriteDamaged(const TempDir& dir, const std::vector<char>& tail)
{
    const std::string path = dir.File("damaged.bam");
    // bgzf_close adds the end-of-file marker itself, so the damage lies only in the records. An
    // empty tail gives a sound file whose header text is empty.
    BGZF* out = bgzf_open(path.c_str(), "w");
    sam_hdr_t* hdr = sam_hdr_parse(0, "");
    EXPECT_EQ(0, bam_hdr_write(out, hdr));
    bam1_t* b = bam_init1();
    for (const char* name : {"good1", "good2"}) {
        bam_set1(b, std::strlen(name), name, 4, -1, -1, 255, 0, nullptr, -1, -1, 0, 4, "ACGT",
                 nullptr, 0);
        EXPECT_GT(bam_write1(out, b), 0);
    }
    // The tail goes into the same BGZF stream straight after the second record, so a reader meets
    // it where a third record would begin.
    EXPECT_EQ(static_cast<ssize_t>(tail.size()), bgzf_write(out, tail.data(), tail.size()));
    bam_destroy1(b);
    sam_hdr_destroy(hdr);
    EXPECT_EQ(0, bgzf_close(out));
    return path;
}

}  // namespace

TEST(BamFileTest, OpenErrors)
{
    TempDir dir;
    const std::string good = WriteRecords(dir, "good.bam", 3);
    const auto size = std::filesystem::file_size(good);
    const std::string cut = dir.File("cut.bam");
    std::filesystem::copy_file(good, cut);
    std::filesystem::resize_file(cut, size - 28);  // drop the end-of-file marker block
    // Plain SAM text under a .bam name must fail the format check rather than be parsed.
    const std::string sam = dir.Write("text.bam", "@HD\tVN:1.6\nr\t4\t*\t0\t0\t*\t*\t0\t0\tA\t*\n");
    const std::string old = dir.File("old.bam");
    {
        // an old zq version cannot be written through BamHeader; use htslib
        samFile* fp = sam_open(old.c_str(), "wb");
        sam_hdr_t* hdr = sam_hdr_parse(22, "@HD\tVN:1.6\tzq:3.0.0\n");
        ASSERT_EQ(0, sam_hdr_write(fp, hdr));
        sam_hdr_destroy(hdr);
        sam_close(fp);
    }

    struct Case
    {
        std::string filename;
        std::string message;
    };
    const Case cases[] = {
        {dir.File("missing.bam"), "could not open BAM file: '" + dir.File("missing.bam") + "'"},
        {cut, cut + " : is missing EOF block\n"},
        {sam, "expected BAM, unknown format in: '" + sam + "'"},
        {old,
         "invalid Zorvik BAM version number (3.0.0) is older than the minimum supported "
         "version (3.0.1)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.message, ErrorOf(c.filename));
    }
    // Only the start of the message for "-" is fixed, so only that prefix is compared.
    const std::string stream = ErrorOf("-");
    EXPECT_EQ(0u, stream.find("could not open BAM file: '-'")) << stream;
}

TEST(BamFileTest, Accessors)
{
    TempDir dir;
    const std::string path = WriteRecords(dir, "a", 1);
    const BamFile file{path};
    EXPECT_EQ(path, file.Filename());
    EXPECT_TRUE(file.IsZorvikBam());
    EXPECT_EQ(path + ".zqi", file.ZqiFilename());
    EXPECT_EQ(path + ".bai", file.BaiFilename());
    // No index has been written beside this file, so HasZqiFile is false.
    EXPECT_FALSE(file.HasZqiFile());
    EXPECT_EQ(1, file.ReferenceIndex("chr2"));
    EXPECT_TRUE(file.HasReference("chr1"));
    EXPECT_FALSE(file.HasReference("chr3"));
    EXPECT_EQ("chr2", file.ReferenceName(1));
    EXPECT_EQ(1000u, file.ReferenceLength(0));
    EXPECT_EQ(2000u, file.ReferenceLength("chr2"));
    // An index out of range throws out_of_range, while an unknown name throws runtime_error.
    EXPECT_THROW(file.ReferenceName(2), std::out_of_range);
    EXPECT_THROW(file.ReferenceLength(-1), std::out_of_range);
    EXPECT_THROW(file.ReferenceIndex("chr3"), std::runtime_error);
    EXPECT_TRUE(file.HasEofBlock());
}

TEST(BamFileTest, EmptyHeaderTextAndFirstRecordOffset)
{
    TempDir dir;
    const std::string bare = WriteDamaged(dir, {});  // empty header text, two records
    const BamFile file{bare};
    EXPECT_FALSE(file.IsZorvikBam());
    EXPECT_TRUE(file.Header().Sequences().empty());
    EXPECT_TRUE(file.Header().ReadGroupIds().empty());
    EXPECT_TRUE(file.Header().Version().empty());

    // the offset right after the binary header, as htslib itself finds it
    samFile* fp = sam_open(bare.c_str(), "rb");
    ASSERT_NE(nullptr, fp);
    sam_hdr_t* hdr = sam_hdr_read(fp);
    ASSERT_NE(nullptr, hdr);
    EXPECT_EQ(0u, sam_hdr_length(hdr));
    // FirstRecordOffset must equal the virtual offset htslib reaches after reading the binary
    // header, even when the header text is empty.
    EXPECT_EQ(bgzf_tell(fp->fp.bgzf), file.FirstRecordOffset());
    sam_hdr_destroy(hdr);
    sam_close(fp);

    // The reader gets a copy of file, and the first record it returns is the first one written.
    BamReader reader{BamFile{file}};
    BamRecord record;
    ASSERT_TRUE(reader.GetNext(record));
    EXPECT_EQ("good1", record.FullName());
}

TEST(BamFileTest, LengthTextWithTrailingLetters)
{
    // samtools writes such a header; we read it, though we would not write it
    TempDir dir;
    const std::string sam = dir.Write("in.sam", "@HD\tVN:1.6\n@SQ\tSN:c\tLN:1000x\n");
    const std::string bam = dir.File("in.bam");
    ASSERT_EQ(0, RunCommand(Samtools() + " view --no-PG -b -o " + Quote(bam) + " " + Quote(sam) +
                            " 2>&1")
                     .status);
    // The trailing letters after the digits are dropped and the length is read as 1000.
    EXPECT_EQ(1000u, BamFile{bam}.ReferenceLength("c"));
}

TEST(BamFileTest, CopiesReopenTheFile)
{
    TempDir dir;
    const std::string path = WriteRecords(dir, "a.bam", 1);
    BamFile file{path};
    // A copy opens the file again rather than sharing it, so it reads the same header and
    // first-record offset.
    BamFile copy{file};
    EXPECT_EQ(file.FirstRecordOffset(), copy.FirstRecordOffset());
    EXPECT_EQ(file.Header().ToSamText(), copy.Header().ToSamText());

    const std::string other = WriteRecords(dir, "b.bam", 1);
    BamFile target{other};
    std::filesystem::remove(path);
    // Once the file is gone, both copy construction and copy assignment throw, because each has to
    // open the path again.
    EXPECT_THROW(BamFile{file}, std::runtime_error);
    EXPECT_THROW(target = file, std::runtime_error);
    EXPECT_EQ(other, target.Filename());  // a failed assignment changes nothing

    BamFile moved{std::move(target)};
    EXPECT_EQ(other, moved.Filename());
}

TEST(BamFileTest, BaiIndexOfSortedFile)
{
    TempDir dir;
    const std::string sorted = dir.File("sorted.bam");
    const auto made = RunCommand(Samtools() + " sort --no-PG -o " + Quote(sorted) + " " +
                                 Quote(DataFile("roundtrip.sam")) + " 2>&1");
    ASSERT_EQ(0, made.status) << made.output;
    const BamFile file{sorted};
    // EnsureBaiFile creates the .bai, which must then count as current. samtools can only answer
    // the chr2 region query through such an index.
    EXPECT_FALSE(file.HasBaiFile());
    file.EnsureBaiFile();
    EXPECT_TRUE(file.HasBaiFile());
    EXPECT_TRUE(file.BaiFileIsCurrent());
    const auto region = RunCommand(Samtools() + " view -c " + Quote(sorted) + " chr2");
    EXPECT_EQ("2\n", region.output);

    // No .zqi was written for this file, and ZqiFileIsCurrent throws instead of returning false.
    EXPECT_THROW(BamFile{WriteRecords(dir, "unsorted.bam", 0)}.ZqiFileIsCurrent(),
                 std::runtime_error);
}

TEST(BamReaderTest, EmptyFileAndRereading)
{
    TempDir dir;
    BamReader empty{BamFile{WriteRecords(dir, "empty.bam", 0)}};
    BamRecord record;
    EXPECT_FALSE(empty.GetNext(record));
    // Past the end, GetNext keeps returning false and does not throw.
    EXPECT_FALSE(empty.GetNext(record));

    BamReader reader{WriteRecords(dir, "three.bam", 3)};
    // A fresh reader stands at the first record, so the offset taken here can be used to seek back
    // and read r0 again.
    EXPECT_EQ(reader.File().FirstRecordOffset(), reader.VirtualTell());
    const int64_t start = reader.VirtualTell();
    std::vector<std::string> names;
    while (reader.GetNext(record)) names.push_back(record.FullName());
    EXPECT_EQ((std::vector<std::string>{"r0", "r1", "r2"}), names);
    reader.VirtualSeek(start);
    ASSERT_TRUE(reader.GetNext(record));
    EXPECT_EQ("r0", record.FullName());
}

TEST(BamReaderTest, TheEndOfTheFileLeavesTheLastRecordAsItWas)
{
    TempDir dir;
    for (const int count : {1, 3}) {
        BamReader reader{WriteRecords(dir, "in.bam", count)};
        BamRecord record;
        while (reader.GetNext(record)) {
        }
        // A failed GetNext leaves the last record's name and sequence in place, and the record can
        // still be written out and read back by samtools.
        EXPECT_FALSE(reader.GetNext(record));  // and once more past the end
        const std::string last = "r" + std::to_string(count - 1);
        EXPECT_EQ(last, record.FullName());
        EXPECT_EQ("ACGTACGT", record.Impl().Sequence());

        const std::string out = dir.File("out.bam");
        {
            BamWriter writer{out, reader.Header(), -1, 1};
            writer.Write(record);
            writer.Close();
        }
        EXPECT_EQ(0, RunCommand(Samtools() + " quickcheck -u " + Quote(out)).status);
        const auto view = RunCommand(Samtools() + " view " + Quote(out) + " 2>&1");
        EXPECT_EQ(0, view.status) << view.output;
        EXPECT_EQ(0u, view.output.rfind(last + "\t", 0)) << view.output;
        EXPECT_NE(std::string::npos, view.output.find("\tACGTACGT\t")) << view.output;
    }
}

TEST(BamReaderTest, RecordsReceiveTheReadersHeader)
{
    TempDir dir;
    BamHeader foreign = BamHeader::ParseSamText("@RG\tID:other\n");
    // The record starts with a header of its own, and GetNext replaces it with the reader's
    // header, so only rg is known afterwards.
    BamRecord record{foreign};
    BamReader reader{WriteRecords(dir, "a.bam", 1)};
    ASSERT_TRUE(reader.GetNext(record));
    EXPECT_EQ(reader.Header().ToSamText(), record.Header().ToSamText());
    EXPECT_TRUE(record.Header().HasReadGroup("rg"));
    EXPECT_FALSE(record.Header().HasReadGroup("other"));
}

TEST(BamReaderTest, DamagedRecordsAfterGoodOnes)
{
    struct Case
    {
        std::vector<char> tail;
        std::string reason;
    };
    const Case cases[] = {
        // length field promises 1000 bytes, 40 follow
        {[] {
             std::vector<char> tail{char(0xe8), 0x03, 0, 0};
             tail.resize(44, 0);
             return tail;
         }(),
         "could not read BAM record's' variable-length data"},
        // length field cut short
        {{0x10, 0x00}, "probably truncated"},
        // core cut short
        {{0x40, 0, 0, 0, 1, 2, 3}, "could not read BAM record's' core data"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = WriteDamaged(dir, c.tail);
        BamReader reader{path};
        BamRecord record;
        // Both good records must read normally. Each kind of damage has to be reported on the
        // third read, with its reason and the path in the message.
        ASSERT_TRUE(reader.GetNext(record));
        EXPECT_EQ("good1", record.FullName());
        ASSERT_TRUE(reader.GetNext(record));
        EXPECT_EQ("good2", record.FullName());
        try {
            reader.GetNext(record);
            FAIL() << c.reason;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("corrupted BAM file: " + c.reason + " (" + path + ")", e.what());
        }
    }
}

TEST(BamReaderTest, MissingFileAfterOpen)
{
    TempDir dir;
    BamFile file{WriteRecords(dir, "a.bam", 1)};
    std::filesystem::remove(file.Filename());
    try {
        // The reader opens the file again on construction, so a file removed after the BamFile was
        // opened fails here.
        BamReader reader{std::move(file)};
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string{"could not open BAM file for reading"}, e.what());
    }
}
