/*
 * Pins the default of every WindowConsensusSettings field and checks WindowConsensusContext, which
 * opens the reference FASTA named in the settings. The context tests write small indexed FASTA
 * files into a TempDir and build a context from settings that set only ReferenceFile. They then
 * look up reference IDs, lengths and window bases.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "WindowTestFiles.h"
#include "window/WindowConsensusContext.h"
#include "window/WindowConsensusSettings.h"

using namespace Zorvik::Consensus;

TEST(WindowConsensusSettings, DefaultRecordHoldsEveryDefault)
{
    const WindowConsensusSettings settings;
    EXPECT_EQ("", settings.InputFile);
    EXPECT_EQ("", settings.ReferenceFile);
    EXPECT_EQ(40u, settings.MinConfidence);
    EXPECT_EQ(5u, settings.MinCoverage);
    EXPECT_EQ(100u, settings.MaxCoverage);
    EXPECT_DOUBLE_EQ(0.82, settings.MinAlignmentAccuracy);
    EXPECT_FLOAT_EQ(3.75f, settings.MinSnr);
    EXPECT_EQ(10, settings.MinMapQV);
    EXPECT_FLOAT_EQ(0.65f, settings.MinReadAccuracy);
    EXPECT_DOUBLE_EQ(-3.4, settings.MinZScore);
    EXPECT_DOUBLE_EQ(0.0, settings.MaskErrorRate);
    EXPECT_EQ(0u, settings.MaskRadius);
    EXPECT_FALSE(settings.AnnotateReadNames);
    EXPECT_FALSE(settings.ReportEffectiveCoverage);
    EXPECT_TRUE(settings.ComputeConsensusQVs);
    EXPECT_EQ(40u, settings.MaxIterations);
    EXPECT_EQ(11u, settings.MaxPoaCoverage);
    EXPECT_EQ(3u, settings.MinConsensusCoverage);
    EXPECT_EQ(20u, settings.MutationNeighborhood);
    EXPECT_EQ(10u, settings.MutationSeparation);
    EXPECT_FALSE(settings.Diploid);
    EXPECT_FLOAT_EQ(0.1f, settings.MinAlignedQueryRatio);
    EXPECT_EQ(0u, settings.SortStrategy);
    EXPECT_EQ(500u, settings.WindowWidth);
    EXPECT_TRUE(settings.Regions.empty());
}

TEST(WindowConsensusSettings, PolishingLoopNameIsTheSameRecord)
{
    // A ConsensusSettings binds to a WindowConsensusSettings reference and shows the same
    // defaults, so code using either name reads one record.
    const ConsensusSettings settings;
    const WindowConsensusSettings& same = settings;
    EXPECT_EQ(40u, same.MaxIterations);
}

namespace {

WindowConsensusSettings SettingsFor(const std::string& reference)
{
    // Every other field keeps the default pinned above.
    WindowConsensusSettings settings;
    settings.ReferenceFile = reference;
    return settings;
}

}  // namespace

TEST(WindowConsensusContext, MapsNamesToTheirFirstPositionAndFetchesBases)
{
    TempDir dir;
    // chrA appears twice. A repeated name maps to its first record, so chrA has ID 0 and length
    // 10, not 4.
    const std::string fasta = WindowTests::WriteIndexedFasta(
        dir, "ref.fasta", {{"chrA", "ACGTACGTAC"}, {"chrB", "GGGCCC"}, {"chrA", "TTTT"}});
    const WindowConsensusContext context{SettingsFor(fasta)};

    EXPECT_EQ(fasta, context.Settings.ReferenceFile);
    EXPECT_EQ(0u, context.ReferenceId("chrA"));
    EXPECT_EQ(1u, context.ReferenceId("chrB"));
    EXPECT_THROW(context.ReferenceId("chrC"), std::out_of_range);

    // Windows are 0-based and half-open: {2, 6} takes bases 2 through 5 of ACGTACGTAC, which are
    // GTAC.
    EXPECT_EQ("GTAC", context.WindowBases({"chrA", {2, 6}}));
    EXPECT_EQ("CCC", context.WindowBases({"chrB", {3, 10}}));  // past the end: fewer bases
    EXPECT_EQ(10, context.ReferenceLength("chrA"));
    EXPECT_EQ(6, context.ReferenceLength("chrB"));
}

TEST(WindowConsensusContext, RefusesWindowsBeyondTheIndexRange)
{
    TempDir dir;
    const std::string fasta = WindowTests::WriteIndexedFasta(dir, "ref.fasta", {{"chrA", "ACGT"}});
    const WindowConsensusContext context{SettingsFor(fasta)};
    // The start lies inside chrA, but an end of 2^32 + 2 is outside the range the index lookup
    // accepts, so the call throws instead of returning fewer bases.
    EXPECT_THROW(context.WindowBases({"chrA", {0, (uint64_t{1} << 32) + 2}}), std::out_of_range);
}

TEST(WindowConsensusContext, MissingReferenceFails)
{
    TempDir dir;
    // The reference is opened in the constructor, so a missing file fails there, before any
    // lookup.
    EXPECT_THROW(WindowConsensusContext{SettingsFor(dir.File("missing.fasta"))},
                 std::runtime_error);
}
