/*
 * Tests the called-variant helpers: adding annotations, classifying type and zygosity, ordering
 * and equality, and the coverage and confidence filters. The Variant helper builds a chr1 record
 * at position 10 from a reference and one or two alleles. Each test builds its records locally and
 * checks the free functions' results against tabulated expectations.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "window/CalledVariant.h"

using namespace Zorvik::Consensus;

namespace {

CalledVariant Variant(const std::string& reference, const std::string& allele1,
                      const std::optional<std::string>& allele2 = std::nullopt)
{
    CalledVariant variant;
    variant.ReferenceName = "chr1";
    variant.Start = 10;
    // End is Start plus the reference length, so "AC" gives [10, 12) and an empty reference gives
    // [10, 10).
    variant.End = 10 + reference.size();
    variant.ReferenceBases = reference;
    variant.Allele1 = allele1;
    variant.Allele2 = allele2;
    return variant;
}

}  // namespace

TEST(CalledVariant, AddAnnotationKeepsAnExistingValue)
{
    CalledVariant variant;
    AddAnnotation(variant, "rows", "r1,r2");
    // The second value for "rows" is ignored and the first one stays.
    AddAnnotation(variant, "rows", "r3");
    AddAnnotation(variant, "effectiveSiteoverage", "7");
    EXPECT_EQ("r1,r2", variant.Annotations.at("rows"));
    EXPECT_EQ("7", variant.Annotations.at("effectiveSiteoverage"));
}

TEST(CalledVariant, TypeAndZygosity)
{
    struct Case
    {
        std::string reference;
        std::string allele1;
        std::optional<std::string> allele2;
        std::string type;
        bool heterozygous;
    };
    // A lone Allele1, or an Allele2 equal to it, counts as homozygous, and a different Allele2
    // makes the call heterozygous. In the table, same-length alleles give substitution, an empty
    // reference gives insertion, an empty allele against a non-empty reference gives deletion, and
    // mixed lengths give variant.
    const std::vector<Case> cases = {
        {"A", "G", std::nullopt, "substitution", false},
        {"A", "G", std::string{"T"}, "substitution", true},
        {"A", "G", std::string{"G"}, "substitution", false},
        {"A", "G", std::string{"GT"}, "variant", true},
        {"", "GT", std::nullopt, "insertion", false},
        {"", "", std::string{"A"}, "insertion", true},
        {"AC", "", std::nullopt, "deletion", false},
        {"AC", "AC", std::string{""}, "deletion", true},
        {"AC", "A", std::nullopt, "variant", false},
    };
    for (const auto& c : cases) {
        const CalledVariant variant = Variant(c.reference, c.allele1, c.allele2);
        // The trace names each case and prints (none) when there is no second allele.
        SCOPED_TRACE(c.reference + " -> " + c.allele1 + " / " + c.allele2.value_or("(none)"));
        EXPECT_EQ(c.type, VariantType(variant));
        EXPECT_EQ(c.heterozygous, IsHeterozygous(variant));
        // Every case expects IsHomozygous to be the exact opposite of IsHeterozygous.
        EXPECT_EQ(!c.heterozygous, IsHomozygous(variant));
    }
}

TEST(CalledVariant, OrderAndEqualityIgnoreAllelesTwoAndAnnotations)
{
    CalledVariant a = Variant("A", "G", std::string{"T"});
    CalledVariant b = Variant("A", "G");
    AddAnnotation(b, "rows", "r1");
    b.Coverage = 9;
    // a and b differ only in Allele2, annotations and coverage, yet they compare equal and neither
    // sorts before the other.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);

    // Name, start, end, then Allele1.
    std::vector<CalledVariant> sorted(5, a);
    // Names compare as strings, so chr10 sorts before chr2; within chr1 at 10, End 10 precedes End
    // 11, and Allele1 "C" precedes "G".
    sorted[0].ReferenceName = "chr1";
    sorted[0].Start = 10, sorted[0].End = 10;
    sorted[1].ReferenceName = "chr1";
    sorted[1].Start = 10, sorted[1].End = 11, sorted[1].Allele1 = "C";
    sorted[2].ReferenceName = "chr1";
    sorted[2].Start = 10, sorted[2].End = 11, sorted[2].Allele1 = "G";
    sorted[3].ReferenceName = "chr10";
    // Entries 3 and 4 keep End 11 and Allele1 from a, so only name and start set their place.
    sorted[3].Start = 0;
    sorted[4].ReferenceName = "chr2";
    sorted[4].Start = 0;
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_TRUE(sorted[i] < sorted[i + 1]) << i;
        EXPECT_FALSE(sorted[i + 1] < sorted[i]) << i;
        EXPECT_FALSE(sorted[i] == sorted[i + 1]) << i;
    }
}

TEST(CalledVariant, FiltersKeepVariantsAtTheLimits)
{
    const auto withCounts = [](std::optional<uint64_t> coverage,
                               std::optional<uint64_t> confidence) {
        CalledVariant variant;
        variant.Coverage = coverage;
        variant.Confidence = confidence;
        return variant;
    };
    // Against the limits 5 and 40: (5, 40) sits exactly at both limits and stays; (4, 99) and (99,
    // 39) each miss one limit; (99, 99) passes; and the record with no coverage is dropped.
    const std::vector<CalledVariant> variants = {
        withCounts(5, 40), withCounts(4, 99), withCounts(99, 39), withCounts(99, 99),
        withCounts(std::nullopt, 99)};
    const auto coverages = [](const std::vector<CalledVariant>& list) {
        std::vector<uint64_t> values;
        for (const auto& v : list) values.push_back(v.Coverage.value_or(0));
        return values;
    };
    const std::vector<uint64_t> expected = {5, 99};

    WindowConsensusSettings settings;  // MinCoverage 5, MinConfidence 40
    EXPECT_EQ(expected, coverages(FilterCalledVariants(variants, settings)));
    EXPECT_EQ(expected, coverages(FilterCalledVariants(variants, 5, 40)));
    // The copying overloads leave the input list with all five entries.
    EXPECT_EQ(5u, variants.size());

    std::vector<CalledVariant> inPlace = variants;
    FilterCalledVariants(inPlace, settings);
    EXPECT_EQ(expected, coverages(inPlace));
    inPlace = variants;
    // With both limits at zero every entry stays, including the one with no coverage.
    FilterCalledVariants(inPlace, 0, 0);
    EXPECT_EQ(5u, inPlace.size());
}
