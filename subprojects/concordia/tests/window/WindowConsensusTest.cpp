// The window consensus end to end: reads simulated by a compiled model from
// a reference with planted variants, written as an indexed BAM file, give
// back the true bases and exactly the planted variants.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "SimulatedReads.h"
#include "WindowTestFiles.h"
#include "window/WindowConsensus.h"
#include "window/WindowConsensusContext.h"

using namespace Zorvik::Consensus;

namespace {

const std::string kName = "chr1";

// Same length and seed always give the same bases; the fixture's planted positions rely on this.
std::string RandomBases(const size_t length, const unsigned seed)
{
    std::minstd_rand0 engine{seed};
    std::string bases(length, 'A');
    for (char& base : bases) base = "ACGT"[engine() % 4];
    return bases;
}

// A base that differs from the given ones.
char OtherBase(const std::string& avoid)
{
    // Tries A, C, G, T in that order and returns the first one absent from avoid. It returns 'N'
    // only when avoid holds all four.
    for (const char base : std::string{"ACGT"}) {
        if (avoid.find(base) == std::string::npos) return base;
    }
    return 'N';
}

// The first position from `from` whose base differs from both neighbours,
// so that a change there has one place in any alignment.
uint64_t LoneBase(const std::string& reference, uint64_t from)
{
    // Both neighbours are read, so from must be at least 1 and a lone base must occur before the
    // last position.
    while (reference[from - 1] == reference[from] || reference[from] == reference[from + 1]) {
        ++from;
    }
    return from;
}

// A planted difference: the reference bases [start, end) replaced by the
// allele.
struct Planted
{
    // start equals end for an insertion, and the allele is empty for a deletion.
    uint64_t start;
    uint64_t end;
    std::string allele;
};

// The reference bases of [from, to) with the planted differences inside.
std::string Apply(const std::string& reference, const std::vector<Planted>& planted,
                  const uint64_t from, const uint64_t to)
{
    // planted must be sorted by start and must not overlap. Each difference copies the reference
    // up to its start, appends the allele and resumes at its end. Example: on ACGTACGT over [0,
    // 8), {1,2,G} and {4,4,T} give AG, then GTT, then ACGT, which is AGGTTACGT. Differences
    // starting outside [from, to) are skipped.
    std::string bases;
    uint64_t position = from;
    for (const auto& p : planted) {
        if (p.start < from || p.start >= to) continue;
        bases += reference.substr(position, p.start - position) + p.allele;
        position = p.end;
    }
    return bases + reference.substr(position, to - position);
}

CalledVariant Expected(const std::string& reference, const Planted& planted)
{
    // Only the name, span, reference bases and first allele are filled in; the tests check the
    // other fields separately.
    CalledVariant variant;
    variant.ReferenceName = kName;
    variant.Start = planted.start;
    variant.End = planted.end;
    variant.ReferenceBases = reference.substr(planted.start, planted.end - planted.start);
    variant.Allele1 = planted.allele;
    return variant;
}

class WindowConsensusTest : public ::testing::Test
{
protected:
    // Every read is simulated from a whole haplotype, so every read covers every window, and
    // coverage is expected to be exactly kReads.
    static constexpr int kReads = 20;

    void SetUp() override
    {
        // Seed 11 fixes the reference, and with it the bases that OtherBase and LoneBase choose
        // below.
        reference = RandomBases(400, 11);
        const uint64_t substitution = 120;
        const uint64_t insertion = 160;
        const uint64_t deletion = LoneBase(reference, 240);
        // The substitution's allele avoids the bases at 119 to 121, and the insertion's avoids
        // those at 159 and 160. Each new base therefore differs from its neighbours and can sit in
        // only one place in an alignment.
        planted = {
            {substitution, substitution + 1, std::string(1, OtherBase(reference.substr(119, 3)))},
            {insertion, insertion, std::string(1, OtherBase(reference.substr(159, 2)))},
            {deletion, deletion + 1, ""},
        };
        // The returned path is opened again by the context built in each Run.
        settings.ReferenceFile =
            WindowTests::WriteIndexedFasta(dir, "ref.fasta", {{kName, reference}});
    }

    void WriteReads(const std::vector<std::string>& haplotypes, const unsigned seed)
    {
        // The BAM header holds the one reference with its full length.
        settings.InputFile = WindowTests::WriteIndexedBam(
            dir, "reads.bam", {{kName, static_cast<int>(reference.size())}},
            WindowTests::SimulateAlignedReads(kName, reference, haplotypes, kReads, seed));
    }

