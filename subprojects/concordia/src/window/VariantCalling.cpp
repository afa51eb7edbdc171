/*
 * Turns a window's consensus into variants against the reference bases.
 * CompareConsensusToReference aligns the consensus (query) to the reference bases (target).
 * CallWindowVariants then cuts the transcript into runs with TranscriptRuns, and RunVariant makes
 * one variant of each deletion, insertion or mismatch run while the reference and consensus
 * positions are tracked. In diploid mode, letters are read through IupacBases:
 * ResolveIupacConsensus picks one base per letter for the output sequence, and SplitAlleles turns
 * a run's letters into one or two alleles.
 */
#include "window/VariantCalling.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "BaseCodes.h"
#include "align/AffineAlignment.h"

namespace Zorvik {
namespace Consensus {
namespace {

constexpr char kGap = '-';

// Takes the text by value, so callers move a run's part in and take the gap-free part back.
std::string WithoutGaps(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), kGap), text.end());
    return text;
}

// The value of a per-position list at the index, or at its last entry for an
// index past the end; none for an absent or empty list.
std::optional<uint8_t> ValueAt(const std::vector<uint8_t>* values, const uint64_t index)
{
    if (values == nullptr || values->empty()) return std::nullopt;
    return (*values)[std::min<uint64_t>(index, values->size() - 1)];
}

// A variant of the run with the letter, or none for a run that matches.
std::optional<CalledVariant> RunVariant(const char letter, const uint64_t position,
                                        const std::string& targetPart, std::string& queryPart)
{
    // Start is the reference position of the run's first column; End lies past the last deleted or
    // replaced reference base, and equals Start for an insertion, which takes no reference bases.
    CalledVariant variant;
    variant.Start = position;
    switch (letter) {
        case 'D':
            variant.End = position + targetPart.size();
            variant.ReferenceBases = targetPart;
            return variant;
        case 'I':
        case 'R': {
            AllelePair alleles = SplitAlleles(queryPart);
            // The consensus goes on with the first allele's bases.
            queryPart = alleles.Allele1;
            variant.End = letter == 'I' ? position : position + queryPart.size();
            if (letter == 'R') variant.ReferenceBases = targetPart;
            variant.Allele1 = std::move(alleles.Allele1);
            variant.Allele2 = std::move(alleles.Allele2);
            variant.Allele1Fraction = alleles.Allele1Fraction;
            variant.Allele2Fraction = alleles.Allele2Fraction;
            return variant;
        }
        case 'M':
        case 'N':
            return std::nullopt;
        default:
            throw std::runtime_error{"invalid code"};
    }
}

}  // namespace

WindowConsensusResult CompareConsensusToReference(const ReferenceWindow& window,
                                                  const std::string& windowBases,
                                                  const ConsensusChunk& chunk,
                                                  const std::vector<uint8_t>& coverage,
                                                  const std::vector<uint8_t>* effectiveCoverage,
                                                  const WindowConsensusSettings& settings)
{
    // A diploid consensus holds two-base codes, which the IUPAC-aware
    // aligner pairs with either of their bases at a small cost.
    const std::unique_ptr<Align::PairwiseAlignment> alignment =
        settings.Diploid
            ? AffineAlignIupac(windowBases, chunk.Sequence, IupacAffineAlignParams())
            : AffineAlign(windowBases, chunk.Sequence, DefaultAffineAlignParams());

    // The resolved diploid sequence drops only the query's gaps, so it has as many bases as
    // chunk.Sequence and the chunk's qualities still line up one per base.
    WindowConsensusResult result;
    result.Consensus = {chunk.Window,
                        settings.Diploid ? ResolveIupacConsensus(*alignment) : chunk.Sequence,
                        chunk.Qualities};
    result.Variants =
        CallWindowVariants(*alignment, window, &chunk.Qualities, coverage, effectiveCoverage);
    return result;
}

