#ifndef CONCORDIA_WINDOW_CALLEDVARIANT_H
#define CONCORDIA_WINDOW_CALLEDVARIANT_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window/WindowConsensusSettings.h"

namespace Zorvik {
namespace Consensus {

/// One difference of a consensus against the reference.
struct CalledVariant
{
    std::string ReferenceName;
    /// 0-based reference position where the variant starts.
    uint64_t Start = 0;
    /// Reference position after the variant; equal to Start for an insertion.
    uint64_t End = 0;
    /// The reference bases replaced; empty for an insertion.
    std::string ReferenceBases;
    /// The consensus bases in their place; empty for a deletion.
    std::string Allele1;
    /// The reference and consensus bases before the variant, 'N' when none.
    char ReferenceBefore = 'N';
    char ConsensusBefore = 'N';
    /// Second allele and the fractions of a heterozygous site.
    std::optional<std::string> Allele2;
    std::optional<double> Allele1Fraction;
    std::optional<double> Allele2Fraction;
    /// Reads covering the variant's start.
    std::optional<uint64_t> Coverage;
    /// Consensus quality value at the variant's start.
    std::optional<uint64_t> Confidence;
    /// Further annotations by key ("rows", "effectiveSiteoverage", ...).
    std::map<std::string, std::string> Annotations;
};

/// Adds the entry unless the key is there already (the old value stays).
void AddAnnotation(CalledVariant& variant, const std::string& key, const std::string& value);

/// A second allele is set and differs from the first.
bool IsHeterozygous(const CalledVariant& variant);
bool IsHomozygous(const CalledVariant& variant);

/// "insertion", "deletion", "substitution" or "variant".
std::string VariantType(const CalledVariant& variant);

/// By reference name, start, end, then Allele1; the other fields take no part
/// in ordering or equality.
bool operator<(const CalledVariant& lhs, const CalledVariant& rhs);
bool operator==(const CalledVariant& lhs, const CalledVariant& rhs);

/// Keeps the variants whose coverage and confidence reach the minimums (an
/// absent value counts as 0), in their order.
void FilterCalledVariants(std::vector<CalledVariant>& variants, uint64_t minCoverage,
                          uint64_t minConfidence);
void FilterCalledVariants(std::vector<CalledVariant>& variants,
                          const WindowConsensusSettings& settings);
std::vector<CalledVariant> FilterCalledVariants(const std::vector<CalledVariant>& variants,
                                                uint64_t minCoverage, uint64_t minConfidence);
std::vector<CalledVariant> FilterCalledVariants(const std::vector<CalledVariant>& variants,
                                                const WindowConsensusSettings& settings);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_WINDOW_CALLEDVARIANT_H
