/*
 * Checks how reads are aligned onto seed reads and how clusters are merged. AlignAgainstSeed maps
 * query reads onto seeds and files each mapping by its mode flags. Merge returns representatives
 * from a read list, and MergeByMapping joins clusters whose representatives map onto each other.
 * Every query is built from one shared 1000-base core: a noisy copy, a copy with an overhang, a
 * truncation or an insertion. That way acceptance depends only on the edit under test. Each test
 * first creates an AllowMatchOperations guard and keeps it alive while it aligns.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MM2Helper.h"
#include "tests/sierra/ClusterTestUtils.h"

using namespace Zorvik;
using Zorvik::tests::MakeRead;
using Zorvik::tests::RandomBases;
using Zorvik::tests::WithSubstitutions;

namespace {

// A function-local static builds the core once per process and returns it by reference. So every
// case in every test aligns against the same 1000 bases, and the derived queries differ from it
// only by their intended edits.
const std::string& Core()
{
    static const std::string core = RandomBases(1000, 10);
    return core;
}

// Aligns one query against one seed (the core) and says whether a mapping
// was stored.
bool Accepted(const std::string& query, StrictAlignment strict)
{
    auto seed = MakeRead(0, "seed", Core());
    // The seed is also read 0 of the list, and the query is read 1. The checks below expect an
    // accepted query to point at that seed: TargetId 0 and seed index 0.
    ReadList reads{seed, MakeRead(1, "query", query)};
    MM2Aligner::AlignAgainstSeed(reads, {seed}, BEST_ALIGNMENT, STORE_MAPPED, BOUNDARY_OFF,
                                 KEEP_RECORDS_OFF, strict, FINE_ALIGN, 1, 1, FAILED_IGNORE);
    // An empty Mapped list is the rejection signal. When the query is accepted, only its first
    // mapping is inspected.
    if (reads[1]->Mapped.empty()) return false;
    EXPECT_EQ(0, reads[1]->Mapped[0].TargetId);
    EXPECT_EQ(0, reads[1]->Mapped[0].SeedIndex);
    return true;
}

// The insertion goes in at position 500, the core's midpoint, so 500 matching bases flank a gap of
// `length` bases. For example, length 8 gives a 1008-base query.
std::string WithInsertion(size_t length)
{
    std::string query = Core();
    query.insert(500, RandomBases(length, 77));
    return query;
}

}  // namespace

TEST(ClusterSeedAlignment, AcceptanceFollowsOverhangAndGapLimits)
{
    tests::AllowMatchOperations allow;
    struct Case
    {
        std::string label;
        std::string query;
        bool acceptedLoose;
        bool acceptedStrict;
    };
    const std::string& core = Core();
    // Each row gives the expected verdict without and with strictness. Loosely, a 90-base leading
    // overhang passes and 150 fails, 20 trailing bases pass and 40 fail, a reference start at 95
    // passes and 120 fails, and an 8-base insertion passes but 12 does not. Strictly, only the
    // noisy copy and the 10-base truncation pass.
    const std::vector<Case> cases{
        {"similar copy", WithSubstitutions(core, 60), true, true},
        {"query starts 90 bases early", RandomBases(90, 11) + core, true, false},
        {"query starts 150 bases early", RandomBases(150, 12) + core, false, false},
        {"query ends 40 bases late", core + RandomBases(40, 13), false, false},
        {"query ends 20 bases late", core + RandomBases(20, 14), true, false},
        {"reference starts at 95", core.substr(95), true, false},
        {"reference starts at 120", core.substr(120), false, false},
        {"reference ends 20 early", core.substr(0, 980), true, false},
        {"reference ends 10 early", core.substr(0, 990), true, true},
        {"reference ends 40 early", core.substr(0, 960), false, false},
        {"8-base insertion", WithInsertion(8), true, false},
        {"12-base insertion", WithInsertion(12), false, false},
        // Reads are oriented: the other strand of a similar copy is another
        // transcript (antisense) or a misoriented read.
        {"reverse complement of a similar copy",
         tests::ReverseComplement(WithSubstitutions(core, 60)), false, false},
    };
    // Every row is aligned twice, once per strictness, so one table checks both sets of limits.
    // The label is streamed so that a failure names its case.
    for (const auto& c : cases) {
        EXPECT_EQ(c.acceptedLoose, Accepted(c.query, STRICT_OFF)) << c.label;
        EXPECT_EQ(c.acceptedStrict, Accepted(c.query, STRICT_ON)) << c.label;
    }
}

TEST(ClusterSeedAlignment, QueryNeverMapsOntoItself)
{
    tests::AllowMatchOperations allow;
    auto read = MakeRead(0, "same", Core());
    ReadList reads{read};
    // The read list and the seed list are the same single read, and even with ALL_ALIGNMENTS no
    // mapping of a read onto itself may be stored.
    MM2Aligner::AlignAgainstSeed(reads, reads, ALL_ALIGNMENTS, STORE_MAPPED, BOUNDARY_OFF,
                                 KEEP_RECORDS_OFF, STRICT_OFF, FINE_ALIGN, 1, 0, FAILED_IGNORE);
    EXPECT_TRUE(read->Mapped.empty());
}

TEST(ClusterSeedAlignment, StoresInTheListOfTheStoreModeWithItsRecordOnRequest)
{
    tests::AllowMatchOperations allow;
    auto seed = MakeRead(4, "seed", Core());
    // The seed's MergeIndex is expected to reappear as TargetMergeIndex in the stored mapping.
    seed->MergeIndex = 2;
    auto query = MakeRead(5, "query", WithSubstitutions(Core(), 50));
    // The query gets a named BAM record with its bases and empty qualities. KEEP_RECORDS_ON then
    // has a record to carry, and the stored mapping must own a mapped record.
    query->Record = std::make_unique<BAM::BamRecord>();
    query->Record->Impl().Name("query");
    query->Record->Impl().SetSequenceAndQualities(query->Sequence, std::string{});
    ReadList reads{query};

    // STORE_MERGED files the mapping in Merged and leaves Mapped empty. With BEST_ALIGNMENT, a
    // near copy of the whole seed must reach coverage 1.0 within 0.01.
    MM2Aligner::AlignAgainstSeed(reads, {seed}, BEST_ALIGNMENT, STORE_MERGED, BOUNDARY_OFF,
                                 KEEP_RECORDS_ON, STRICT_OFF, FINE_ALIGN, 1, 0, FAILED_IGNORE);
    ASSERT_EQ(1u, query->Merged.size());
    EXPECT_TRUE(query->Mapped.empty());
    const ReadMapping& mapping = query->Merged[0];
    EXPECT_EQ(4, mapping.TargetId);
    EXPECT_EQ(2, mapping.TargetMergeIndex);
    EXPECT_NEAR(1.0, mapping.Coverage, 0.01);
    ASSERT_TRUE(mapping.Record);
    EXPECT_TRUE(mapping.Record->IsMapped());

    // ALL_ALIGNMENTS stores with coverage 0; a read with a mapping is skipped.
    auto other = MakeRead(6, "other", WithSubstitutions(Core(), 40));
    ReadList more{query, other};
    MM2Aligner::AlignAgainstSeed(more, {seed}, ALL_ALIGNMENTS, STORE_MERGED, BOUNDARY_OFF,
                                 KEEP_RECORDS_OFF, STRICT_OFF, FINE_ALIGN, 1, 0, FAILED_IGNORE);
    EXPECT_EQ(1u, query->Merged.size());
    ASSERT_EQ(1u, other->Merged.size());
    EXPECT_EQ(0.0f, other->Merged[0].Coverage);
    // KEEP_RECORDS_OFF leaves this new mapping without a record.
    EXPECT_FALSE(other->Merged[0].Record);
}

TEST(ClusterSeedAlignment, FailedSeedsAreRecordedAndGateRetries)
{
    tests::AllowMatchOperations allow;
    auto seed = MakeRead(0, "seed", Core());
    auto unrelated = MakeRead(1, "unrelated", RandomBases(1000, 20));
    auto late = MakeRead(2, "late", RandomBases(200, 21) + Core());

    ReadList reads{late};
    // The 200-base leading overhang is beyond the 150 bases that already fail loosely, so the read
    // does not map. Under FAILED_IGNORE nothing is noted in Failed.
    MM2Aligner::AlignAgainstSeed(reads, {seed}, BEST_ALIGNMENT, STORE_MAPPED, BOUNDARY_OFF,
                                 KEEP_RECORDS_OFF, STRICT_OFF, FINE_ALIGN, 1, 0, FAILED_IGNORE);
    EXPECT_TRUE(late->Failed.empty());
    // The same failing alignment under FAILED_RECORD stores the seed it failed against. Failed was
    // empty before, so the seed must be its first entry.
    MM2Aligner::AlignAgainstSeed(reads, {seed}, BEST_ALIGNMENT, STORE_MAPPED, BOUNDARY_OFF,
                                 KEEP_RECORDS_OFF, STRICT_OFF, FINE_ALIGN, 1, 0, FAILED_RECORD);
    ASSERT_FALSE(late->Failed.empty());
    EXPECT_EQ(seed, late->Failed.front());

    // A read that failed against `unrelated` only is not aligned again
    // unless that seed is among the current ones.
    auto candidate = MakeRead(3, "candidate", WithSubstitutions(Core(), 50));
    candidate->Failed.push_back(unrelated);
    ReadList retry{candidate};
    MM2Aligner::AlignAgainstSeed(retry, {seed}, BEST_ALIGNMENT, STORE_MAPPED, BOUNDARY_OFF,
                                 KEEP_RECORDS_OFF, STRICT_OFF, FINE_ALIGN, 1, 0, FAILED_RETRY);
    EXPECT_TRUE(candidate->Mapped.empty());
    // With `unrelated` now among the seeds, the candidate is aligned again and maps onto `seed`.
    // Its TargetId is 0, the seed read's id, even though the seed sits at index 1 of this list.
    MM2Aligner::AlignAgainstSeed(retry, {unrelated, seed}, BEST_ALIGNMENT, STORE_MAPPED,
                                 BOUNDARY_OFF, KEEP_RECORDS_OFF, STRICT_OFF, FINE_ALIGN, 1, 0,
                                 FAILED_RETRY);
    ASSERT_EQ(1u, candidate->Mapped.size());
    EXPECT_EQ(0, candidate->Mapped[0].TargetId);
}

TEST(ClusterSeedAlignment, BoundaryStopsTheScanAtTheFirstShortRead)
{
    tests::AllowMatchOperations allow;
    auto seed = MakeRead(0, "seed", Core());
    auto first = MakeRead(1, "first", Core().substr(0, 990));
    auto shortRead = MakeRead(2, "short", Core().substr(0, 600));
    auto after = MakeRead(3, "after", Core().substr(5, 990));
    // The reads are ordered by length: 1000, 990, 600, 990. With BOUNDARY_ON the scan ends at the
    // 600-base read, so `after` is never aligned although it is a 990-base stretch of the core.
    ReadList reads{seed, first, shortRead, after};
    MM2Aligner::AlignAgainstSeed(reads, {seed}, BEST_ALIGNMENT, STORE_MAPPED, BOUNDARY_ON,
                                 KEEP_RECORDS_OFF, STRICT_OFF, FINE_ALIGN, 1, 0, FAILED_IGNORE);
    EXPECT_EQ(1u, first->Mapped.size());
    EXPECT_TRUE(shortRead->Mapped.empty());
    EXPECT_TRUE(after->Mapped.empty());

    // A seed of 250 bases makes the boundary 0: nothing is cut off.
    auto smallSeed = MakeRead(0, "small", Core().substr(0, 250));
    auto tiny = MakeRead(1, "tiny", Core().substr(0, 240));
    ReadList small{smallSeed, tiny};
    // A 240-base read is shorter than its 250-base seed, yet here it must still map.
    MM2Aligner::AlignAgainstSeed(small, {smallSeed}, BEST_ALIGNMENT, STORE_MAPPED, BOUNDARY_ON,
                                 KEEP_RECORDS_OFF, STRICT_OFF, FINE_ALIGN, 1, 0, FAILED_IGNORE);
    EXPECT_EQ(1u, tiny->Mapped.size());
}

TEST(ClusterSeedAlignment, ThreadCountDoesNotChangeTheMappings)
{
    tests::AllowMatchOperations allow;
    const std::vector<std::string> cores{Core(), RandomBases(900, 30), RandomBases(800, 31)};
    // The reads are rebuilt for each run, so both calls start from reads without mappings. Read i
    // is a noisy copy of core i % 3 with 40 + i substitutions.
    const auto makeReads = [&] {
        ReadList reads;
        for (int i = 0; i < 25; ++i)
            reads.push_back(MakeRead(i, "r" + std::to_string(i),
                                     WithSubstitutions(cores[i % 3], 40 + i, i % 11)));
        return reads;
    };
    ReadList seeds;
    for (int i = 0; i < 3; ++i)
        seeds.push_back(MakeRead(100 + i, "s" + std::to_string(i), cores[i]));

    ReadList single = makeReads();
    ReadList pooled = makeReads();
    // One thread here and four in the pooled run below; the mappings must agree read by read.
    MM2Aligner::AlignAgainstSeed(single, seeds, BEST_ALIGNMENT, STORE_MAPPED, BOUNDARY_OFF,
                                 KEEP_RECORDS_OFF, STRICT_OFF, FINE_ALIGN, 1, 0, FAILED_IGNORE);
    MM2Aligner::AlignAgainstSeed(pooled, seeds, BEST_ALIGNMENT, STORE_MAPPED, BOUNDARY_OFF,
                                 KEEP_RECORDS_OFF, STRICT_OFF, FINE_ALIGN, 4, 0, FAILED_IGNORE);
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(1u, single[i]->Mapped.size()) << i;
        ASSERT_EQ(1u, pooled[i]->Mapped.size()) << i;
        // Read i must land on seed 100 + i % 3. For example, read 7 copies core 1 and must map
        // onto seed 101.
        EXPECT_EQ(100 + i % 3, single[i]->Mapped[0].TargetId) << i;
        EXPECT_EQ(single[i]->Mapped[0].TargetId, pooled[i]->Mapped[0].TargetId) << i;
    }
}

TEST(ClusterMerge, MemberJoinsTheLatestRepresentativeItMapsOnto)
{
    tests::AllowMatchOperations allow;
    // B maps onto A, C onto B only: C is not claimed, because B never
    // becomes a representative.
    const std::string& core = Core();
    auto a = MakeRead(10, "A", core + RandomBases(20, 40));
    auto b = MakeRead(11, "B", core);
    auto c = MakeRead(12, "C", core.substr(0, 980));
    ReadList reads{a, b, c};
    // Links are stored as member id to representative id.
    auto links = std::make_unique<std::map<int, int>>();
    (*links)[99] = 98;  // entries of other keys stay
    const ReadList representatives =
        MM2Aligner::Merge(reads, 0, 1, FINE_ALIGN, ALL_ALIGNMENTS, STRICT_OFF, links);
    ASSERT_EQ(2u, representatives.size());
    EXPECT_EQ(a, representatives[0]);
    EXPECT_EQ(c, representatives[1]);
    // B (11) is linked to A (10). C, which maps only onto B, gets no link and becomes the second
    // representative.
    EXPECT_EQ((std::map<int, int>{{11, 10}, {99, 98}}), *links);
    // Each representative's MergeIndex is expected to equal its position in `reads`: 0 for A, 2
    // for C.
    EXPECT_EQ(0, a->MergeIndex);
    EXPECT_EQ(2, c->MergeIndex);

    // Without a links map the same representatives come back.
    std::unique_ptr<std::map<int, int>> none;
    // Other numeric arguments, with a null links pointer, still return two representatives.
    EXPECT_EQ(2u,
              MM2Aligner::Merge(reads, 0, 2, FINE_ALIGN, ALL_ALIGNMENTS, STRICT_OFF, none).size());
    EXPECT_EQ(2u,
              MM2Aligner::Merge(reads, 1, 1, FINE_ALIGN, ALL_ALIGNMENTS, STRICT_OFF, none).size());
}

TEST(ClusterMerge, MergeByMappingJoinsClustersUntilNothingChanges)
{
    tests::AllowMatchOperations allow;
    const std::string x = Core();
    const std::string y = RandomBases(900, 50);
    const auto build = [&](const std::string& second) {
        // Reads 0 and 1 are the representatives, and 2 and 3 are noisy members of them. Every read
        // starts linked to cluster i % 2, so m1 begins in cluster 1.
        ReadList reads{MakeRead(0, "rep0", x), MakeRead(1, "rep1", second),
                       MakeRead(2, "m0", WithSubstitutions(x, 30)),
                       MakeRead(3, "m1", WithSubstitutions(second, 35))};
        for (int i = 0; i < 4; ++i)
            reads[i]->Mapped.push_back(ReadMapping::Link(i % 2));
        return reads;
    };
    const SierraWorkflowHelper helper{1, false};

    // Unrelated representatives: one round, nothing changes.
    ReadList apart = build(y);
    EXPECT_EQ(2u, helper.MergeByMapping(apart, STRICT_OFF, FINE_ALIGN).size());
    // With unrelated representatives, every read keeps its starting cluster.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i % 2, apart[i]->Mapped[0].TargetId) << i;

    // Representatives that map onto each other: one cluster remains.
    ReadList together = build(WithSubstitutions(x, 45, 3));
    const ReadList final = helper.MergeByMapping(together, STRICT_OFF, FINE_ALIGN);
    ASSERT_EQ(1u, final.size());
    EXPECT_EQ(together[0], final[0]);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(1u, together[i]->Mapped.size()) << i;
        // After the merge, all four reads, including rep1 and its former member m1, must point at
        // cluster 0.
        EXPECT_EQ(0, together[i]->Mapped[0].TargetId) << i;
    }
    // The re-pointed representative carries SeedIndex -1 and coverage 1.0.
    EXPECT_EQ(-1, together[1]->Mapped[0].SeedIndex);
    EXPECT_EQ(1.0f, together[1]->Mapped[0].Coverage);
}

TEST(ClusterMergeDeathTest, UnknownStrictnessEndsTheRun)
{
    tests::AllowMatchOperations allow;
    ReadList reads{MakeRead(0, "a", Core())};
    // EXPECT_EXIT runs the call in a child process. The strictness value 2 must end it with status
    // 1 and a message containing UNKNOWN StrictAlignment.
    EXPECT_EXIT(MM2Aligner::AlignAgainstSeed(
                    reads, reads, BEST_ALIGNMENT, STORE_MAPPED, BOUNDARY_OFF, KEEP_RECORDS_OFF,
                    static_cast<StrictAlignment>(2), FINE_ALIGN, 1, 0, FAILED_IGNORE),
                testing::ExitedWithCode(1), "UNKNOWN StrictAlignment");
}
