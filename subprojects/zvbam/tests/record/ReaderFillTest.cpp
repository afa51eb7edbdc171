// One record refilled by the library's reader, record after record.

#include <string>

#include <gtest/gtest.h>

#include "RecordTestUtils.h"
#include "io/BamFile.h"
#include "io/BamReader.h"
#include "record/BamRecord.h"

using namespace Zorvik::BAM;

TEST(ReaderFill, RefilledRecordDropsItsCaches)
{
    RecordTests::TempDir dir;
    const auto path = dir.Path("pulses.bam");
    RecordTests::SamToBam(
        RecordTests::SubreadHeaderText() +
            "m1/1/0_3\t0\tchr1\t11\t60\t1S2=\t*\t0\t0\tACG\t*\tRG:Z:rg1\tqs:i:0\tqe:i:3\t"
            "pc:Z:AcCgG\tpt:Z:12345\n"
            "m1/2/5_8\t0\tchr1\t21\t60\t3=\t*\t0\t0\tTTA\t*\tRG:Z:rg1\tqs:i:5\tqe:i:8\t"
            "pc:Z:aTTaA\tpt:Z:abcde\n",
        path);

    // One record object is filled by each call; GetNext returns false once the file has no more
    // records.
    BamReader reader{BamFile{path}};
    BamRecord record;
    ASSERT_TRUE(reader.GetNext(record));
    // Pulses "AcCgG" mark bases at pulses 0, 2 and 4, so the alternate labels are "135"; the first
    // record's 1S2= with qs 0 starts its aligned part at 1.
    EXPECT_EQ("135", record.AltLabelTag(Orientation::NATIVE, false, false,
                                        PulseBehavior::BASECALLS_ONLY));
    EXPECT_EQ(1, record.AlignedStart());
    EXPECT_EQ("chr1", record.ReferenceName());

    ASSERT_TRUE(reader.GetNext(record));
    // The second record's calls sit at pulses 1, 2 and 4, giving "bce"; the first record's pulse
    // mapping would give the wrong letters if it were kept.
    EXPECT_EQ("bce", record.AltLabelTag(Orientation::NATIVE, false, false,
                                        PulseBehavior::BASECALLS_ONLY));
    EXPECT_EQ(5, record.AlignedStart());
    EXPECT_EQ(8, record.AlignedEnd());
    EXPECT_EQ(RecordType::SUBREAD, record.Type());
    EXPECT_FALSE(reader.GetNext(record));
}
