/*
 * Checks that EntireFileQuery yields every BAM record, and FastaSequenceQuery every FASTA
 * sequence, of a dataset's files. Files are visited in the order they were listed, an empty file
 * adds nothing, and a missing file makes the query constructor throw. Test files are created
 * inside a TempDir.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DataSetIOTestUtils.h"
#include "dataset/DataSet.h"
#include "query/EntireFileQuery.h"
#include "query/FastaSequenceQuery.h"
#include "record/BamRecord.h"

using namespace Zorvik::BAM;
using namespace Zorvik::BAM::tests;

TEST(EntireFileQueryTest, ReadsAllFilesInDatasetOrderSkippingEmptyOnes)
{
    TempDir dir;
    MakeBam(dir.File("a.bam"), "", 2);
    MakeBam(dir.File("empty.bam"), "", 0);
    MakeBam(dir.File("c.bam"), "", 3);
    const DataSet dataset{
        std::vector<std::string>{dir.File("a.bam"), dir.File("empty.bam"), dir.File("c.bam")}};

    // The dataset is built from plain file paths, so its resources keep the order given.
    EntireFileQuery query{dataset};
    std::vector<std::string> names;
    for (const BamRecord& record : query)
        names.push_back(record.FullName());
    // The two reads of a.bam come first, then the three of c.bam. Names restart at read0 for each
    // file, and the empty file contributes nothing between them.
    EXPECT_EQ((std::vector<std::string>{"read0", "read1", "read0", "read1", "read2"}), names);

    BamRecord record;
    // Once exhausted, GetNext keeps returning false; it does not restart or throw.
    EXPECT_FALSE(query.GetNext(record));
    EXPECT_FALSE(query.GetNext(record));
}

TEST(EntireFileQueryTest, EmptyDatasetsAndMissingFiles)
{
    const DataSet empty{DataSetType::SUBREAD_SET};
    EntireFileQuery query{empty};
    int count = 0;
    for (const BamRecord& record : query) {
        (void)record;
        ++count;
    }
    // A dataset with no resources yields no records rather than failing.
    EXPECT_EQ(0, count);

    DataSet missing{DataSetType::SUBREAD_SET};
    missing.ExternalResources().Add(
        ExternalResource{"Zorvik.SubreadFile.SubreadBamFile", "/no/such/file.bam"});
    // The missing file is detected while the query is being built, before any iteration.
    EXPECT_THROW(EntireFileQuery{missing}, std::runtime_error);
}

TEST(FastaSequenceQueryTest, ReadsAllSequencesOfAllFastaFiles)
{
    TempDir dir;
    WriteFileText(dir.File("one.fasta"), ">a\nAC\nGT\n>b\nTT\n");
    WriteFileText(dir.File("empty.fa"), "");
    WriteFileText(dir.File("two.fa"), ">c\nGG\n");
    const DataSet dataset{
        std::vector<std::string>{dir.File("one.fasta"), dir.File("empty.fa"), dir.File("two.fa")}};

    FastaSequenceQuery query{dataset};
    std::vector<std::string> seen;
    for (const FastaSequence& sequence : query)
        seen.push_back(sequence.Name() + "=" + sequence.Bases());
    // The lines of one record are joined, so a's two lines become ACGT. The empty file adds no
    // entries.
    EXPECT_EQ((std::vector<std::string>{"a=ACGT", "b=TT", "c=GG"}), seen);

    DataSet missing{DataSetType::REFERENCE_SET};
    missing.ExternalResources().Add(
        ExternalResource{"Zorvik.ReferenceFile.ReferenceFastaFile", dir.File("none.fasta")});
    EXPECT_THROW(FastaSequenceQuery{missing}, std::runtime_error);
}