std::vector<CalledVariant> CallWindowVariants(const Align::PairwiseAlignment& alignment,
                                              const ReferenceWindow& window,
                                              const std::vector<uint8_t>* qualities,
                                              const std::vector<uint8_t>& coverage,
                                              const std::vector<uint8_t>* effectiveCoverage)
{
    const std::string target = alignment.Target();
    const std::string query = alignment.Query();
    std::string transcript = alignment.Transcript();
    // An unknown base on either side says nothing about a difference.
    for (size_t i = 0; i < transcript.size(); ++i) {
        if (query.at(i) == 'N' || target.at(i) == 'N') transcript[i] = 'N';
    }

    std::vector<CalledVariant> variants;
    // referencePosition is absolute on the sequence and starts at the window start;
    // consensusPosition indexes the chunk's bases and qualities; the before letters stay 'N' until
    // a run with real bases has passed.
    uint64_t referencePosition = window.Start();
    size_t consensusPosition = 0;
    char referenceBefore = 'N';
    char consensusBefore = 'N';
    // With window start 100, target ACGTAC, query ACTT-- and transcript MMRMDD, the runs are MM,
    // R, M and DD. The R run gives [102, 103) with reference G and allele T, read at coverage
    // offset 2 and quality 2. The DD run gives a deletion of AC over [104, 106) whose quality
    // index 4 lies past the four qualities, so the last one is taken.
    for (const auto& run : TranscriptRuns(transcript)) {
        const size_t length = run.second - run.first;
        std::string targetPart = target.substr(run.first, length);
        std::string queryPart = query.substr(run.first, length);
        auto variant =
            RunVariant(transcript[run.first], referencePosition, targetPart, queryPart);
        if (variant) {
            variant->ReferenceName = window.Name;
            variant->ReferenceBefore = referenceBefore;
            variant->ConsensusBefore = consensusBefore;
            // Coverage is read at the variant's start; for an insertion, that is the reference
            // base just after the inserted bases.
            const uint64_t offset = referencePosition - window.Start();
            if (const auto value = ValueAt(&coverage, offset)) variant->Coverage = *value;
            if (const auto value = ValueAt(effectiveCoverage, offset)) {
                AddAnnotation(*variant, "effectiveSiteoverage", std::to_string(*value));
            }
            if (const auto value = ValueAt(qualities, consensusPosition)) {
                variant->Confidence = *value;
            }
            variants.push_back(std::move(*variant));
        }

        // Both positions move by the gap-free lengths: a deletion moves only the reference and an
        // insertion only the consensus. A part made only of gaps leaves the before letter at the
        // last real base.
        targetPart = WithoutGaps(std::move(targetPart));
        queryPart = WithoutGaps(std::move(queryPart));
        referencePosition += targetPart.size();
        consensusPosition += queryPart.size();
        if (!targetPart.empty()) referenceBefore = targetPart.back();
        if (!queryPart.empty()) consensusBefore = queryPart.back();
    }
    return variants;
}

std::string ResolveIupacConsensus(const Align::PairwiseAlignment& alignment)
{
    const std::string target = alignment.Target();
    const std::string query = alignment.Query();
    std::string resolved;
    resolved.reserve(query.size());
    for (size_t i = 0; i < query.size(); ++i) {
        const char letter = query[i];
        if (letter == kGap) continue;
        const std::string bases = IupacBases(letter);
        // A letter of one base (or N) is already resolved and keeps its case,
        // so the lower-case bases of a no-call stay marked as such.
        if (bases.size() == 1 || letter == 'N' || letter == 'n') {
            resolved.push_back(letter);
        } else {
            // For the letter R (A or G), a reference G in its column is kept; against C, or
            // against a gap in the reference, the first base A is taken.
            resolved.push_back(bases.find(target[i]) != std::string::npos ? target[i]
                                                                           : bases.front());
        }
    }
    if (resolved.find_first_of("KMRSWYkmrswy") != std::string::npos) {
        throw std::runtime_error{"failed IUPAC resolving"};
    }
    return resolved;
}

AllelePair SplitAlleles(const std::string& letters)
{
    std::string first;
    std::string second;
    // Each letter gives one base to each allele, so both alleles are as long as the letters. AR
    // gives AA and AG, which differ, so both are kept; AC gives AC twice, so only the first is
    // set.
    for (const char letter : letters) {
        const std::string bases = IupacBases(letter);
        first.push_back(bases.front());
        second.push_back(bases.back());
    }
    AllelePair alleles{std::move(first), std::nullopt, std::nullopt, std::nullopt};
    if (second != alleles.Allele1) {
        alleles.Allele2 = std::move(second);
        alleles.Allele1Fraction = 0.5;
        alleles.Allele2Fraction = 0.5;
    }
    return alleles;
}

std::string IupacBases(const char letter)
{
    // The NCBI4na code holds one bit per base, from bit 0 for A to bit 3 for T, so R gives AG and
    // a plain base gives itself.
    const uint8_t code = ASCIIToNCBI4na(letter);
    std::string bases;
    for (int bit = 0; bit < 4; ++bit) {
        if (code & (1u << bit)) bases.push_back("ACGT"[bit]);
    }
    return bases;
}

std::vector<std::pair<size_t, size_t>> TranscriptRuns(const std::string& transcript)
{
    std::vector<std::pair<size_t, size_t>> runs;
    size_t start = 0;
    // The loop runs one step past the end so that the last run closes there. An empty transcript
    // gives no runs, and MMRDD gives [0, 2), [2, 3) and [3, 5).
    for (size_t i = 1; i <= transcript.size(); ++i) {
        if (i == transcript.size() || transcript[i] != transcript[start]) {
            runs.emplace_back(start, i);
            start = i;
        }
    }
    return runs;
}

}  // namespace Consensus
}  // namespace Zorvik
