/*
 * Round-trips a BAM built by samtools from a SAM fixture through BamReader and BamWriter, then
 * checks the copy with samtools and with htslib. The fixture holds seven records and a header with
 * detailed read groups, programs, comments and two sequences. Each test copies the source through
 * CopyTo with chosen compression settings and compares the copy with the source: samtools text
 * output, header text, parsed read group fields and the stored bin fields.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <htslib/hts.h>
#include <htslib/sam.h>

#include "Commands.h"
#include "TempDir.h"
#include "header/BamHeader.h"
#include "io/BamFile.h"
#include "io/BamReader.h"
#include "io/BamWriter.h"
#include "record/BamRecord.h"

using namespace Zorvik::BAM;

namespace {

// Holds both bin lists per record in file order, so one comparison checks the writer's bins
// against htslib's own calculation.
struct RawBins
{
    std::vector<int> stored;    // the bin field as written
    std::vector<int> expected;  // htslib's bin of the record's span
};

// Reads every record with htslib alone.
RawBins ReadBins(const std::string& path)
{
    RawBins bins;
    htsFile* fp = hts_open(path.c_str(), "rb");
    if (fp == nullptr) return bins;
    sam_hdr_t* hdr = sam_hdr_read(fp);
    bam1_t* b = bam_init1();
    while (sam_read1(fp, hdr, b) >= 0) {
        bins.stored.push_back(b->core.bin);
        bins.expected.push_back(hts_reg2bin(b->core.pos, bam_endpos(b), 14, 5));
    }
    bam_destroy1(b);
    sam_hdr_destroy(hdr);
    hts_close(fp);
    return bins;
}

class BamRoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The source is built again for every test inside the fixture's own temporary directory,
        // and a samtools failure stops the test with its output.
        source_ = dir_.File("source.bam");
        const auto made = RunCommand(Samtools() + " view --no-PG -b -o " + Quote(source_) + " " +
                                     Quote(DataFile("roundtrip.sam")) + " 2>&1");
        ASSERT_EQ(0, made.status) << made.output;
    }

    // Copies the source through BamReader and BamWriter.
    size_t CopyTo(const std::string& target, const int level, const size_t threads)
    {
        // Records are copied one at a time through a single reused BamRecord. The returned count
        // lets callers check that all seven records were read.
        BamReader reader{BamFile{source_}};
        BamWriter writer{target, reader.Header(), level, threads};
        BamRecord record;
        size_t count = 0;
        while (reader.GetNext(record)) {
            writer.Write(record);
            ++count;
        }
        writer.Close();
        return count;
    }

    TempDir dir_;
    std::string source_;
};

}  // namespace

TEST_F(BamRoundTripTest, SamtoolsAgreesWithOurCopy)
{
    struct Setting
    {
        int level;
        size_t threads;
    };
    // Each setting is a compression level and a thread count. The copies cover the default level
    // -1, no compression with one thread, and level 9 with two threads.
    for (const Setting setting : {Setting{-1, 4}, Setting{0, 1}, Setting{9, 2}}) {
        const std::string copy = dir_.File("copy" + std::to_string(setting.level) + ".bam");
        EXPECT_EQ(7u, CopyTo(copy, setting.level, setting.threads));

        const auto check = RunCommand(Samtools() + " quickcheck -v " + Quote(copy) + " 2>&1");
        EXPECT_EQ(0, check.status) << check.output;

        const auto header = RunCommand(Samtools() + " view --no-PG -H " + Quote(copy));
        ASSERT_EQ(0, header.status);
        // Header text from samtools with --no-PG must equal the source header as BamFile renders
        // it, so the writer adds and drops nothing.
        EXPECT_EQ(BamFile{source_}.Header().ToSamText(), header.output);

        const auto ours = RunCommand(Samtools() + " view " + Quote(copy));
        const auto theirs = RunCommand(Samtools() + " view " + Quote(source_));
        ASSERT_EQ(0, ours.status);
        // Record lines must match the source exactly, and seven newlines confirm that no record
        // was lost.
        EXPECT_EQ(theirs.output, ours.output);
        EXPECT_EQ(7, std::count(ours.output.begin(), ours.output.end(), '\n'));
    }
}

TEST_F(BamRoundTripTest, HeaderSurvivesWithFullReadGroupDescriptions)
{
    const std::string copy = dir_.File("copy.bam");
    CopyTo(copy, -1, 4);
    const BamFile file{copy};
    const BamHeader& header = file.Header();
    EXPECT_TRUE(file.IsZorvikBam());

    const auto subreads = header.FindReadGroup("3f1c5a9e");
    EXPECT_EQ("SUBREAD", subreads.ReadType());
    EXPECT_EQ("mv1", subreads.MovieName());
    EXPECT_EQ(FrameCodec::CodecV1, subreads.IpdCodec());
    EXPECT_EQ(FrameCodec::Frames, subreads.PulseWidthCodec());
    EXPECT_TRUE(subreads.HasBarcodeData());
    EXPECT_EQ("5.0.1.12345", subreads.BasecallerVersion());
    EXPECT_EQ(PlatformModelType::VORTELII, subreads.PlatformModel());

    // A read group id that carries barcodes still gives back the base id and the barcode pair,
    // here with a reverse barcode of 70.
    const auto ccs = header.FindReadGroup("9a8b7c6d/3--70");
    EXPECT_EQ("9a8b7c6d", ccs.BaseId());
    EXPECT_TRUE(ccs.Control());
    ASSERT_TRUE(ccs.Barcodes());
    EXPECT_EQ(70, ccs.Barcodes()->second);

    EXPECT_EQ((std::vector<std::string>{"ccs", "refine"}), header.ProgramIds());
    EXPECT_EQ("ccs", header.FindProgram("refine").PreviousProgramId());
    EXPECT_EQ(2u, header.Comments().size());
    EXPECT_EQ(2u, header.Sequences().size());
    EXPECT_EQ("human", header.Sequences()[1].Species());
}

TEST_F(BamRoundTripTest, BinsEqualHtslibs)
{
    const std::string copy = dir_.File("copy.bam");
    CopyTo(copy, 1, 1);
    const RawBins ours = ReadBins(copy);
    const RawBins theirs = ReadBins(source_);  // samtools computed these from SAM
    ASSERT_EQ(7u, ours.stored.size());
    // The copy's stored bins must equal the bins htslib computes from each record's span, and also
    // the bins samtools stored in the source.
    EXPECT_EQ(ours.expected, ours.stored);
    EXPECT_EQ(theirs.stored, ours.stored);
}

TEST_F(BamRoundTripTest, RecordsCarryTheirFilesHeader)
{
    BamReader reader{BamFile{source_}};
    BamRecord record;  // starts with an empty header of its own
    ASSERT_TRUE(reader.GetNext(record));
    EXPECT_EQ("3f1c5a9e", record.ReadGroupId());
    EXPECT_EQ("mv1", record.ReadGroup().MovieName());
    EXPECT_EQ("chr1", record.ReferenceName());
    EXPECT_EQ(100, record.ReferenceStart());
    // The reference name and end come from the record's position and CIGAR through the file
    // header, so the record must have picked up the reader's header.
    EXPECT_EQ(150, record.ReferenceEnd());
}
