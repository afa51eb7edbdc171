/*
 * Checks the variant-calling functions of window/VariantCalling.h against small hand-made inputs.
 * Compare wraps a consensus in a chunk over the fixed window chr1:[100, 200) and runs
 * CompareConsensusToReference. The chunk gives quality i to consensus position i and coverage 9 to
 * every reference base. ExpectVariants then checks each CalledVariant field by field against a
 * Called row. Since a variant's confidence is the quality of a consensus position, the expected
 * confidences in the tables show which consensus position each call was read from. The later tests
 * call the lower-level pieces directly: IUPAC resolution, allele splitting, transcript runs, and
 * calls from a bare pairwise alignment.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ExpectError.h"
#include "align/PairwiseAlignment.h"
#include "window/VariantCalling.h"

using namespace Zorvik::Consensus;

namespace {

// Variant coordinates are the window start plus the reference offset, so a difference at offset k
// is reported at 100 + k.
const ReferenceWindow kWindow{"chr1", {100, 200}};

// Quality i at consensus position i, coverage 9 everywhere.
WindowConsensusResult Compare(const std::string& reference, const std::string& consensus,
                              const bool diploid = false,
                              const std::vector<uint8_t>* effectiveCoverage = nullptr)
{
    std::vector<uint8_t> qualities;
    for (size_t i = 0; i < consensus.size(); ++i) qualities.push_back(static_cast<uint8_t>(i));
    WindowConsensusSettings settings;
    settings.Diploid = diploid;
    // The coverage vector has one entry of 9 per reference base, which is why ExpectVariants
    // expects Coverage 9. effectiveCoverage is passed through unchanged and is null by default.
    return CompareConsensusToReference(kWindow, reference, {kWindow, consensus, qualities},
                                       std::vector<uint8_t>(reference.size(), 9),
                                       effectiveCoverage, settings);
}

// Start, end, reference bases and first allele of each variant.
struct Called
{
    uint64_t start;
    uint64_t end;
    std::string reference;
    std::string allele;
    // The base before the variant in the reference and in the consensus; both are 'N' for a
    // variant at the window's first column.
    char referenceBefore;
    char consensusBefore;
    uint64_t confidence;
};

void ExpectVariants(const std::vector<Called>& expected, const std::vector<CalledVariant>& called,
                    const std::string& label)
{
    // ASSERT ends the helper on a count mismatch, so the loop never indexes past the end of
    // called.
    ASSERT_EQ(expected.size(), called.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        const CalledVariant& variant = called[i];
        EXPECT_EQ("chr1", variant.ReferenceName) << label;
        EXPECT_EQ(expected[i].start, variant.Start) << label;
        EXPECT_EQ(expected[i].end, variant.End) << label;
        EXPECT_EQ(expected[i].reference, variant.ReferenceBases) << label;
        EXPECT_EQ(expected[i].allele, variant.Allele1) << label;
        EXPECT_FALSE(variant.Allele2) << label;
        EXPECT_EQ(expected[i].referenceBefore, variant.ReferenceBefore) << label;
        EXPECT_EQ(expected[i].consensusBefore, variant.ConsensusBefore) << label;
        EXPECT_EQ(uint64_t{9}, variant.Coverage) << label;
        EXPECT_EQ(expected[i].confidence, variant.Confidence) << label;
    }
}

}  // namespace

TEST(VariantCalling, HaploidDifferencesAgainstTheReference)
{
    // No T in the reference, so inserted T's have one place.
    const std::string noT = "ACGACGACGACGACGACGAC";
    struct Case
    {
        std::string label;
        std::string reference;
        std::string consensus;
        std::vector<Called> variants;
    };
    // Insertions have start equal to end and deletions an empty allele. In "N splits a run of
    // mismatches", the N column at offset 2 is skipped. That makes offsets 1 and 3 two separate
    // variants, and the N becomes the second variant's ConsensusBefore.
    const std::vector<Case> cases = {
        {"same bases", "ACGT", "ACGT", {}},
        {"substitution", "ACGT", "AGGT", {{101, 102, "C", "G", 'A', 'A', 1}}},
        {"deletion", "ACGT", "AT", {{101, 103, "CG", "", 'A', 'A', 1}}},
        {"insertion after the 11th base", noT, noT.substr(0, 11) + "TT" + noT.substr(11),
         {{111, 111, "", "TT", 'C', 'C', 11}}},
        {"first column", "ACGT", "GCGT", {{100, 101, "A", "G", 'N', 'N', 0}}},
        // Confidence comes from the consensus position: k further on after
        // k inserted bases, k nearer after k deleted ones.
        {"after an insertion", noT,
         noT.substr(0, 5) + "TT" + noT.substr(5, 10) + "T" + noT.substr(16),
         {{105, 105, "", "TT", 'C', 'C', 5}, {115, 116, "A", "T", 'G', 'G', 17}}},
        {"after a deletion", noT, noT.substr(0, 5) + noT.substr(7, 8) + "T" + noT.substr(16),
         {{105, 107, "GA", "", 'C', 'C', 5}, {115, 116, "A", "T", 'G', 'G', 13}}},
        {"N in the consensus", "ACGTACGT", "ACNTACGT", {}},
        {"N in the reference", "ACNTACGT", "ACGTACGT", {}},
        {"N splits a run of mismatches", "ACGTACGT", "AGNAACGT",
         {{101, 102, "C", "G", 'A', 'A', 1}, {103, 104, "T", "A", 'G', 'N', 3}}},
    };
    // In haploid mode the returned consensus is the input unchanged, over the same window.
    for (const auto& c : cases) {
        const WindowConsensusResult result = Compare(c.reference, c.consensus);
        EXPECT_EQ(c.consensus, result.Consensus.Sequence) << c.label;
        EXPECT_EQ(kWindow, result.Consensus.Window) << c.label;
        ExpectVariants(c.variants, result.Variants, c.label);
    }
}

TEST(VariantCalling, DiploidCodeSplitsIntoTwoAllelesAndResolvesToTheReference)
{
    // R at offset 2 holds A and G. The chunk resolves to the reference's A, while the variant
    // carries both alleles at 0.5 each. Its confidence, 2, is the quality at consensus position 2.
    const WindowConsensusResult result = Compare("TCATC", "TCRTC", true);
    EXPECT_EQ("TCATC", result.Consensus.Sequence);
    ASSERT_EQ(1u, result.Variants.size());
    const CalledVariant& variant = result.Variants[0];
    EXPECT_EQ(102u, variant.Start);
    EXPECT_EQ(103u, variant.End);
    EXPECT_EQ("A", variant.ReferenceBases);
    EXPECT_EQ("A", variant.Allele1);
    EXPECT_EQ(std::optional<std::string>{"G"}, variant.Allele2);
    EXPECT_EQ(std::optional<double>{0.5}, variant.Allele1Fraction);
    EXPECT_EQ(std::optional<double>{0.5}, variant.Allele2Fraction);
    EXPECT_EQ(uint64_t{2}, variant.Confidence);

    // A code that does not hold the reference base resolves to its first base.
    EXPECT_EQ("TCCTC", Compare("TCATC", "TCYTC", true).Consensus.Sequence);
}

TEST(VariantCalling, CoverageAndEffectiveCoverageAtTheVariantStart)
{
    const std::vector<uint8_t> effective = {3, 7, 5};
    // The consensus differs at offset 1 (C to G) and offset 3 (T to A), and the effective list has
    // only 3 entries for the 4 bases.
    const auto variants = Compare("ACGT", "AGGA", false, &effective).Variants;
    ASSERT_EQ(2u, variants.size());
    // Offset 1 is read as is, offset 3 from the list's last entry.
    EXPECT_EQ("7", variants[0].Annotations.at("effectiveSiteoverage"));
    EXPECT_EQ("5", variants[1].Annotations.at("effectiveSiteoverage"));
    // With no effective-coverage list, no annotation is added at all.
    EXPECT_TRUE(Compare("ACGT", "AGGT").Variants[0].Annotations.empty());

    // Without qualities and coverage the values stay absent.
    const Zorvik::Align::PairwiseAlignment alignment{"ACGT", "AGGT", 0, 0};
    const auto bare = CallWindowVariants(alignment, kWindow, nullptr, {}, nullptr);
    ASSERT_EQ(1u, bare.size());
    EXPECT_FALSE(bare[0].Coverage);
    EXPECT_FALSE(bare[0].Confidence);
}

TEST(VariantCalling, ResolvingIupacCodes)
{
    struct Case
    {
        std::string target;
        std::string query;
        std::string resolved;
    };
    // The target is the reference and the query the consensus, aligned column by column with '-'
    // for a gap. For example, RRBN over AGAA gives A (R holds A), G (R holds G), C (B has no A, so
    // its first base), and N.
    const std::vector<Case> cases = {
        {"ACGT", "ACGT", "ACGT"},
        {"AC-T", "ACGT", "ACGT"},  // an inserted base has no reference base
        {"ACGT", "A-GT", "AGT"},   // gaps are dropped
        {"CGTA", "MSKW", "CGTA"},  // the reference base where the code holds it
        {"AGAA", "RRBN", "AGCN"},  // else the first base; N stays
        {"ACGT", "acgt", "acgt"},  // a no-call keeps its lower case
        {"ACGT", "ryGT", "ACGT"},  // lower-case codes resolve like upper-case
    };
    for (const auto& c : cases) {
        const Zorvik::Align::PairwiseAlignment alignment{c.target, c.query, 0, 0};
        EXPECT_EQ(c.resolved, ResolveIupacConsensus(alignment)) << c.query;
    }
}

TEST(VariantCalling, AllelesBasesAndRuns)
{
    // Bases are listed in A, C, G, T order, and lower-case codes are accepted.
    EXPECT_EQ("A", IupacBases('A'));
    EXPECT_EQ("AG", IupacBases('r'));
    EXPECT_EQ("CGT", IupacBases('B'));
    EXPECT_EQ("ACGT", IupacBases('N'));
    // An unknown code throws with the converter's own message.
    ExpectError<std::runtime_error>(
        [] { IupacBases('x'); },
        "Invalid ASCII value ('x', ordinal 120) for converting into NCBI4na format!");

    const AllelePair homozygous = SplitAlleles("ACG");
    EXPECT_EQ("ACG", homozygous.Allele1);
    EXPECT_FALSE(homozygous.Allele2);
    EXPECT_FALSE(homozygous.Allele1Fraction);
    // Each code contributes its first base to Allele1 and its second to Allele2, and a plain base
    // goes into both. So RAY gives AAC and GAT; without any code there is no Allele2 and no
    // fractions.
    const AllelePair heterozygous = SplitAlleles("RAY");
    EXPECT_EQ("AAC", heterozygous.Allele1);
    EXPECT_EQ(std::optional<std::string>{"GAT"}, heterozygous.Allele2);
    EXPECT_EQ(std::optional<double>{0.5}, heterozygous.Allele1Fraction);
    EXPECT_EQ(std::optional<double>{0.5}, heterozygous.Allele2Fraction);
    EXPECT_EQ("", SplitAlleles("").Allele1);

    using Runs = std::vector<std::pair<size_t, size_t>>;
    EXPECT_EQ(Runs{}, TranscriptRuns(""));
    EXPECT_EQ((Runs{{0, 1}}), TranscriptRuns("M"));
    // Runs are half-open index ranges of equal transcript letters, and the empty transcript gives
    // no runs.
    EXPECT_EQ((Runs{{0, 2}, {2, 4}, {4, 5}, {5, 6}}), TranscriptRuns("MMRRDM"));
}
