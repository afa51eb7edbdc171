/*
 * Exercises the sierra clustering steps on small, hand-built read lists: converting BAM records
 * into reads, sorting, collecting seeds, settling and folding representatives, finding changed
 * clusters and applying a cluster file. PlainReads and Link build a list and its mappings
 * directly, and Targets turns the mappings back into one list of target ids per read. That lets
 * each case state its whole expected outcome as one nested vector. Every test builds its own
 * reads. The only shared state touched is the process logger, which the last test swaps out and
 * then puts back.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MM2Helper.h"
#include "header/BamHeader.h"
#include "logging/Logging.h"
#include "record/BamRecord.h"
#include "record/Tag.h"
#include "sierra/ClusterSteps.h"
#include "sierra/SierraWorkflow.h"
#include "tests/RunTavrin3.h"
#include "tests/sierra/ClusterTestUtils.h"

using namespace Zorvik;
using Zorvik::tests::MakeRead;
using Zorvik::tests::RandomBases;

namespace {

// Builds reads with ids 0..n-1, named r0, r1 and so on, so that a cluster file can refer to them
// by name. All of them have the same four bases because no step tested with them looks at
// sequence.
ReadList PlainReads(int n)
{
    ReadList reads;
    for (int i = 0; i < n; ++i)
        reads.push_back(MakeRead(i, "r" + std::to_string(i), "ACGT"));
    return reads;
}

// Appends one mapping onto target id `to` to read `from`; `from` must index an existing read.
void Link(ReadList& reads, int from, int to)
{
    reads[from]->Mapped.push_back(ReadMapping::Link(to));
}

// Target Id of each read's mappings, one list per read.
std::vector<std::vector<int>> Targets(const ReadList& reads)
{
    std::vector<std::vector<int>> targets;
    for (const auto& read : reads) {
        targets.emplace_back();
        for (const auto& mapping : read->Mapped)
            targets.back().push_back(mapping.TargetId);
    }
    return targets;
}

// The bases are random but seeded by the length, so a given length always gives the same sequence.
// The np and bc tags are added only for a positive pass count or non-empty barcodes, so a test can
// also build records without them.
BAM::BamRecord Record(const std::string& name, size_t length, int numPasses,
                      const std::vector<uint16_t>& barcodes)
{
    BAM::BamRecord record;
    record.Impl().Name(name);
    record.Impl().SetSequenceAndQualities(RandomBases(length, static_cast<unsigned>(length)),
                                          std::string{});
    if (numPasses > 0) record.Impl().AddTag("np", BAM::Tag{static_cast<int32_t>(numPasses)});
    if (!barcodes.empty()) record.Impl().AddTag("bc", BAM::Tag{barcodes});
    return record;
}

}  // namespace

// Record a has 50 bases and is dropped, so b becomes read 0 and c read 1; ids follow the output
// order, not the input order.
TEST(ClusterSteps, ConvertKeepsReadsLongerThanFiftyBases)
{
    const std::vector<BAM::BamRecord> records{Record("a", 50, 0, {}), Record("b", 51, 7, {5, 2}),
                                              Record("c", 80, 0, {3, 4})};
    auto lengths = std::make_shared<ReadLengths>();
    const ReadList reads = Sierra::ConvertRecords(records, lengths);
    ASSERT_EQ(2u, reads.size());
    EXPECT_EQ("b", reads[0]->Name);
    EXPECT_EQ(0, reads[0]->Id);
    EXPECT_EQ(-1, reads[0]->MergeIndex);
    EXPECT_EQ(51u, reads[0]->Length);
    EXPECT_EQ(7, reads[0]->NumPasses);
    // The bc tag {5, 2} comes back smaller first as {2, 5}.
    EXPECT_EQ((std::pair<int16_t, int16_t>{2, 5}), reads[0]->Barcodes);
    // Record c has no np tag, so it gets one pass.
    EXPECT_EQ(1, reads[1]->NumPasses);
    EXPECT_EQ((std::pair<int16_t, int16_t>{3, 4}), reads[1]->Barcodes);
    EXPECT_EQ(80, lengths->at(reads[1]));
    EXPECT_EQ(lengths, reads[1]->Lengths);
    ASSERT_TRUE(reads[1]->Record);
    EXPECT_EQ("c", reads[1]->Record->FullName());
    // Each read holds the table and the table's keys hold the reads, so clearing it breaks that
    // shared ownership loop and lets both be freed.
    lengths->clear();

    const ReadList none = Sierra::ConvertRecords({}, lengths);
    EXPECT_TRUE(none.empty());
}

// Lengths 60, 90, 60, 70 sort to b (90), d (70), then a and c (both 60) in their input order; ids
// are renumbered to the new positions.
TEST(ClusterSteps, SortIsLongestFirstAndStable)
{
    ReadList reads{MakeRead(0, "a", std::string(60, 'A')), MakeRead(1, "b", std::string(90, 'A')),
                   MakeRead(2, "c", std::string(60, 'A')), MakeRead(3, "d", std::string(70, 'A'))};
    Sierra::SortReads(reads);
    std::string order;
    for (size_t i = 0; i < reads.size(); ++i) {
        order += reads[i]->Name;
        EXPECT_EQ(static_cast<int>(i), reads[i]->Id);
    }
    EXPECT_EQ("bdac", order);
}

// The targets named are 3, 3, 1, 1, 3. Target 3 is linked first, yet read 1 comes out first, so
// the seeds follow the reads' order and not the order of the links. Reads without mappings give no
// seeds.
TEST(ClusterSteps, CollectSeedsListsEveryTargetOnceInReadOrder)
{
    ReadList reads = PlainReads(5);
    Link(reads, 0, 3);
    Link(reads, 1, 3);
    Link(reads, 2, 1);
    Link(reads, 4, 1);
    Link(reads, 4, 3);
    const ReadList seeds = Sierra::SierraWorkflow::CollectSeeds(reads);
    ASSERT_EQ(2u, seeds.size());
    EXPECT_EQ(reads[1], seeds[0]);
    EXPECT_EQ(reads[3], seeds[1]);
    EXPECT_TRUE(Sierra::SierraWorkflow::CollectSeeds(PlainReads(3)).empty());
}

// In case 1, read 1 is the target of read 0 but itself maps onto 2; it loses that mapping, while
// reads 0 and 3 keep theirs.
TEST(ClusterSteps, SettlingMakesTargetsRepresentatives)
{
    struct Case
    {
        std::vector<std::pair<int, int>> links;
        std::vector<std::vector<int>> expected;
    };
    const std::vector<Case> cases{
        // Two reads that map only onto each other: the earlier one leads.
        {{{0, 1}, {1, 0}}, {{}, {0}}},
        // A target that maps elsewhere loses its mapping.
        {{{0, 1}, {1, 2}, {3, 2}}, {{1}, {}, {}, {2}}},
        // A read mapped twice keeps both mappings.
        {{{0, 2}, {0, 3}, {1, 2}}, {{2, 3}, {2}, {}, {}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ReadList reads = PlainReads(static_cast<int>(cases[i].expected.size()));
        for (const auto& link : cases[i].links)
            Link(reads, link.first, link.second);
        Sierra::SettleRepresentatives(reads);
        EXPECT_EQ(cases[i].expected, Targets(reads)) << "case " << i;
    }
}

// In case 2, read 0 has the only member 1, and read 1 is itself the target of read 2, so reads 0,
// 1 and 2 all end on 1. Each remaining target also gets a mapping onto itself.
TEST(ClusterSteps, FoldingGivesSelfMappingsAndFoldsSingleMemberClusters)
{
    struct Case
    {
        std::vector<std::pair<int, int>> links;
        std::vector<std::vector<int>> expected;
    };
    const std::vector<Case> cases{
        // Representative 0 with members 1 and 2.
        {{{1, 0}, {2, 0}}, {{0}, {0}, {0}}},
        // 1 is a target and maps onto 0, whose only member it is: 0 joins 1.
        {{{1, 0}, {2, 1}}, {{1}, {1}, {1}}},
        // 1 maps onto 0, which has other members too: 1 stays on its own.
        {{{1, 0}, {2, 0}, {3, 1}}, {{0}, {1}, {0}, {1}}},
        // No mappings at all: nothing to do.
        {{}, {{}, {}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ReadList reads = PlainReads(static_cast<int>(cases[i].expected.size()));
        for (const auto& link : cases[i].links)
            Link(reads, link.first, link.second);
        Sierra::FoldRepresentatives(reads);
        EXPECT_EQ(cases[i].expected, Targets(reads)) << "case " << i;
    }
}

// The links make cluster 0 with reads 0 and 1, cluster 2 with reads 2 and 3, and cluster 4 with
// read 4 alone. Read 5 is unmapped.
TEST(ClusterSteps, ChangedClustersAreThoseWhoseSizeChanged)
{
    ReadList reads = PlainReads(6);
    for (const auto& link :
         std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}})
        Link(reads, link.first, link.second);
    // Cluster 0 keeps its size of 2, and cluster 2 grows from 1 to 2, so only reads 2 and 3 come
    // back. Cluster 4 is missing from these earlier sizes and is not returned, and empty earlier
    // sizes return nothing.
    const std::map<int32_t, int> before{{0, 2}, {2, 1}};
    const ReadList members = Sierra::ChangedClusterMembers(reads, before);
    ASSERT_EQ(2u, members.size());
    EXPECT_EQ(reads[2], members[0]);
    EXPECT_EQ(reads[3], members[1]);
    EXPECT_TRUE(Sierra::ChangedClusterMembers(reads, {}).empty());
    // Sizes count reads per target; read 5, with no mapping, counts towards no cluster.
    EXPECT_EQ((std::map<int32_t, int>{{0, 2}, {2, 2}, {4, 1}}), Sierra::ClusterSizes(reads));
}

// The check for more than one mapping runs even when no earlier sizes are given.
TEST(ClusterStepsDeathTest, ReadWithTwoMappingsAfterTheMergeEndsTheRun)
{
    ReadList reads = PlainReads(3);
    Link(reads, 0, 1);
    Link(reads, 0, 2);
    EXPECT_EXIT(Sierra::ChangedClusterMembers(reads, {}), testing::ExitedWithCode(1),
                "Too many maps. Please report this error along with the data used.");
}

// Both "from to" lines are passed over. Read r2 is named twice and ends with target r1 alone; the
// extra words on that line do not stop it being used. The unknown target "nobody" leaves r3
// unmapped without failing the whole file, and r4 is never named.
TEST(ClusterSteps, ClusterFileLinksNamedReads)
{
    tests::TempDir dir;
    const std::string file = dir.Write("in.cluster",
                                       "from to\n"
                                       "r0 r1\n"
                                       "r1 r1\n"
                                       "r2 r0\n"
                                       "r2 r1 extra words\n"
                                       "from to\n"
                                       "r3 nobody\n");
    ReadList reads = PlainReads(5);
    ASSERT_TRUE(Sierra::ApplyClusterFile(reads, file));
    EXPECT_EQ((std::vector<std::vector<int>>{{1}, {1}, {1}, {}, {}}), Targets(reads));
    // A file that cannot be opened gives false rather than an exception.
    EXPECT_FALSE(Sierra::ApplyClusterFile(reads, dir.File("missing.cluster")));
}

// The targets come from the file: the warning for an unknown one quotes it
// with its control bytes spelt out, so an escape sequence cannot rewrite the
// terminal's line.
TEST(ClusterSteps, AnUnknownTargetIsQuotedWithItsControlBytesSpeltOut)
{
    // The target name holds a raw escape byte followed by a terminal control sequence.
    tests::TempDir dir;
    const std::string file = dir.Write("in.cluster", "from to\nr0 no\x1b[2Kbody\n");
    ReadList reads = PlainReads(1);
    std::ostringstream logged;
    // Sends WARN and higher to a string; the logger installed two lines on takes over again
    // afterwards.
    Logging::Logger::Current(new Logging::Logger{logged, Logging::LogLevel::WARN});
    ASSERT_TRUE(Sierra::ApplyClusterFile(reads, file));
    Logging::Logger::Current(new Logging::Logger{std::cerr, Logging::LogLevel::INFO});
    // The escape byte has to appear as the four characters \x1b, and no raw escape byte may be
    // left anywhere in the log.
    EXPECT_NE(std::string::npos,
              logged.str().find("Cluster file names unknown target no\\x1b[2Kbody for read r0"))
        << logged.str();
    EXPECT_EQ(std::string::npos, logged.str().find('\x1b')) << logged.str();
}
