/*
 * Tests how SierraWorkflowHelper::WriteMappedOutput writes a clustered run. MappedCluster builds
 * three reads from records carrying the read group of an example input header. It aligns the
 * second read onto the first with the fine preset and keeps the record of that alignment, then
 * links the first read onto itself as its representative. The written FASTA files are read back
 * directly, and the BAM files are inspected through the samtools executable. The second test
 * covers leaving out the reads FASTA, and input without any reads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "CommandOutput.h"
#include "MM2Helper.h"
#include "ReadFromRecord.h"
#include "header/ReadGroupId.h"
#include "record/BamRecord.h"
#include "tests/RunTavrin3.h"
#include "tests/sierra/ClusterTestUtils.h"

using namespace Zorvik;
using testing::HasSubstr;
using Zorvik::tests::RandomBases;
using Zorvik::tests::TempDir;
using Zorvik::tests::WithSubstitutions;

namespace {

std::string Samtools(const std::string& args)
{
    // Runs samtools through the shell, so pipes in the arguments work, and returns its output.
    return CommandOutput(std::string{SAMTOOLS_EXECUTABLE} + " " + args);
}

const BAM::BamHeader& InputHeader()
{
    // Extracted once and kept for the whole test program. Every record built here takes its read
    // group from it.
    static const BAM::BamHeader header =
        ExtractHeader(TAVRIN_SOURCE_DIR "/examples/small/ccs.bam", "cluster in out", "sierra");
    return header;
}

BAM::BamRecord Record(const std::string& name, const std::string& bases)
{
    BAM::BamRecord record{InputHeader()};
    record.Impl().SetSequenceAndQualities(bases, std::string{});
    record.ReadGroupId(InputHeader().ReadGroupIds().front());
    record.Impl().Name(name);
    return record;
}

// A representative, a member that the alignment maps onto it with its
// record kept, and an unrelated read without any mapping.
ReadList MappedCluster(const std::string& representative)
{
    auto lengths = std::make_shared<ReadLengths>();
    ReadList reads{
        ReadFromRecord(Record("movieA/1/ccs", representative), 0, lengths),
        ReadFromRecord(Record("movieA/2/ccs", WithSubstitutions(representative, 40)), 1, lengths),
        ReadFromRecord(Record("movieA/3/ccs", RandomBases(500, 99)), 2, lengths)};
    // The length table is filled before the alignment and emptied at the end, which breaks the
    // ownership loop between the reads and the table.
    for (const auto& read : reads)
        (*lengths)[read] = static_cast<int>(read->Length);
    MM2Aligner::AlignAgainstSeed(reads, {reads[0]}, BEST_ALIGNMENT, STORE_MAPPED, BOUNDARY_OFF,
                                 KEEP_RECORDS_ON, STRICT_OFF, FINE_ALIGN, 1, 1, FAILED_IGNORE);
    // The representative's link onto itself is added after the alignment, so it does not come from
    // the aligner.
    reads[0]->Mapped.push_back(ReadMapping::Link(0));
    lengths->clear();
    return reads;
}

}  // namespace

TEST(MappedOutput, RepresentativesBecomeReferencesOfTheMappedRecords)
{
    tests::AllowMatchOperations allow;
    const std::string representative = RandomBases(600, 11);
    const ReadList reads = MappedCluster(representative);
    ASSERT_EQ(1u, reads[1]->Mapped.size());
    ASSERT_TRUE(reads[1]->Mapped.front().Record);
    ASSERT_TRUE(reads[2]->Mapped.empty());

    TempDir dir;
    const std::string prefix = dir.File("mapped");
    const SierraWorkflowHelper helper{1, false};
    helper.WriteMappedOutput(reads, InputHeader(), prefix, true);

    // The reference FASTA holds only the representative. The reads FASTA holds the representative
    // and its mapped member but not the unrelated read 2.
    EXPECT_EQ(">movieA/1/ccs\n" + representative + "\n", TempDir::Read(prefix + ".ref.fasta"));
    EXPECT_EQ(">movieA/1/ccs\n" + representative + "\n>movieA/2/ccs\n" + reads[1]->Sequence + "\n",
              TempDir::Read(prefix + ".fasta"));

    const std::string transcriptGroup = BAM::ComputeReadGroupId("transcript", "TRANSCRIPT");
    const std::string header = Samtools("view -H " + prefix + ".bam");
    EXPECT_THAT(header, HasSubstr("@SQ\tSN:movieA/1/ccs\tLN:600\n"));
    EXPECT_THAT(header, HasSubstr("@RG\tID:" + transcriptGroup));
    EXPECT_EQ("", Samtools("quickcheck " + prefix + ".bam"));
    // The one aligned record is the member, placed on the representative, which the header lists
    // as a 600-base reference.
    EXPECT_EQ("movieA/2/ccs\tmovieA/1/ccs\n", Samtools("view " + prefix + ".bam | cut -f1,3"));
    for (const auto& bam : {prefix + ".bam", prefix + ".unaligned.ref.bam"})
        EXPECT_EQ("1\n", Samtools("view " + bam + " | grep -c RG:Z:" + transcriptGroup)) << bam;
    // The representative appears unplaced in the unaligned reference BAM; both BAMs get a .zqi
    // file beside them.
    EXPECT_EQ("movieA/1/ccs\t*\n",
              Samtools("view " + prefix + ".unaligned.ref.bam | cut -f1,3"));
    EXPECT_TRUE(std::filesystem::exists(prefix + ".bam.zqi"));
    EXPECT_TRUE(std::filesystem::exists(prefix + ".unaligned.ref.bam.zqi"));
}

TEST(MappedOutput, ReadsFastaOnRequestAndEmptyInput)
{
    tests::AllowMatchOperations allow;
    TempDir dir;
    const SierraWorkflowHelper helper{1, false};
    helper.WriteMappedOutput(MappedCluster(RandomBases(600, 12)), InputHeader(), dir.File("a"),
                             false);
    // With false, the reads FASTA is not written, while the reference FASTA still is.
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.fasta")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("a.ref.fasta")));

    // Input without reads still produces every file: empty FASTA files and BAM files with no
    // records, each with its .zqi.
    helper.WriteMappedOutput({}, InputHeader(), dir.File("e"), true);
    EXPECT_EQ("", TempDir::Read(dir.File("e.ref.fasta")));
    EXPECT_EQ("", TempDir::Read(dir.File("e.fasta")));
    for (const auto& bam : {dir.File("e.bam"), dir.File("e.unaligned.ref.bam")}) {
        EXPECT_EQ("0\n", Samtools("view -c " + bam)) << bam;
        EXPECT_TRUE(std::filesystem::exists(bam + ".zqi")) << bam;
    }
}
