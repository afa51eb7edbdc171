#ifndef CONCORDIA_WINDOW_VARIANTCALLING_H
#define CONCORDIA_WINDOW_VARIANTCALLING_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "align/PairwiseAlignment.h"
#include "window/CalledVariant.h"
#include "window/ConsensusChunk.h"
#include "window/ReferenceWindow.h"
#include "window/WindowConsensusSettings.h"

namespace Zorvik {
namespace Consensus {

/// The alleles a run of consensus letters stands for: one, or two with half
/// of the reads each.
struct AllelePair
{
    std::string Allele1;
    std::optional<std::string> Allele2;
    std::optional<double> Allele1Fraction;
    std::optional<double> Allele2Fraction;
};

/// A window's consensus and its differences against the reference.
struct WindowConsensusResult
{
    ConsensusChunk Consensus;
    std::vector<CalledVariant> Variants;
};

/// Aligns the chunk's sequence to the window's reference bases with affine
/// gaps (IUPAC-aware in diploid mode, where the result's sequence is the
/// resolved haploid one) and calls the variants. Coverage and qualities are
/// per window position and per consensus base; the effective coverage may
/// be null.
WindowConsensusResult CompareConsensusToReference(const ReferenceWindow& window,
                                                  const std::string& windowBases,
                                                  const ConsensusChunk& chunk,
                                                  const std::vector<uint8_t>& coverage,
                                                  const std::vector<uint8_t>* effectiveCoverage,
                                                  const WindowConsensusSettings& settings);

/// One variant per run of mismatches, insertions or deletions of the
/// alignment (target: reference bases, query: consensus), in reference
/// order. A column holding 'N' on either side is never a variant. Coverage
/// and confidence are read at the variant's start; qualities and effective
/// coverage may be null.
std::vector<CalledVariant> CallWindowVariants(const Align::PairwiseAlignment& alignment,
                                              const ReferenceWindow& window,
                                              const std::vector<uint8_t>* qualities,
                                              const std::vector<uint8_t>& coverage,
                                              const std::vector<uint8_t>* effectiveCoverage);

/// The query of the alignment without gaps, each ambiguity code replaced by
/// the reference base of its column when it stands for it, else by its
/// first base; 'N' stays. std::runtime_error "failed IUPAC resolving" if a
/// two-base code is left.
std::string ResolveIupacConsensus(const Align::PairwiseAlignment& alignment);

/// The first bases of the letters' codes as the first allele, the last bases
/// as the second, which is set (with fractions 0.5) only when it differs.
AllelePair SplitAlleles(const std::string& letters);

/// The bases (in the order A, C, G, T) an IUPAC letter of either case stands
/// for; std::runtime_error "Invalid ASCII value ..." for any other character.
std::string IupacBases(char letter);

/// The maximal runs of equal letters as [start, end) index pairs, in order.
std::vector<std::pair<size_t, size_t>> TranscriptRuns(const std::string& transcript);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_VARIANTCALLING_H
