/*
 * Classifies, orders and filters called variants. Both filters go through PassesFilters, which
 * treats an absent coverage or confidence as 0. The in-place overloads erase failing entries from
 * the caller's vector, the copying overloads leave the input untouched and return the survivors,
 * and the settings overloads only forward MinCoverage and MinConfidence. Ordering and equality
 * look at reference name, start, end and Allele1 only.
 */
#include "window/CalledVariant.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace Zorvik {
namespace Consensus {
namespace {

bool PassesFilters(const CalledVariant& variant, const uint64_t minCoverage,
                   const uint64_t minConfidence)
{
    // Both minimums must be met. With Coverage 5, Confidence absent and minimums 3 and 0 the
    // variant passes; raise minConfidence to 1 and it fails.
    return variant.Coverage.value_or(0) >= minCoverage &&
           variant.Confidence.value_or(0) >= minConfidence;
}

}  // namespace

void AddAnnotation(CalledVariant& variant, const std::string& key, const std::string& value)
{
    variant.Annotations.emplace(key, value);
}

bool IsHeterozygous(const CalledVariant& variant)
{
    return variant.Allele2 && *variant.Allele2 != variant.Allele1;
}

// An absent second allele also counts as homozygous.
bool IsHomozygous(const CalledVariant& variant) { return !IsHeterozygous(variant); }

std::string VariantType(const CalledVariant& variant)
{
    // The checks run in this order, so an empty reference gives "insertion" even when an allele is
    // empty too.
    if (variant.ReferenceBases.empty()) return "insertion";
    if ((variant.Allele2 && variant.Allele2->empty()) || variant.Allele1.empty()) {
        return "deletion";
    }
    const size_t length = variant.ReferenceBases.size();
    // Reference "AC" with Allele1 "GT" and no Allele2 gives "substitution"; reference "A" with
    // Allele1 "AT" falls through to "variant".
    if (variant.Allele1.size() == length &&
        (!variant.Allele2 || variant.Allele2->size() == length)) {
        return "substitution";
    }
    return "variant";
}

bool operator<(const CalledVariant& lhs, const CalledVariant& rhs)
{
    // Two variants that differ only in Allele2 or annotations compare equal, so std::sort may
    // leave them in either order.
    return std::tie(lhs.ReferenceName, lhs.Start, lhs.End, lhs.Allele1) <
           std::tie(rhs.ReferenceName, rhs.Start, rhs.End, rhs.Allele1);
}

bool operator==(const CalledVariant& lhs, const CalledVariant& rhs)
{
    return std::tie(lhs.ReferenceName, lhs.Start, lhs.End, lhs.Allele1) ==
           std::tie(rhs.ReferenceName, rhs.Start, rhs.End, rhs.Allele1);
}

void FilterCalledVariants(std::vector<CalledVariant>& variants, const uint64_t minCoverage,
                          const uint64_t minConfidence)
{
    // Erase-remove keeps the surviving variants in their order.
    variants.erase(std::remove_if(variants.begin(), variants.end(),
                                  [&](const CalledVariant& variant) {
                                      return !PassesFilters(variant, minCoverage, minConfidence);
                                  }),
                   variants.end());
}

void FilterCalledVariants(std::vector<CalledVariant>& variants,
                          const WindowConsensusSettings& settings)
{
    FilterCalledVariants(variants, settings.MinCoverage, settings.MinConfidence);
}

std::vector<CalledVariant> FilterCalledVariants(const std::vector<CalledVariant>& variants,
                                                const uint64_t minCoverage,
                                                const uint64_t minConfidence)
{
    std::vector<CalledVariant> kept;
    std::copy_if(variants.begin(), variants.end(), std::back_inserter(kept),
                 [&](const CalledVariant& variant) {
                     return PassesFilters(variant, minCoverage, minConfidence);
                 });
    return kept;
}

std::vector<CalledVariant> FilterCalledVariants(const std::vector<CalledVariant>& variants,
                                                const WindowConsensusSettings& settings)
{
    return FilterCalledVariants(variants, settings.MinCoverage, settings.MinConfidence);
}

}  // namespace Consensus
}  // namespace Zorvik
