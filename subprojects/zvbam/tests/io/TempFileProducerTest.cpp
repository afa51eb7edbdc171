#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "io/TempFileProducer.h"

using Zorvik::BAM::TempFileProducer;

TEST(TempFileProducerTest, TellsItsOwnTemporaryNamesFromOthers)
{
    const TempDir dir;
    const TempFileProducer temp{dir.File("out.bam")};
    const std::string made = temp.TempFilename().substr(dir.File("").size());
    EXPECT_TRUE(TempFileProducer::IsTempFilenameOf(made, "out.bam")) << made;

    struct Case
    {
        std::string name;
        bool ours;
    };
    const std::vector<Case> cases{
        {"out.bam.0123456789abcdef.tmp", true},
        {"out.bam.0123456789ABCDEF.tmp", false},
        {"out.bam.0123456789abcde.tmp", false},
        {"out.bam.0123456789abcdef0.tmp", false},
        {"out.bam.0123456789abcdef.tmp.old", false},
        {"out.bam.x0123456789abcdef.tmp", false},
        {"out.bam-0123456789abcdef.tmp", false},
        {"out.bam.0123456789abcdef.TMP", false},
        {"other.bam.0123456789abcdef.tmp", false},
        {"out.bam", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ours, TempFileProducer::IsTempFilenameOf(c.name, "out.bam")) << c.name;
}
