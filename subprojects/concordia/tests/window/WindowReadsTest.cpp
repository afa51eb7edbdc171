/*
 * Tests the choice of reads for one window end to end. The fixture writes a FASTA and an indexed
 * BAM of the kReads alignments around chr1 [100, 200). Selected then builds a
 * WindowConsensusContext from the current settings and compares the hole numbers that
 * SelectWindowReads returns. The cases cover the coverage cap, the sort strategies, quality limits
 * taken from the settings, reference lookup and missing or NaN SNR. The list forms
 * FilterWindowReads and SortWindowReads are tested in both their copying and in-place forms, on
 * records read back from the same file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowTestFiles.h"
#include "window/WindowConsensusContext.h"
#include "window/WindowReads.h"

using namespace Zorvik::Consensus;
using Zorvik::BAM::BamRecord;
using WindowTests::MappedRead;

namespace {

// Stands for an unknown SNR or accuracy in the NaN cases.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Hole numbers of the reads, in list order.
std::vector<int32_t> Holes(const std::vector<BamRecord>& reads)
{
    std::vector<int32_t> holes;
    for (const auto& read : reads) holes.push_back(read.HoleNumber());
    return holes;
}

const ReferenceWindow kWindow{"chr1", {100, 200}};

// Reads around chr1 [100, 200); the hole number names each read.
const std::vector<MappedRead> kReads = {
    {1, "chr1", 100, "100="},                           // exactly the window: spanning
    {2, "chr1", 100, "99="},                            // one short: partial, 99 in
    {3, "chr1", 50, "200="},                            // spanning
    {4, "chr1", 120, "50="},                            // inside: scored 200 - 120 = 80
    {5, "chr1", 150, "100="},                           // partial, 50 in
    {6, "chr1", 0, "120="},                             // partial, 20 in
    {7, "chr1", 100, "100=", 0.5f},                     // accuracy too low
    {8, "chr1", 100, "100=", 0.9f, {3.0f, 8, 8, 8}},    // SNR too low
    {9, "chr1", 90, "5=200D5="},                        // aligned 10 < 0.1 * span 210
    {10, "chr1", 100, "100=", 0.9f, {8, 8, 8, 8}, 5},  // map quality too low
    {11, "chr0", 100, "100="},                          // another reference
    {12, "chr1", 200, "50="},                           // touches the window end only
    {13, "chr1", 40, "10=40S"},                         // before the window
};

class WindowReadsTest : public ::testing::Test
{
protected:
    // Every test gets freshly written files. INPUT_ORDER is the default strategy, so the expected
    // lists follow the order the selection itself produces.
    void SetUp() override
    {
        settings.ReferenceFile = WindowTests::WriteIndexedFasta(
            dir, "ref.fasta", {{"chr0", std::string(400, 'A')}, {"chr1", std::string(400, 'C')}});
        settings.InputFile =
            WindowTests::WriteIndexedBam(dir, "reads.bam", {{"chr0", 400}, {"chr1", 400}}, kReads);
        settings.SortStrategy = INPUT_ORDER;
    }

    // A new context is built on every call, so a test can change settings between calls and the
    // next selection sees the change.
    std::vector<int32_t> Selected(const ReferenceWindow& window = kWindow) const
    {
        const WindowConsensusContext context{settings};
        return Holes(SelectWindowReads(context, window));
    }

    TempDir dir;
    WindowConsensusSettings settings;
};

}  // namespace

TEST_F(WindowReadsTest, SpanningReadsFirstThenDeepestPartialReadsUpToTheCap)
{
    struct Case
    {
        uint64_t cap;
        std::vector<int32_t> holes;
    };
    // Spanning reads 1 and 3 come first, then partial reads by depth: 2 (99), 4 (80), 5 (50), 6
    // (20). The cap cuts this list, so a cap of 4 drops 5 and 6, and a cap of 0 selects nothing.
    const std::vector<Case> cases = {
        {100, {1, 3, 2, 4, 5, 6}},
        {4, {1, 3, 2, 4}},
        {3, {1, 3, 2}},
        {2, {1, 3}},
        {1, {1}},
        {0, {}},
    };
    for (const auto& c : cases) {
        settings.MaxCoverage = c.cap;
        EXPECT_EQ(c.holes, Selected()) << "cap " << c.cap;
    }
}

TEST_F(WindowReadsTest, SelectionSortsByTheConfiguredStrategy)
{
    struct Case
    {
        uint32_t strategy;
        std::vector<int32_t> holes;
    };
    // BY_OVERLAP_THEN_POSITION puts 3 (starting at 50) before 1 (at 100), since both cover the
    // whole window; SPANNING_ONLY drops every partial read.
    const std::vector<Case> cases = {
        {BY_OVERLAP_THEN_POSITION, {3, 1, 2, 4, 5, 6}},
        {BY_OVERLAP, {1, 3, 2, 4, 5, 6}},
        {SPANNING_ONLY, {1, 3}},
        {INPUT_ORDER, {1, 3, 2, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        settings.SortStrategy = c.strategy;
        EXPECT_EQ(c.holes, Selected()) << "strategy " << c.strategy;
    }
    // 4 names no strategy, and selection throws runtime_error.
    settings.SortStrategy = 4;
    EXPECT_THROW(Selected(), std::runtime_error);
}

TEST_F(WindowReadsTest, LimitsComeFromTheSettings)
{
    // With every limit at zero, reads 7, 8, 9 and 10 pass. All four span the window (9 covers [90,
    // 300) through its deletion), so they join 1 and 3 in input order ahead of the partial reads.
    settings.MinReadAccuracy = 0.0f;
    settings.MinSnr = 0.0f;
    settings.MinAlignedQueryRatio = 0.0f;
    settings.MinMapQV = 0;
    EXPECT_EQ((std::vector<int32_t>{1, 3, 7, 8, 9, 10, 2, 4, 5, 6}), Selected());
}

TEST_F(WindowReadsTest, UnknownReferenceAndOtherWindows)
{
    // An unknown reference name throws out_of_range. No chr1 read overlaps [300, 400): read 9 ends
    // at 300. Read 11 is the only read on chr0.
    EXPECT_THROW(Selected({"chrX", {0, 10}}), std::out_of_range);
    EXPECT_EQ((std::vector<int32_t>{}), Selected({"chr1", {300, 400}}));
    EXPECT_EQ((std::vector<int32_t>{11}), Selected({"chr0", {100, 200}}));
}

TEST_F(WindowReadsTest, RecordWithoutSnrFailsTheSelection)
{
    // Read 2 has an empty SNR list, so its record has no SNR tag, and the whole selection throws
    // instead of skipping it.
    settings.InputFile = WindowTests::WriteIndexedBam(
        dir, "nosnr.bam", {{"chr0", 400}, {"chr1", 400}},
        {{1, "chr1", 100, "100="}, {2, "chr1", 100, "2=96D2=", 0.9f, {}}});
    EXPECT_ANY_THROW(Selected());
}

TEST_F(WindowReadsTest, NaNFailsSelectionButNotTheFilter)
{
    // Read 2 has an unknown SNR or an unknown accuracy.
    const std::vector<MappedRead> cases = {
        {2, "chr1", 100, "100=", 0.9f, {kNaN, kNaN, kNaN, kNaN}},
        {2, "chr1", 100, "100=", kNaN},
    };
    // The same file name is rewritten for each case, and the settings point at it again each time.
    for (const auto& nan : cases) {
        settings.InputFile = WindowTests::WriteIndexedBam(
            dir, "nan.bam", {{"chr0", 400}, {"chr1", 400}}, {{1, "chr1", 100, "100="}, nan});
        // Selection leaves out the read with a NaN value.
        EXPECT_EQ((std::vector<int32_t>{1}), Selected());

        std::vector<BamRecord> reads = WindowTests::ReadRecords(settings.InputFile);
        // The list filter keeps that same read.
        FilterWindowReads(reads, settings);
        EXPECT_EQ((std::vector<int32_t>{1, 2}), Holes(reads));
    }
}

TEST_F(WindowReadsTest, FilterKeepsPassingReadsInOrder)
{
    const std::vector<BamRecord> all = WindowTests::ReadRecords(settings.InputFile);
    // Read 7 fails the accuracy limit (0.5 < 0.65), read 8 fails the SNR limit (3.0 < 3.75), and
    // read 9 fails the aligned ratio (10 < 0.1 × 210). Reads 10 to 13 pass, so this filter checks
    // neither map quality, reference nor position.
    const std::vector<int32_t> passing = {1, 2, 3, 4, 5, 6, 10, 11, 12, 13};

    EXPECT_EQ(passing, Holes(FilterWindowReads(all, 0.1f, 3.75f, 0.65f)));
    EXPECT_EQ(kReads.size(), all.size());  // the copying form leaves its input

    std::vector<BamRecord> inPlace = all;
    FilterWindowReads(inPlace, 0.1f, 3.75f, 0.65f);
    EXPECT_EQ(passing, Holes(inPlace));

    inPlace = all;
    // Default settings keep the same reads as the explicit limits 0.1, 3.75 and 0.65.
    FilterWindowReads(inPlace, WindowConsensusSettings{});
    EXPECT_EQ(passing, Holes(inPlace));

    // Limits at the read's own values keep it.
    const std::vector<BamRecord> lowSnr = {all[7]};
    // Read 8's lowest SNR is 3.0 and its accuracy is 0.9, so limits equal to those values keep it:
    // both comparisons are inclusive.
    EXPECT_EQ(std::vector<int32_t>{8}, Holes(FilterWindowReads(lowSnr, 0.0f, 3.0f, 0.9f)));

    // A record without SNR values has nothing to pass the SNR test with.
    std::vector<BamRecord> noSnr = {all[0]};
    // Emptying the SNR list makes the read fail even with every limit at zero.
    noSnr[0].SignalToNoise(std::vector<float>{});
    FilterWindowReads(noSnr, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(noSnr.empty());
}

TEST_F(WindowReadsTest, SortStrategiesOnLists)
{
    // Holes 5 and 4 overlap the window by 50 each, 4 starting first;
    // 6 overlaps by 20, 13 not at all.
    const std::vector<BamRecord> all = WindowTests::ReadRecords(settings.InputFile);
    // Records are taken out of file order: indices 12, 4, 5, 3, 0 and 2 are holes 13, 5, 6, 4, 1
    // and 3.
    const std::vector<BamRecord> reads = {all[12], all[4], all[5], all[3], all[0], all[2]};
    struct Case
    {
        WindowReadSortStrategy strategy;
        std::vector<int32_t> holes;
    };
    // Stable by overlap, BY_OVERLAP keeps 5 before 4 as in the input, while
    // BY_OVERLAP_THEN_POSITION puts 4 first because it starts at 120. Hole 13 has no overlap and
    // goes last.
    const std::vector<Case> cases = {
        {BY_OVERLAP_THEN_POSITION, {3, 1, 4, 5, 6, 13}},
        {BY_OVERLAP, {1, 3, 5, 4, 6, 13}},
        {SPANNING_ONLY, {1, 3}},
        {INPUT_ORDER, {13, 5, 6, 4, 1, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.holes, Holes(SortWindowReads(reads, kWindow, c.strategy)))
            << "strategy " << c.strategy;
        std::vector<BamRecord> inPlace = reads;
        SortWindowReads(inPlace, kWindow, c.strategy);
        EXPECT_EQ(c.holes, Holes(inPlace)) << "strategy " << c.strategy;
    }
    // The copying calls above left the input list as built.
    EXPECT_EQ((std::vector<int32_t>{13, 5, 6, 4, 1, 3}), Holes(reads));

    // Holes 4 and 5 are both partial, so SPANNING_ONLY keeps neither.
    EXPECT_TRUE(SortWindowReads(std::vector<BamRecord>{all[3], all[4]}, kWindow, SPANNING_ONLY)
                    .empty());
    std::vector<BamRecord> none;
    // An unknown strategy throws even for an empty list.
    EXPECT_THROW(SortWindowReads(none, kWindow, static_cast<WindowReadSortStrategy>(4)),
                 std::runtime_error);
}