    WindowConsensusResult Run(const ReferenceWindow& window) const
    {
        // A new context per call, so settings a test changes after SetUp are used.
        const WindowConsensusContext context{settings};
        return WindowConsensus(context, window, reference, settings);
    }

    TempDir dir;
    std::string reference;
    std::vector<Planted> planted;
    WindowConsensusSettings settings;
};

TEST_F(WindowConsensusTest, HaploidWindowsGiveTheTruthAndThePlantedVariants)
{
    // A single haplotype carrying all three differences, so the reads alternate strands.
    WriteReads({Apply(reference, planted, 0, reference.size())}, 7);
    settings.ReportEffectiveCoverage = true;
    settings.AnnotateReadNames = true;

    std::vector<ConsensusChunk> chunks;
    std::vector<CalledVariant> variants;
    // Two adjacent windows; their variants are collected in window order.
    for (const ReferenceWindow& window : {ReferenceWindow{kName, {100, 200}},
                                          ReferenceWindow{kName, {200, 300}}}) {
        const WindowConsensusResult result = Run(window);
        EXPECT_EQ(window, result.Consensus.Window);
        EXPECT_EQ(Apply(reference, planted, window.Start(), window.End()),
                  result.Consensus.Sequence);
        EXPECT_EQ(result.Consensus.Sequence.size(), result.Consensus.Qualities.size());
        chunks.push_back(result.Consensus);
        variants.insert(variants.end(), result.Variants.begin(), result.Variants.end());
    }
    // Joining the two chunks gives the haplotype over [100, 300).
    EXPECT_EQ(Apply(reference, planted, 100, 300), JoinConsensusChunks(chunks).Sequence);

    ASSERT_EQ(planted.size(), variants.size());
    for (size_t i = 0; i < planted.size(); ++i) {
        const CalledVariant expected = Expected(reference, planted[i]);
        EXPECT_EQ(expected, variants[i]) << i;
        EXPECT_EQ(expected.ReferenceBases, variants[i].ReferenceBases) << i;
        EXPECT_FALSE(variants[i].Allele2) << i;
        // No planted difference sits at its window's first base, so the base before it is a real
        // reference base and the same in reference and consensus.
        EXPECT_EQ(reference[planted[i].start - 1], variants[i].ReferenceBefore) << i;
        EXPECT_EQ(reference[planted[i].start - 1], variants[i].ConsensusBefore) << i;
        // Every read covers the whole reference.
        EXPECT_EQ(uint64_t{kReads}, variants[i].Coverage) << i;
        ASSERT_TRUE(variants[i].Confidence) << i;
        EXPECT_GE(*variants[i].Confidence, settings.MinConfidence) << i;
        EXPECT_LE(*variants[i].Confidence, 93u) << i;
        // The annotation exists because ReportEffectiveCoverage is on, and it is stored as a
        // decimal string.
        const int effective = std::stoi(variants[i].Annotations.at("effectiveSiteoverage"));
        EXPECT_GE(effective, 15) << i;
        EXPECT_LE(effective, kReads) << i;
        // The names of all the window's reads.
        const std::string& rows = variants[i].Annotations.at("rows");
        // With AnnotateReadNames on, rows lists the names of all kReads reads separated by commas:
        // kReads - 1 commas, with the first name at the very start.
        EXPECT_EQ(0u, rows.find("mv1/")) << rows;
        EXPECT_EQ(kReads - 1, std::count(rows.begin(), rows.end(), ',')) << rows;
    }
    EXPECT_EQ("substitution", VariantType(variants[0]));
    EXPECT_EQ("insertion", VariantType(variants[1]));
    EXPECT_EQ("deletion", VariantType(variants[2]));
}

TEST_F(WindowConsensusTest, DiploidWindowCallsTheHeterozygousSiteWithTwoAlleles)
{
    const uint64_t site = 280;
    // The alternative avoids the site's base and both neighbours, so it is a lone substitution.
    const std::string alternative(1, OtherBase(reference.substr(site - 1, 3)));
    std::vector<Planted> withAlternative = planted;
    withAlternative.push_back({site, site + 1, alternative});
    // The two haplotypes are taken by turns: 10 reads each, with each haplotype's reads split
    // evenly between the strands.
    WriteReads({Apply(reference, planted, 0, reference.size()),
                Apply(reference, withAlternative, 0, reference.size())},
               3);
    settings.Diploid = true;

    const ReferenceWindow window{kName, {200, 300}};

    const WindowConsensusResult result = Run(window);
    // The chunk holds the haploid bases: the reference's base at the
    // heterozygous site.
    EXPECT_EQ(Apply(reference, planted, 200, 300), result.Consensus.Sequence);

    ASSERT_EQ(2u, result.Variants.size());
    // The planted deletion is the only planted difference in [200, 300); it is called homozygous
    // and comes before the site at 280.
    EXPECT_EQ(Expected(reference, planted[2]), result.Variants[0]);
    EXPECT_FALSE(IsHeterozygous(result.Variants[0]));

    const CalledVariant& heterozygous = result.Variants[1];
    const std::string bases = reference.substr(site, 1) + alternative;
    EXPECT_EQ(site, heterozygous.Start);
    EXPECT_EQ(site + 1, heterozygous.End);
    EXPECT_EQ(reference.substr(site, 1), heterozygous.ReferenceBases);
    // The alleles in the order A, C, G, T.
    EXPECT_EQ(std::string(1, *std::min_element(bases.begin(), bases.end())),
              heterozygous.Allele1);
    EXPECT_EQ(std::string(1, *std::max_element(bases.begin(), bases.end())),
              heterozygous.Allele2);
    EXPECT_EQ(0.5, heterozygous.Allele1Fraction);
    EXPECT_EQ(0.5, heterozygous.Allele2Fraction);
    EXPECT_TRUE(IsHeterozygous(heterozygous));
    EXPECT_EQ("substitution", VariantType(heterozygous));
    EXPECT_EQ(uint64_t{kReads}, heterozygous.Coverage);
    ASSERT_TRUE(heterozygous.Confidence);
    EXPECT_GE(*heterozygous.Confidence, settings.MinConfidence);
}

}  // namespace

