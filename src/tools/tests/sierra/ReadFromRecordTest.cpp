/*
 * Tests how ReadFromRecord turns a BAM record into a read, and how CheckUniqueNames rejects
 * repeated read names. Each conversion case builds a record with random bases of a set length. It
 * optionally adds a reverse-strand flag, barcodes and a pass count. It then checks every field of
 * the read made from it, including that the read keeps its own copy of the record and shares the
 * caller's length table without filling it. The uniqueness check is called on lists built with
 * MakeRead, and the error text of the one that fails is matched at its start.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MM2Helper.h"
#include "ReadFromRecord.h"
#include "record/BamRecord.h"
#include "record/Orientation.h"
#include "record/Tag.h"
#include "sierra/ClusterSteps.h"
#include "tests/sierra/ClusterTestUtils.h"

using namespace Zorvik;
using Zorvik::tests::MakeRead;
using Zorvik::tests::RandomBases;

TEST(ReadFromRecord, CarriesTheRecordsBasesNameBarcodesAndPasses)
{
    struct Case
    {
        std::string label;
        size_t length;
        bool reverse;
        std::vector<uint16_t> barcodes;
        int32_t numPasses;  // 0: no tag
        std::pair<int16_t, int16_t> expectedBarcodes;
        int32_t expectedPasses;
    };
    // Missing tags give barcodes {-1, -1} and one pass. The bc tag {5, 2} is stored smaller first
    // as {2, 5}.
    const std::vector<Case> cases{
        {"short read, no tags", 12, false, {}, 0, {-1, -1}, 1},
        {"barcodes stored larger first", 80, false, {5, 2}, 9, {2, 5}, 9},
        {"reverse-strand record", 60, true, {1, 1}, 3, {1, 1}, 3},
    };
    for (const auto& c : cases) {
        BAM::BamRecord record;
        record.Impl().Name("movieA/7/ccs");
        const std::string stored = RandomBases(c.length, 3);
        record.Impl().SetSequenceAndQualities(stored, std::string{});
        record.Impl().SetReverseStrand(c.reverse);
        if (!c.barcodes.empty()) record.Impl().AddTag("bc", BAM::Tag{c.barcodes});
        if (c.numPasses > 0) record.Impl().AddTag("np", BAM::Tag{c.numPasses});
        const auto lengths = std::make_shared<ReadLengths>();

        const auto read = ReadFromRecord(record, 42, lengths);
        EXPECT_EQ(42, read->Id) << c.label;
        EXPECT_EQ(-1, read->MergeIndex) << c.label;
        EXPECT_EQ(record.Sequence(BAM::Orientation::NATIVE, false, false), read->Sequence)
            << c.label;
        // A reverse-strand record is read in its native orientation.
        EXPECT_EQ(!c.reverse, stored == read->Sequence) << c.label;
        EXPECT_EQ(c.length, read->Length) << c.label;
        EXPECT_EQ("movieA/7/ccs", read->Name) << c.label;
        EXPECT_EQ(c.expectedBarcodes, read->Barcodes) << c.label;
        EXPECT_EQ(c.expectedPasses, read->NumPasses) << c.label;
        EXPECT_TRUE(read->Mapped.empty() && read->Merged.empty() && read->Failed.empty());
        // The caller's table, left for the caller to fill.
        EXPECT_EQ(lengths, read->Lengths) << c.label;
        EXPECT_TRUE(lengths->empty()) << c.label;
        // An owned copy: the input record can change or go.
        record.Impl().Name("changed");
        ASSERT_TRUE(read->Record);
        EXPECT_EQ("movieA/7/ccs", read->Record->FullName()) << c.label;
    }
}

// The third read repeats the first one's name. The error names the read and the input it came
// from, here in.fofn.
TEST(ClusterSteps, ReadNamesMustBeUnique)
{
    const ReadList unique{MakeRead(0, "movieA/1/ccs", "ACGT"), MakeRead(1, "movieA/2/ccs", "ACGT")};
    EXPECT_NO_THROW(Sierra::CheckUniqueNames(unique, "in.bam"));
    const ReadList twice{MakeRead(0, "movieA/1/ccs", "ACGT"), MakeRead(1, "movieA/2/ccs", "ACGT"),
                         MakeRead(2, "movieA/1/ccs", "ACGT")};
    try {
        Sierra::CheckUniqueNames(twice, "in.fofn");
        FAIL() << "a repeated name passed";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(0u, std::string{e.what()}.find(
                          "Read name movieA/1/ccs occurs more than once in the input in.fofn"))
            << e.what();
    }
}
