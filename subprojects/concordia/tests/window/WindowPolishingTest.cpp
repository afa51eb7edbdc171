/*
 * Tests the window polishing steps. Records are turned into polishing reads cut to their aligned
 * part, the reads nearest the median length seed the initial POA consensus, and reads are filtered
 * by alignment accuracy against it. PolishWindowConsensus joins these steps into a ConsensusChunk
 * or falls back to a lowercase no-call. WindowPolishingRecords writes two hand-built clipped reads
 * to a BAM and reads them back. WindowPolishingSimulated simulates twenty reads carrying one
 * substitution and clips them to the window before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ExpectError.h"
#include "Sequence.h"
#include "SimulatedReads.h"
#include "WindowTestFiles.h"
#include "record/Frames.h"
#include "window/WindowPolishing.h"

using namespace Zorvik::Consensus;
using Zorvik::BAM::BamRecord;
using Zorvik::Data::MappedRead;
using Zorvik::Data::StrandType;

namespace {

const ReferenceWindow kWindow{"chr1", {100, 200}};

// Frames 0, 1, 2, ... with 300 at index 7.
std::vector<uint16_t> CountingFrames(const size_t length)
{
    std::vector<uint16_t> frames;
    for (uint16_t i = 0; i < length; ++i) frames.push_back(i);
    // Index 7 is the forward read's first aligned base (5 clipped plus 2 inserted), so its aligned
    // frames begin with 300.
    frames[7] = 300;
    return frames;
}

// A forward read with clipped and inserted bases at both ends (7 before the
// first aligned base, 5 after the last) and a reverse one (3 inserted bases
// at its sequencing start, which is the alignment's end, and 2 clipped at
// its sequencing end).
std::vector<WindowTests::MappedRead> ClippedReads()
{
    // 5S2I10=3I2S covers 22 bases. Bases 7 to 16, ACGTACGTAC, are aligned to reference 110 to 119,
    // followed by 3 inserted and 2 clipped bases.
    WindowTests::MappedRead forward{1, "chr1", 110, "5S2I10=3I2S"};
    forward.bases = "TTTTTGGACGTACGTACCCCAA";
    forward.ipd = CountingFrames(forward.bases.size());
    forward.pulseWidth = std::vector<uint16_t>(forward.bases.size(), 2);
    WindowTests::MappedRead reverse{2, "chr1", 110, "2S10=3I"};
    // The bases are in sequencing order and no kinetics are set: GGG, the 3 inserted bases, come
    // first, and TT, the 2 clipped bases, come last.
    reverse.bases = "GGGAAAACCCCGGTT";
    reverse.reverse = true;
    return {forward, reverse};
}

class WindowPolishingRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        records = WindowTests::ReadRecords(
            WindowTests::WriteIndexedBam(dir, "reads.bam", {{"chr1", 400}}, ClippedReads()));
        // Failing here aborts each test before records[0] or records[1] is read.
        ASSERT_EQ(2u, records.size());
    }

    TempDir dir;
    std::vector<BamRecord> records;
};

}  // namespace

TEST_F(WindowPolishingRecords, PolishingReadsLeaveOutTheUnalignedEnds)
{
    const auto forward = internal::PolishingRead(records[0], kWindow);
    // The name ends in the kept query range, bases 7 to 17.
    EXPECT_EQ("mv1/1/7_17", forward.first.Name);
    EXPECT_EQ("ACGTACGTAC", forward.first.Seq);
    // second holds the bases on the reference strand; for a forward read they equal Seq.
    EXPECT_EQ("ACGTACGTAC", forward.second);
    // Frames from index 7 on; 300 is held at 255.
    EXPECT_EQ((std::vector<uint8_t>{255, 8, 9, 10, 11, 12, 13, 14, 15, 16}), forward.first.IPD);
    EXPECT_EQ(std::vector<uint8_t>(10, 2), forward.first.PW);
    EXPECT_EQ(StrandType::FORWARD, forward.first.Strand);
    // Template coordinates are relative to the window: reference 110 to 120 minus the window start
    // 100.
    EXPECT_EQ(10u, forward.first.TemplateStart);
    EXPECT_EQ(20u, forward.first.TemplateEnd);
    EXPECT_FALSE(forward.first.PinStart);
    EXPECT_FALSE(forward.first.PinEnd);
    EXPECT_EQ("T/Q7-D7/5.0", forward.first.Model);
    EXPECT_EQ(8.0, forward.first.SignalToNoise.A);

    // The reverse read starts at the alignment's end: its first 3 bases are
    // the inserted ones, its last 2 the clipped ones.
    const auto reverse = internal::PolishingRead(records[1], kWindow);
    EXPECT_EQ("mv1/2/3_13", reverse.first.Name);
    EXPECT_EQ("AAAACCCCGG", reverse.first.Seq);
    // The reverse complement of Seq, in reference orientation.
    EXPECT_EQ("CCGGGGTTTT", reverse.second);
    // No kinetics were written for this read, so both come back as zeros.
    EXPECT_EQ(std::vector<uint8_t>(10, 0), reverse.first.IPD);
    EXPECT_EQ(std::vector<uint8_t>(10, 0), reverse.first.PW);
    EXPECT_EQ(StrandType::REVERSE, reverse.first.Strand);
    EXPECT_EQ(10u, reverse.first.TemplateStart);
    EXPECT_EQ(20u, reverse.first.TemplateEnd);
}

TEST_F(WindowPolishingRecords, RecordConversionsOfTheLibrary)
{
    // Here the whole record is kept, clips and insertions included (query range 0 to 22), with
    // frames encoded by Frames::Encode. Only the template coordinates are made relative to the
    // window.
    const std::vector<MappedRead> mapped = MappedReadsForWindow(records, kWindow);
    ASSERT_EQ(2u, mapped.size());
    EXPECT_EQ("mv1/1/0_22", mapped[0].Name);
    EXPECT_EQ("TTTTTGGACGTACGTACCCCAA", mapped[0].Seq);
    EXPECT_EQ(Zorvik::BAM::Frames::Encode(CountingFrames(22)), mapped[0].IPD);
    EXPECT_EQ(std::vector<uint8_t>(22, 2), mapped[0].PW);
    EXPECT_EQ(10u, mapped[0].TemplateStart);
    EXPECT_EQ(20u, mapped[0].TemplateEnd);
    EXPECT_EQ("GGGAAAACCCCGGTT", mapped[1].Seq);
    EXPECT_EQ(std::vector<uint8_t>(15, 0), mapped[1].IPD);
    EXPECT_EQ(StrandType::REVERSE, mapped[1].Strand);

    // Reverse records are left out; the soft clips are cut, inserted bases stay.
    EXPECT_EQ(std::vector<std::string>{"GGACGTACGTACCCC"}, ForwardReadSequences(records));
}

TEST(WindowPolishing, RecordWithFewerThanFourRatiosIsRefused)
{
    TempDir dir;
    WindowTests::MappedRead read{1, "chr1", 110, "10="};
    // Only two ratios instead of one each for A, C, G and T.
    read.snr = {8, 8};
    const auto records = WindowTests::ReadRecords(
        WindowTests::WriteIndexedBam(dir, "reads.bam", {{"chr1", 400}}, {read}));
    ExpectError<std::invalid_argument>(
        [&] { internal::PolishingRead(records.at(0), kWindow); },
        "record mv1/1/0_10 has 2 signal-to-noise ratios, expected 4");
}

TEST(WindowPolishing, MedianLength)
{
    EXPECT_DOUBLE_EQ(5.0, MedianLength({5}));
    EXPECT_DOUBLE_EQ(3.0, MedianLength({9, 1, 3}));
    // For an even count the median is the mean of the middle two: 1, 2, 3, 4 gives (2 + 3) / 2 =
    // 2.5.
    EXPECT_DOUBLE_EQ(2.5, MedianLength({4, 1, 3, 2}));
    EXPECT_DOUBLE_EQ(12.0, MedianLength({10, 12, 30}));
    EXPECT_THROW(MedianLength({}), std::invalid_argument);
}

TEST(WindowPolishing, InitialConsensusTakesTheReadsNearestTheMedianLength)
{
    const std::string length10 = "ACGTACGTAC";
    const std::string length12 = "GGGGCCCCTTTT";
    const std::string length30(30, 'A');
    WindowConsensusSettings settings;
    // With room for one read, the POA output is that read itself.
    settings.MaxPoaCoverage = 1;
    // Median 12: taken in the order 12, 10, 30.
    EXPECT_EQ(length12, PoaWindowConsensus({length10, length12, length30}, settings)->Sequence);
    // 11 and 13 lie equally far from the median 12: input order decides.
    const std::string length11 = "CCCCCCCCCCC";
    const std::string length13 = "TTTTTTTTTTTTT";
    EXPECT_EQ(length11, PoaWindowConsensus({length11, length13}, settings)->Sequence);
    EXPECT_EQ(length13, PoaWindowConsensus({length13, length11}, settings)->Sequence);

    settings.MaxPoaCoverage = 11;
    // Three identical reads give back their own bases.
    EXPECT_EQ(length10, PoaWindowConsensus({length10, length10, length10}, settings)->Sequence);
    // An empty read is rejected with the POA's message, and an empty list throws as well.
    ExpectError<std::invalid_argument>([&] { PoaWindowConsensus({length10, ""}, settings); },
                                       "input sequences must have nonzero length.");
    EXPECT_THROW(PoaWindowConsensus({}, settings), std::invalid_argument);
}

TEST(WindowPolishing, AlignmentAccuracyAgainstTheInitialConsensus)
{
    const std::string consensus = "AAAACCCCGG";
    const auto read = [](const std::string& bases, const StrandType strand, const size_t start,
                         const size_t end) {
        // Zero kinetics and ratios of 8, over template [start, end) of the consensus.
        const std::vector<uint8_t> zeros(bases.size(), 0);
        return MappedRead{{"r", bases, zeros, zeros, {8, 8, 8, 8}, "T/Q7-D7/5.0"},
                          strand, start, end, false, false};
    };
    struct Case
    {
        std::string label;
        MappedRead read;
        double minAccuracy;
        bool passes;
    };
    // Each read is compared with consensus[start, end) on its strand, so the reverse read
    // CCGGGGTTTT matches AAAACCCCGG. One substitution in ten bases passes at 0.82 but not at 0.95.
    // An end past the consensus is cut to its length (8 to 15 gives GG), while a start past it
    // throws, as checked after the loop.
    const std::vector<Case> cases = {
        {"no limit", read("TTTT", StrandType::UNMAPPED, 0, 10), 0.0, true},
        {"unmapped", read("AAAACCCCGG", StrandType::UNMAPPED, 0, 10), 0.82, false},
        {"exact", read("AAAACCCCGG", StrandType::FORWARD, 0, 10), 0.82, true},
        {"one error in ten", read("AAAACGCCGG", StrandType::FORWARD, 0, 10), 0.82, true},
        {"one error in ten, stricter", read("AAAACGCCGG", StrandType::FORWARD, 0, 10), 0.95,
         false},
        {"part of the consensus", read("CCCC", StrandType::FORWARD, 4, 8), 1.0, true},
        {"reverse strand", read("CCGGGGTTTT", StrandType::REVERSE, 0, 10), 1.0, true},
        {"reverse bases on the forward strand", read("CCGGGGTTTT", StrandType::FORWARD, 0, 10),
         0.82, false},
        {"empty stretch", read("AC", StrandType::FORWARD, 4, 4), 0.82, false},
        {"end cut to the consensus", read("GG", StrandType::FORWARD, 8, 15), 1.0, true},
    };
    for (const auto& c : cases) {
        WindowConsensusSettings settings;
        settings.MinAlignmentAccuracy = c.minAccuracy;
        EXPECT_EQ(c.passes, PassesAlignmentAccuracy(c.read, consensus, settings)) << c.label;
    }
    EXPECT_THROW(PassesAlignmentAccuracy(read("AC", StrandType::FORWARD, 11, 12), consensus,
                                         WindowConsensusSettings{}),
                 std::out_of_range);
}

namespace {

// Twenty reads simulated from a reference with one substitution at 150,
// clipped to the window [100, 200).
class WindowPolishingSimulated : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::minstd_rand0 engine{5};
        reference.resize(300);
        // 300 random bases from seed 5; the truth is changed at 150 to A, or to C where the base
        // was A, so it always differs.
        for (char& base : reference) base = "ACGT"[engine() % 4];
        truth = reference;
        truth[150] = truth[150] == 'A' ? 'C' : 'A';
        bam = WindowTests::WriteIndexedBam(
            dir, "reads.bam", {{"chr1", 300}},
            WindowTests::SimulateAlignedReads("chr1", reference, {truth}, 20, 9));
        reads = WindowTests::ReadRecords(bam);
        for (auto& read : reads) {
            // Clipping to reference [100, 200) keeps the reads inside the window, which the last
            // test shows is required.
            read.Clip(Zorvik::BAM::ClipType::CLIP_TO_REFERENCE, 100, 200);
        }
    }

    ConsensusChunk Polish(const std::vector<BamRecord>& windowReads, const bool polish = true,
                          std::vector<BamRecord>* accepted = nullptr) const
    {
        // accepted, when given, receives the records the integrator took; polish false stops after
        // the initial consensus.
        return PolishWindowConsensus(kWindow, reference.substr(100, 100), windowReads, settings,
                                     accepted, polish);
    }

    std::string LowercaseReference() const
    {
        // The lowercase reference is the result expected for a window that cannot be polished.
        return NoCallConsensus(LOWERCASE_REFERENCE, kWindow, reference.substr(100, 100))
            .Sequence;
    }

    TempDir dir;
    std::string bam;
    std::string reference;
    std::string truth;
    std::vector<BamRecord> reads;
    WindowConsensusSettings settings;
};

}  // namespace

TEST_F(WindowPolishingSimulated, PolishedWindowIsTheTruthWithQualities)
{
    std::vector<BamRecord> accepted;
    const ConsensusChunk chunk = Polish(reads, true, &accepted);
    EXPECT_EQ(kWindow, chunk.Window);
    EXPECT_EQ(truth.substr(100, 100), chunk.Sequence);
    ASSERT_EQ(100u, chunk.Qualities.size());
    // The reads' starts are free, so the reads hardly tell whether the
    // window's first base is there at all; the others are sure.
    EXPECT_GE(*std::min_element(chunk.Qualities.begin() + 1, chunk.Qualities.end()), 20);
    // The reads the integrator took, in their order.
    EXPECT_GE(accepted.size(), settings.MinConsensusCoverage);
    ASSERT_LE(accepted.size(), reads.size());
    for (size_t i = 1; i < accepted.size(); ++i) {
        EXPECT_LT(accepted[i - 1].HoleNumber(), accepted[i].HoleNumber());
    }

    // With QV computation off the sequence is still polished, but every quality stays 0.
    settings.ComputeConsensusQVs = false;
    const ConsensusChunk withoutQualities = Polish(reads);
    EXPECT_EQ(truth.substr(100, 100), withoutQualities.Sequence);
    EXPECT_EQ(std::vector<uint8_t>(100, 0), withoutQualities.Qualities);
}

TEST_F(WindowPolishingSimulated, WithoutPolishingTheInitialConsensusStands)
{
    std::vector<std::string> inputs;
    // The reference-strand bases of each read: the inputs the unpolished chunk is expected to come
    // from.
    for (const auto& read : reads) inputs.push_back(internal::PolishingRead(read, kWindow).second);
    const std::string initial = PoaWindowConsensus(std::move(inputs), settings)->Sequence;

    const ConsensusChunk chunk = Polish(reads, false);
    EXPECT_EQ(initial, chunk.Sequence);
    EXPECT_EQ(std::vector<uint8_t>(initial.size(), 0), chunk.Qualities);
}

TEST_F(WindowPolishingSimulated, EveryReadGoesToTheIntegratorWithoutAnAccuracyLimit)
{
    // At 0.99 some simulated reads are rejected; at 0.0 all twenty are taken.
    settings.MinAlignmentAccuracy = 0.99;
    std::vector<BamRecord> accepted;
    Polish(reads, true, &accepted);
    const size_t strict = accepted.size();
    EXPECT_LT(strict, reads.size());

    settings.MinAlignmentAccuracy = 0.0;
    accepted.clear();
    Polish(reads, true, &accepted);
    EXPECT_EQ(reads.size(), accepted.size());
}

TEST_F(WindowPolishingSimulated, WindowsThatCannotBePolishedAreNoCalls)
{
    struct Case
    {
        std::string label;
        size_t readCount;
        uint64_t minConsensusCoverage;
        uint64_t maxIterations;
    };
    // Each case ends in the lowercase no-call: 20 reads against a minimum of 21, 2 against 3, no
    // reads even with a minimum of 0, and no iterations at all.
    const std::vector<Case> cases = {
        {"fewer accepted reads than the minimum", 20, 21, 40},
        {"two reads, all accepted", 2, 3, 40},
        {"no read at all", 0, 0, 40},
        {"no convergence", 20, 3, 0},
    };
    for (const auto& c : cases) {
        settings.MinConsensusCoverage = c.minConsensusCoverage;
        settings.MaxIterations = c.maxIterations;
        // The first readCount clipped records.
        const std::vector<BamRecord> some(reads.begin(), reads.begin() + c.readCount);
        const ConsensusChunk chunk = Polish(some);
        EXPECT_EQ(kWindow, chunk.Window) << c.label;
        EXPECT_EQ(LowercaseReference(), chunk.Sequence) << c.label;
        EXPECT_EQ(std::vector<uint8_t>(100, 0), chunk.Qualities) << c.label;
    }
}

TEST_F(WindowPolishingSimulated, ReadsReachingOutsideTheWindowAreRefused)
{
    // Not clipped: the reads cover the whole reference.
    EXPECT_THROW(Polish(WindowTests::ReadRecords(bam)), std::out_of_range);
}