TEST_F(WindowConsensusTest, WindowThatDoesNotPolishReportsNoVariant)
{
    WriteReads({Apply(reference, planted, 0, reference.size())}, 7);
    // With no polishing iterations the window cannot be polished. It falls back to the lowercase
    // reference with zero qualities, and confidence 0 is below the default MinConfidence of 40, so
    // every variant is dropped.
    settings.MaxIterations = 0;
    const ReferenceWindow window{kName, {100, 200}};
    const WindowConsensusResult result = Run(window);
    EXPECT_EQ(NoCallConsensus(LOWERCASE_REFERENCE, window, reference.substr(100, 100)).Sequence,
              result.Consensus.Sequence);
    EXPECT_EQ(std::vector<uint8_t>(100, 0), result.Consensus.Qualities);
    EXPECT_TRUE(result.Variants.empty());

    // The no-call differs from the reference everywhere, but with
    // confidence 0.
    settings.MinConfidence = 0;
    const WindowConsensusResult unfiltered = Run(window);
    ASSERT_FALSE(unfiltered.Variants.empty());
    EXPECT_EQ(uint64_t{0}, unfiltered.Variants[0].Confidence);
}

TEST_F(WindowConsensusTest, WindowStartingPastTheReferenceIsRefused)
{
    WriteReads({reference}, 7);
    // The reference has 400 bases, so a window starting at 401 lies past its end.
    EXPECT_THROW(Run(ReferenceWindow{kName, {401, 500}}), std::out_of_range);
}

namespace {

// Perfect reads of a reference of ACGT repeats, with the fixture's bases.
class WindowConsensusSpanningTest : public ::testing::Test
{
protected:
    // The reads are taken by value so pulse widths can be appended: 100 per read, matching the 100
    // query bases of every CIGAR used below.
    WindowConsensusResult Run(std::vector<WindowTests::MappedRead> reads)
    {
        // Since 100 is a multiple of 4, the window [100, 200) reads the same as Repeats(100).
        const std::string reference = Repeats(400);
        // Widths 2 and 3 by turns: what the model emits readily for every base.
        for (auto& read : reads) {
            for (uint16_t i = 0; i < 100; ++i) read.pulseWidth.push_back(2 + i % 2);
        }
        settings.ReferenceFile =
            WindowTests::WriteIndexedFasta(dir, "ref.fasta", {{kName, reference}});
        settings.InputFile = WindowTests::WriteIndexedBam(dir, "reads.bam", {{kName, 400}}, reads);
        const WindowConsensusContext context{settings};
        return WindowConsensus(context, kWindow, reference, settings);
    }

