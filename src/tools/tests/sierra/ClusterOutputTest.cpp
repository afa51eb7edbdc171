/*
 * Checks how cluster results are written. WriteOutput turns each written cluster into a FASTA
 * record, an unaligned BAM record with member and barcode tags, and an entry in a transcript
 * dataset XML, optionally spread over numbered files. WriteClusterFile writes the membership of
 * every read. The files are examined with samtools and xmllint run through the shell, and with the
 * library's BamReader and DataSet classes. Clusters are built by hand, each read linking to its
 * representative, with Ids equal to positions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MM2Helper.h"
#include "dataset/DataSet.h"
#include "header/BamHeader.h"
#include "header/ProgramEntry.h"
#include "io/BamReader.h"
#include "record/BamRecord.h"
#include "record/Tag.h"
#include "CommandOutput.h"
#include "tests/RunTavrin3.h"
#include "tests/sierra/ClusterTestUtils.h"

using namespace Zorvik;
using Zorvik::tests::MakeRead;
using Zorvik::tests::RandomBases;
using Zorvik::tests::TempDir;

namespace {

// Only exit status 0 from samtools quickcheck counts as a valid file.
bool BamIsValid(const std::string& bam)
{
    // Transcript files hold unmapped records only, so no reference list.
    return std::system((std::string{SAMTOOLS_EXECUTABLE} + " quickcheck -u " + bam).c_str()) == 0;
}

// Without a schema, xmllint --noout checks only that the file is well-formed XML.
bool XmlIsValid(const std::string& xml)
{
    return std::system((std::string{XMLLINT_EXECUTABLE} + " --noout " + xml).c_str()) == 0;
}

// samtools view -c prints the record count; std::stoi throws if the command printed no number.
int CountRecords(const std::string& bam)
{
    return std::stoi(CommandOutput(std::string{SAMTOOLS_EXECUTABLE} + " view -c " + bam));
}

BAM::BamHeader InputHeader()
{
    // Every test bases its output header on the example's header, with the command line and
    // program name that later appear in the @PG entry.
    return ExtractHeader(TAVRIN_SOURCE_DIR "/examples/small/ccs.bam", "cluster in out", "sierra");
}

// `n` clusters of two reads each (representative first), plus one read on
// its own; Ids equal positions.
ReadList Clusters(int n)
{
    ReadList reads;
    for (int i = 0; i < n; ++i) {
        const std::string bases = RandomBases(100 + i, static_cast<unsigned>(i));
        reads.push_back(MakeRead(2 * i, "rep" + std::to_string(i), bases));
        reads.push_back(MakeRead(2 * i + 1, "mem" + std::to_string(i), bases));
        reads[2 * i]->Mapped.push_back(ReadMapping::Link(2 * i));
        reads[2 * i + 1]->Mapped.push_back(ReadMapping::Link(2 * i));
    }
    // The lone read sits at Id 2n and links to itself; with n = 0 it is the only read.
    auto single = MakeRead(2 * n, "alone", RandomBases(120, 999));
    single->Mapped.push_back(ReadMapping::Link(2 * n));
    reads.push_back(single);
    return reads;
}

}  // namespace

TEST(ClusterOutput, TranscriptCarriesMembersAndBarcodeCounts)
{
    TempDir dir;
    const std::string prefix = dir.File("out");
    ReadList reads{MakeRead(0, "m/1/ccs", "ACGTACGTAC"), MakeRead(1, "m/2/ccs", "ACGTACGTAA"),
                   MakeRead(2, "m/3/ccs", "ACGTACGTTT"), MakeRead(3, "m/4/ccs", "GGGGCCCCAA")};
    reads[0]->Barcodes = {1, 2};
    reads[1]->Barcodes = {0, 1};
    reads[2]->Barcodes = {0, 1};
    // Reads 0 to 2 link to read 1, so m/2/ccs represents a three-read cluster, while m/4/ccs forms
    // a cluster of one.
    for (int i = 0; i < 3; ++i)
        reads[i]->Mapped.push_back(ReadMapping::Link(1));
    reads[3]->Mapped.push_back(ReadMapping::Link(3));

    const SierraWorkflowHelper helper{1, false};
    helper.WriteOutput(reads, InputHeader(), prefix, "unused", false, 0);
    SierraWorkflowHelper::WriteClusterFile(reads, prefix + ".cluster");

    // With no consensus set, the transcript carries its representative's bases, ACGTACGTAA, and
    // its coverage is the member count 3. The lone read gives no record.
    EXPECT_EQ(">isoform_0 full_length_coverage=3;length=10\nACGTACGTAA\n",
              TempDir::Read(prefix + ".fasta"));
    ASSERT_TRUE(BamIsValid(prefix + ".bam"));
    ASSERT_TRUE(std::filesystem::exists(prefix + ".bam.zqi"));
    const std::string sam = CommandOutput(std::string{SAMTOOLS_EXECUTABLE} + " view " + prefix + ".bam");
    // Position 0 means the first record starts with name transcript/0, flag 4 (unmapped), no
    // reference, position 0, MAPQ 255, no CIGAR or mate, then the bases and no qualities.
    EXPECT_EQ(0u, sam.find("transcript/0\t4\t*\t0\t255\t*\t*\t0\t0\tACGTACGTAA\t*\t")) << sam;
    // Barcode pairs with their counts: 0,1 appears on reads 1 and 2 and 1,2 on read 0, giving
    // 0,1,2 and 1,2,1.
    EXPECT_NE(std::string::npos, sam.find("ib:Z:0,1,2;1,2,1")) << sam;
    // Members are listed by name in read order, and is holds their count.
    EXPECT_NE(std::string::npos, sam.find("im:Z:m/1/ccs,m/2/ccs,m/3/ccs")) << sam;
    EXPECT_NE(std::string::npos, sam.find("is:i:3")) << sam;
    EXPECT_NE(std::string::npos, sam.find("zm:i:0")) << sam;
    // samtools shows every integer as "i"; the stored types are checked here.
    {
        BAM::BamReader reader{prefix + ".bam"};
        BAM::BamRecord record;
        ASSERT_TRUE(reader.GetNext(record));
        const struct
        {
            const char* Name;
            BAM::TagType Type;
        } tagTypes[] = {{"ib", BAM::TagType::STRING},
                        {"im", BAM::TagType::STRING},
                        {"is", BAM::TagType::UINT32},
                        {"zm", BAM::TagType::INT32}};
        // Stored types: strings for both lists, unsigned 32-bit for the size and signed 32-bit for
        // zm.
        for (const auto& tag : tagTypes)
            EXPECT_EQ(tag.Type, record.Impl().TagValue(tag.Name).Type()) << tag.Name;
        EXPECT_EQ(3u, record.Impl().TagValue("is").ToUInt32());
        // Only one record, because the read on its own is not written.
        EXPECT_FALSE(reader.GetNext(record));
    }

    const std::string header =
        CommandOutput(std::string{SAMTOOLS_EXECUTABLE} + " view -H " + prefix + ".bam");
    EXPECT_NE(std::string::npos, header.find("@RG\tID:e4927d21")) << header;
    EXPECT_NE(std::string::npos, header.find("DS:READTYPE=TRANSCRIPT")) << header;
    EXPECT_NE(std::string::npos, header.find("PU:transcript")) << header;
    EXPECT_NE(std::string::npos, header.find("@PG\tID:sierra")) << header;
    // rfind equals find only when @RG occurs once; its presence is checked above.
    EXPECT_EQ(header.find("@RG"), header.rfind("@RG")) << "one read group only";

    const std::string xml = prefix + ".transcriptset.xml";
    ASSERT_TRUE(XmlIsValid(xml));
    const BAM::DataSet dataset{xml};
    EXPECT_EQ(BAM::DataSetType::TRANSCRIPT_SET, dataset.Type());
    // Without an input dataset, the name comes from the prefix's file name, out, with (unpolished)
    // appended, and the tags are unpolished and hidden.
    EXPECT_EQ("out (unpolished)", dataset.Attribute("Name"));
    EXPECT_EQ("unpolished,hidden", dataset.Attribute("Tags"));
    EXPECT_EQ(0u, dataset.Attribute("TimeStampedName").find("out (unpolished)-"));
    EXPECT_EQ("1", dataset.Metadata().NumRecords());
    EXPECT_EQ("10", dataset.Metadata().TotalLength());
    ASSERT_EQ(1u, dataset.BamFiles().size());

    // Running again on this output replaces the program entry of the run.
    const BAM::BamHeader again = ExtractHeader(prefix + ".bam", "cluster second run", "sierra");
    int sierraEntries = 0;
    for (const auto& program : again.ProgramList())
        if (program.Id() == "sierra") {
            ++sierraEntries;
            EXPECT_EQ("cluster second run", program.CommandLine());
        }
    EXPECT_EQ(1, sierraEntries);

    // A read on its own is in the cluster file only.
    EXPECT_EQ("from to\nm/1/ccs m/2/ccs\nm/2/ccs m/2/ccs\nm/3/ccs m/2/ccs\nm/4/ccs m/4/ccs\n",
              TempDir::Read(prefix + ".cluster"));
}

TEST(ClusterOutput, SplitCountSpreadsTranscriptsOverFiles)
{
    struct Case
    {
        int clusters;
        int split;
        std::vector<int> perFile;
    };
    // The expected counts fit files of ceil(clusters / split) transcripts, with the last file
    // taking the rest: 10 over 3 gives 4, 4, 2 and 10 over 4 gives 3, 3, 3, 1. Splitting 4
    // clusters 20 ways makes four files, not twenty. Split 0 writes one file without a numeric
    // suffix, while split 1 still names its file .0.
    const std::vector<Case> cases{
        {10, 3, {4, 4, 2}}, {10, 4, {3, 3, 3, 1}}, {4, 20, {1, 1, 1, 1}}, {3, 1, {3}}, {3, 0, {3}}};
    const BAM::BamHeader header = InputHeader();
    for (const auto& c : cases) {
        TempDir dir;
        const std::string prefix = dir.File("u");
        const SierraWorkflowHelper helper{1, false};
        // Clusters(n) gives n written transcripts, since the lone read is dropped.
        helper.WriteOutput(Clusters(c.clusters), header, prefix, "unused", false, c.split);
        for (size_t k = 0; k < c.perFile.size(); ++k) {
            const std::string stem = c.split == 0 ? prefix : prefix + "." + std::to_string(k);
            ASSERT_TRUE(BamIsValid(stem + ".bam")) << stem;
            EXPECT_EQ(c.perFile[k], CountRecords(stem + ".bam")) << stem;
            ASSERT_TRUE(XmlIsValid(stem + ".transcriptset.xml"));
            const BAM::DataSet dataset{stem + ".transcriptset.xml"};
            EXPECT_EQ(std::to_string(c.perFile[k]), dataset.Metadata().NumRecords());
        }
        // No file exists past the last expected one, so no empty files are made.
        const std::string next = prefix + "." + std::to_string(c.perFile.size()) + ".bam";
        EXPECT_FALSE(std::filesystem::exists(next)) << next;
        if (c.split != 0) {
            EXPECT_FALSE(std::filesystem::exists(prefix + ".bam"));
        }
    }
}

TEST(ClusterOutput, EmptyInputsGiveEmptyOutputs)
{
    const BAM::BamHeader header = InputHeader();
    const SierraWorkflowHelper helper{1, false};
    {
        // No reads: an empty BAM file and a dataset that says so.
        TempDir dir;
        const std::string prefix = dir.File("empty");
        // Split 3 with no reads still gives one unnumbered BAM, which is the file the checks below
        // open.
        helper.WriteOutput({}, header, prefix, "unused", false, 3);
        SierraWorkflowHelper::WriteClusterFile({}, prefix + ".cluster");
        EXPECT_EQ("", TempDir::Read(prefix + ".fasta"));
        ASSERT_TRUE(BamIsValid(prefix + ".bam"));
        EXPECT_EQ(0, CountRecords(prefix + ".bam"));
        const BAM::DataSet dataset{prefix + ".transcriptset.xml"};
        EXPECT_EQ("0", dataset.Metadata().NumRecords());
        EXPECT_EQ("0", dataset.Metadata().TotalLength());
        EXPECT_EQ("from to\n", TempDir::Read(prefix + ".cluster"));
    }
    {
        // Reads, but no cluster of two: no BAM and no dataset file.
        TempDir dir;
        const std::string prefix = dir.File("single");
        ReadList reads = Clusters(0);
        // Clusters(0) holds only the lone read, so nothing reaches the BAM or the dataset. Unlike
        // the empty case above, neither file is created.
        helper.WriteOutput(reads, header, prefix, "unused", false, 0);
        EXPECT_EQ("", TempDir::Read(prefix + ".fasta"));
        EXPECT_FALSE(std::filesystem::exists(prefix + ".bam"));
        EXPECT_FALSE(std::filesystem::exists(prefix + ".transcriptset.xml"));
    }
}

TEST(ClusterOutput, XmlOutputTakesNameAndTagsFromTheInputDataset)
{
    TempDir dir;
    BAM::DataSet input{TAVRIN_SOURCE_DIR "/examples/small/ccs.consensusreadset.xml"};
    input.Attribute("Name", "my reads");
    input.Attribute("Tags", "ccs,flnc");
    const std::string inputXml = dir.File("in.consensusreadset.xml");
    // The input dataset is saved with its own Name and Tags, so the output can be seen to take
    // them.
    input.Save(inputXml);

    // Output goes into a subdirectory, and the dataset must still list exactly one BAM file.
    std::filesystem::create_directory(dir.File("sub"));
    const std::string prefix = dir.File("sub/x");
    const SierraWorkflowHelper helper{1, false};
    // With the flag true and the saved dataset given, the name gains (unpolished) and the tags
    // gain unpolished and hidden.
    helper.WriteOutput(Clusters(2), InputHeader(), prefix, inputXml, true, 0);
    const BAM::DataSet dataset{prefix + ".transcriptset.xml"};
    EXPECT_EQ("my reads (unpolished)", dataset.Attribute("Name"));
    EXPECT_EQ("ccs,flnc,unpolished,hidden", dataset.Attribute("Tags"));
    ASSERT_EQ(1u, dataset.BamFiles().size());
    EXPECT_EQ(2, CountRecords(prefix + ".bam"));
}
