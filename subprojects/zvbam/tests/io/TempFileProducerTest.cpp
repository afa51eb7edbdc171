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
        // A temporary of a temporary (an index builder's files, say).
        {"out.bam.0123456789abcdef.tmp.fedcba9876543210.tmp", true},
        {"out.bam.0123456789abcdef.tmp.fedcba9876543210.tmp.0000000000000000.tmp", true},
        {"out.bam.0123456789abcdef.tmp.fedcba987654321.tmp", false},
        {"out.bam.0123456789abcdef.tmp.build.fedcba9876543210", false},
        {"out.bam.x.tmp.0123456789abcdef.tmp", false},
        {"out.bam.0123456789abcdef.tmp.0123456789abcdef.tmp.old", false},
        {"other.bam.0123456789abcdef.tmp.fedcba9876543210.tmp", false},
        {".0123456789abcdef.tmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ours, TempFileProducer::IsTempFilenameOf(c.name, "out.bam")) << c.name;
}

// A temporary of a target, and a temporary of that temporary, are known as
// the target's, also where a name leaves no room for the suffix and the
// temporary is a hidden file named after a hash of the target's name.
TEST(TempFileProducerTest, TemporariesOfTemporariesAreKnownAsTheTargetsWhateverTheLength)
{
    const TempDir dir;
    const std::string folder = dir.File("");
    for (const std::string& target :
         {std::string{"out.bam"}, std::string(230, 'n'), std::string(250, 'n')}) {
        SCOPED_TRACE(target.size());
        const TempFileProducer temp{dir.File(target)};
        const TempFileProducer nested{temp.TempFilename()};
        for (const std::string& path : {temp.TempFilename(), nested.TempFilename()}) {
            ASSERT_EQ(folder, path.substr(0, folder.size()));
            const std::string name = path.substr(folder.size());
            EXPECT_LE(name.size(), 255u) << name;
            EXPECT_TRUE(TempFileProducer::IsTempFilenameOf(name, target)) << name;
            EXPECT_FALSE(TempFileProducer::IsTempFilenameOf(name, target + "x")) << name;
            EXPECT_FALSE(TempFileProducer::IsTempFilenameOf(name, "out.bam.zqi")) << name;
        }
    }
}

// A run checks the paths of its temporaries before it writes anything, by a
// name as long as the one the producer will create: the same length, one
// level down and two, whether the suffix fits or the short hidden name is
// taken.
TEST(TempFileProducerTest, TheNameLikeATemporaryHasTheLengthOfTheRealOne)
{
    const TempDir dir;
    for (const std::string& target :
         {std::string{"out.bam"}, std::string(234, 'n'), std::string(235, 'n'), std::string(255, 'n')}) {
        SCOPED_TRACE(target.size());
        const TempFileProducer temp{dir.File(target)};
        const TempFileProducer nested{temp.TempFilename()};
        const std::string like = TempFileProducer::TempFilenameLike(dir.File(target));
        EXPECT_EQ(temp.TempFilename().size(), like.size()) << like;
        EXPECT_EQ(nested.TempFilename().size(), TempFileProducer::TempFilenameLike(like).size());
        EXPECT_TRUE(TempFileProducer::IsTempFilenameOf(like.substr(dir.File("").size()), target));
    }
}