    static std::string Repeats(const size_t length)
    {
        std::string bases;
        while (bases.size() < length) bases += "ACGT";
        return bases;
    }

    const ReferenceWindow kWindow{kName, {100, 200}};
    TempDir dir;
    WindowConsensusSettings settings;
};

}  // namespace

TEST_F(WindowConsensusSpanningTest, ReadsFromTheWindowStartToItsEndSpanIt)
{
    // Three reads span exactly [100, 200), which meets the default MinConsensusCoverage of 3.
    const WindowConsensusResult polished =
        Run({{1, kName, 100, "100="}, {2, kName, 100, "100="}, {3, kName, 100, "100="}});
    EXPECT_EQ(Repeats(100), polished.Consensus.Sequence);
    EXPECT_TRUE(polished.Variants.empty());
}

TEST_F(WindowConsensusSpanningTest, TooFewSpanningReadsGiveTheLowerCaseReference)
{
    // The third read ends one base before the window end.
    const WindowConsensusResult result =
        Run({{1, kName, 100, "100="}, {2, kName, 100, "100="}, {3, kName, 100, "99=1S"}});
    EXPECT_EQ(kWindow, result.Consensus.Window);
    EXPECT_EQ(NoCallConsensus(LOWERCASE_REFERENCE, kWindow, Repeats(100)).Sequence,
              result.Consensus.Sequence);
    EXPECT_EQ(std::vector<uint8_t>(100, 0), result.Consensus.Qualities);
    EXPECT_TRUE(result.Variants.empty());
}

TEST(WindowReadCoverage, CountsReadsOfTheWindowsReferenceInsideTheWindow)
{
    TempDir dir;
    const std::vector<WindowTests::MappedRead> reads = {
        {1, "chr1", 100, "10="},  // exactly the window
        {2, "chr0", 100, "10="},  // another reference
        {3, "chr1", 105, "20="},  // reaches past the window end
        {4, "chr1", 95, "8="},    // starts before the window
        {5, "chr1", 90, "10="},   // ends at the window start
        {6, "chr1", 80, "5="},    // ends before the window
    };
    const auto records = WindowTests::ReadRecords(
        WindowTests::WriteIndexedBam(dir, "reads.bam", {{"chr0", 400}, {"chr1", 400}}, reads));
    const ReferenceWindow window{"chr1", {100, 110}};
    // Read 1 counts at every position, read 4 at 100 to 102, and read 3 from 105 on. Read 5 ends
    // exactly at 100, and read 6 and the chr0 read add nothing.
    EXPECT_EQ((std::vector<uint8_t>{2, 2, 2, 1, 1, 2, 2, 2, 2, 2}),
              WindowReadCoverage(window, records));
    EXPECT_EQ(std::vector<uint8_t>(10, 0), WindowReadCoverage(window, {}));

    // Deeper than a byte counts: held at 255.
    const std::vector<Zorvik::BAM::BamRecord> deep(300, records[0]);
    EXPECT_EQ(std::vector<uint8_t>(10, 255), WindowReadCoverage(window, deep));

    // An unmapped read has no reference to be counted on.
    Zorvik::BAM::BamRecord unmapped = records[0];
    // With the mapped flag cleared, the record's reference-name lookup throws, and the whole call
    // fails rather than skipping that read.
    unmapped.Impl().SetMapped(false);
    try {
        WindowReadCoverage(window, {records[0], unmapped});
        // Reached only if no exception is thrown.
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("unmapped record has no associated reference name", e.what());
    }
}

TEST(WindowReadCoverage, VariantsAreAnnotatedWithTheReadNames)
{
    TempDir dir;
    const auto records = WindowTests::ReadRecords(WindowTests::WriteIndexedBam(
        dir, "reads.bam", {{"chr1", 400}},
        {{1, "chr1", 100, "10="}, {2, "chr1", 100, "10="}, {3, "chr1", 100, "10="}}));
    std::vector<CalledVariant> variants(2);
    // An existing rows annotation is left as it was. variants[0], which has none, receives every
    // record's name joined by ", ".
    AddAnnotation(variants[1], "rows", "earlier");
    AnnotateWithReadNames(variants, records);
    EXPECT_EQ("mv1/1/0_10, mv1/2/0_10, mv1/3/0_10", variants[0].Annotations.at("rows"));
    EXPECT_EQ("earlier", variants[1].Annotations.at("rows"));
}
