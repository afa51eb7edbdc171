/*
 * Checks ZqiFilter against a hand-built ZqiRawData. Fixture supplies four rows whose columns hit
 * sentinels, wraparound and NaN, and Accepted runs a filter over every row to list the ones it
 * keeps. The table test ties each filter kind to its row list. The later tests cover the derived
 * deletion and insertion counts behind identity, the hash used by modulo filters, the error texts
 * for unsupported compare or hash kinds, out_of_range for absent groups or rows, and the refusal
 * of a zero modulus at construction.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IndexTestUtils.h"
#include "index/ZqiFilterTypes.h"

using namespace Zorvik::BAM;
using IndexTests::Row;

namespace {

// Rows are tested in index order, so the result is ascending and can be compared directly with the
// expected lists; row numbers become int to match the vectors in Case.
std::vector<int> Accepted(const ZqiFilter& filter, const ZqiRawData& index)
{
    std::vector<int> rows;
    for (uint32_t r = 0; r < index.NumReads(); ++r) {
        if (filter.Accepts(index, r)) rows.push_back(static_cast<int>(r));
    }
    return rows;
}

// Only row 0 is tested. An unsupported kind shows up as a throw from Accepts, and a filter that
// simply returns true or false yields "(no error)".
std::string ErrorOf(const ZqiFilter& filter, const ZqiRawData& index)
{
    try {
        filter.Accepts(index, 0);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Four rows with distinct values in every column.
ZqiRawData Fixture()
{
    // Values follow the column order that MakeIndex takes: rgId, qStart, qEnd, holeNumber,
    // readQual, ctxt_flag, tId, tStart, tEnd, aStart, aEnd, nM, nMM, mapQV, bc_forward,
    // bc_reverse, bc_qual.
    std::vector<Row> rows(4);
    // row 0: a subread with barcodes, mapped forward
    rows[0] = {1, 0, 100, 10, 0.90f, 1, 0, 1000, 1097, 2, 100, 90, 5, 60, 5, 7, 40};
    // row 1: CCS-like, reverse barcode 5, unmapped
    rows[1] = {2, 0, 50, 11, 1.20f, 3, -1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
               0, 0, 255, 3, 5, 20};
    // row 2: no barcodes, query end below start, aligned end below start
    rows[2] = {3, 30, 20, 12, -0.5f, 16, 1, 10, 20, 50, 40, 1, 0, 10, -1, -1, -1};
    // row 3: zero-length query (identity NaN or -inf)
    rows[3] = {4, 5, 5, 13, std::numeric_limits<float>::quiet_NaN(), 32, 2, 0, 0, 0, 0, 0, 0,
               30, 5, 5, 127};
    return IndexTests::MakeIndex(rows);
}

// One table entry: a label printed on failure, the filter under test, and the rows it must accept,
// in ascending order.
struct Case
{
    const char* what;
    ZqiFilter filter;
    std::vector<int> rows;
};

}  // namespace

TEST(ZqiFilterTypesTest, every_member_selects_its_rows)
{
    using C = Compare;
    const ZqiRawData index = Fixture();
    // Worked examples. Aligned length is aEnd - aStart in uint32, so row 2 gives 40 - 50 = 2^32 -
    // 10, above 2^31, and row 0 gives 100 - 2 = 98. Row 2's bc_qual -1 compares as 255. Accuracy
    // clamps into [0, 1], so row 1's 1.2 equals 1.5 and row 2's -0.5 is 0. ZMW 13 mod 10 is 3, and
    // odd ZMWs 11 and 13 leave 1 mod 2.
    const std::vector<Case> cases = {
        {"aEnd >= 40 (unmapped holds all bits)", ZqiAlignedEndFilter{40u, C::GREATER_THAN_EQUAL}, {0, 1, 2}},
        {"aligned length wraps", ZqiAlignedLengthFilter{1u << 31, C::GREATER_THAN}, {2}},
        {"aligned length list", ZqiAlignedLengthFilter{std::vector<uint32_t>{98u, 0u}, C::EQUAL}, {0, 1, 3}},
        {"aStart < 10", ZqiAlignedStartFilter{10u, C::LESS_THAN}, {0, 3}},
        {"barcode either end 5", ZqiBarcodeFilter{5, C::EQUAL}, {0, 1, 3}},
        {"barcode not both 5", ZqiBarcodeFilter{5, C::NOT_EQUAL}, {0, 1, 2}},
        {"barcodes 5,7", ZqiBarcodesFilter{5, 7, C::EQUAL}, {0}},
        {"forward -1 means none", ZqiBarcodeForwardFilter{-1, C::EQUAL}, {2}},
        {"forward list not in", ZqiBarcodeForwardFilter{std::vector<int16_t>{5}, C::NOT_EQUAL}, {1, 2}},
        {"missing quality compares as 255", ZqiBarcodeQualityFilter{200, C::GREATER_THAN}, {2}},
        {"quality <= 40", ZqiBarcodeQualityFilter{40, C::LESS_THAN_EQUAL}, {0, 1}},
        {"reverse > 5", ZqiBarcodeReverseFilter{5, C::GREATER_THAN}, {0}},
        {"identity 0.9", ZqiIdentityFilter{0.9f, C::EQUAL}, {0}},
        {"identity NaN passes != only", ZqiIdentityFilter{0.5f, C::NOT_EQUAL}, {0, 1, 2, 3}},
        {"identity ordering fails on NaN", ZqiIdentityFilter{-1e30f, C::GREATER_THAN}, {0, 1, 2}},
        {"context has bit 1 or 2", ZqiLocalContextFilter{3, C::CONTAINS}, {0, 1}},
        {"context lacks bits 1,2", ZqiLocalContextFilter{3, C::NOT_CONTAINS}, {2, 3}},
        {"context 0 contains nothing", ZqiLocalContextFilter{0, C::CONTAINS}, {}},
        {"context 0 lacks all", ZqiLocalContextFilter{0, C::NOT_CONTAINS}, {0, 1, 2, 3}},
        {"context == 16", ZqiLocalContextFilter{16, C::EQUAL}, {2}},
        {"map quality >= 30", ZqiMapQualityFilter{30, C::GREATER_THAN_EQUAL}, {0, 1, 3}},
        {"qEnd < 50", ZqiQueryEndFilter{50, C::LESS_THAN}, {2, 3}},
        {"negative query length", ZqiQueryLengthFilter{0, C::LESS_THAN}, {2}},
        {"query length list", ZqiQueryLengthFilter{std::vector<int32_t>{100, 50}, C::EQUAL}, {0, 1}},
        {"qStart > 0", ZqiQueryStartFilter{0, C::GREATER_THAN}, {2, 3}},
        {"accuracy clamps column", ZqiReadAccuracyFilter{1.0f, C::EQUAL}, {1}},
        {"accuracy clamps value", ZqiReadAccuracyFilter{1.5f, C::EQUAL}, {1}},
        {"accuracy 1.2 not > 1", ZqiReadAccuracyFilter{1.0f, C::GREATER_THAN}, {}},
        {"negative accuracy is 0", ZqiReadAccuracyFilter{0.0f, C::LESS_THAN_EQUAL}, {2}},
        {"tEnd > 1000", ZqiReferenceEndFilter{1000u, C::GREATER_THAN}, {0, 1}},
        {"tId list", ZqiReferenceIdFilter{std::vector<int32_t>{0, 2}, C::EQUAL}, {0, 3}},
        {"unmapped tId", ZqiReferenceIdFilter{-1, C::EQUAL}, {1}},
        {"tStart <= 10", ZqiReferenceStartFilter{10u, C::LESS_THAN_EQUAL}, {2, 3}},
        {"zmw != 11", ZqiZmwFilter{11, C::NOT_EQUAL}, {0, 2, 3}},
        {"zmw empty list ==", ZqiZmwFilter{std::vector<int32_t>{}, C::EQUAL}, {}},
        {"zmw empty list !=", ZqiZmwFilter{std::vector<int32_t>{}, C::NOT_EQUAL}, {0, 1, 2, 3}},
        {"modulo uint32", ZqiZmwModuloFilter{10, 3, FilterHash::UINT32_CAST, C::EQUAL}, {3}},
        {"modulo >=", ZqiZmwModuloFilter{2, 1, FilterHash::UINT32_CAST, C::GREATER_THAN_EQUAL}, {1, 3}},
    };
    // Every case runs over the same four rows; the label names the failing case because EXPECT_EQ
    // carries on after a mismatch.
    for (const auto& c : cases) {
        EXPECT_EQ(c.rows, Accepted(c.filter, index)) << c.what;
    }
}

TEST(ZqiFilterTypesTest, identity_counts_mismatches_deletions_and_insertions)
{
    // nM 90, nMM 5, reference span 97, aligned span 98, query length 100:
    // 1 - (5 + 2 + 3) / 100.
    const ZqiRawData index = Fixture();
    // Deletions are the reference span less nM and nMM, 97 - 95 = 2; insertions are the aligned
    // span less the same, 98 - 95 = 3.
    EXPECT_EQ(std::make_pair(2u, 3u), index.MappedData().NumDeletedAndInsertedBasesAt(0));
    const ZqiFilter identity{ZqiIdentityFilter{0.9f, Compare::EQUAL}};
    EXPECT_TRUE(identity.Accepts(index, 0));
    // Row 2: nM + nMM beyond the spans wraps instead of going negative.
    EXPECT_EQ(9u, index.MappedData().NumDeletedBasesAt(2));
    // Row 2 gives 10 - 1 = 9 deletions, while the aligned span 40 - 50 less 1 is -11, held as
    // uint32.
    EXPECT_EQ(static_cast<uint32_t>(-11), index.MappedData().NumInsertedBasesAt(2));
}

TEST(ZqiFilterTypesTest, boost_hash_combine_matches_known_values)
{
    // Fixed outputs for three hole numbers; any change to this hash changes which rows a
    // BOOST_HASH_COMBINE modulo filter keeps.
    EXPECT_EQ(64549016u, internal::HashHoleNumber(0));
    EXPECT_EQ(4242966252u, internal::HashHoleNumber(1));
    EXPECT_EQ(539437380u, internal::HashHoleNumber(65536));

    std::vector<Row> rows(3);
    rows[0].holeNumber = 0;
    rows[1].holeNumber = 1;
    rows[2].holeNumber = 65536;
    const ZqiRawData index = IndexTests::MakeIndex(rows);
    // The three hashes leave 6, 2 and 0 mod 10, so only row 0 matches 6.
    const ZqiFilter filter{ZqiZmwModuloFilter{10, 6, FilterHash::BOOST_HASH_COMBINE, Compare::EQUAL}};
    EXPECT_EQ(std::vector<int>{0}, Accepted(filter, index));
}

TEST(ZqiFilterTypesTest, unsupported_kinds_fail_when_a_row_is_tested)
{
    const ZqiRawData index = Fixture();
    // Integers cast in so the filters meet kinds they treat as unsupported.
    const auto badHash = static_cast<FilterHash>(7);
    const auto badKind = static_cast<Compare::Type>(9);
    // Ordering and CONTAINS are refused on list filters. With both a bad hash and a bad compare
    // kind, the hash message wins, so the hash is checked first.
    const std::vector<std::pair<ZqiFilter, std::string>> cases = {
        {ZqiQueryStartFilter{0, Compare::CONTAINS}, "unsupported compare type requested"},
        {ZqiQueryStartFilter{std::vector<int32_t>{1}, Compare::LESS_THAN},
         "unsupported compare type on multivalue filter"},
        {ZqiLocalContextFilter{std::vector<uint8_t>{1}, Compare::CONTAINS},
         "unsupported compare type on multivalue filter"},
        {ZqiLocalContextFilter{1, badKind}, "unsupported compare type requested"},
        {ZqiZmwModuloFilter{10, 1, badHash, badKind}, "unsupported filter hash type"},
        {ZqiZmwModuloFilter{10, 1, FilterHash::UINT32_CAST, Compare::CONTAINS},
         "unsupported compare type requested"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, ErrorOf(c.first, index));
}

TEST(ZqiFilterTypesTest, missing_groups_and_rows_raise_out_of_range)
{
    ZqiRawData index = Fixture();
    // Empty groups remove the mapped and barcode columns but keep the basic ones.
    index.MappedData() = ZqiMappedData{};
    index.BarcodeData() = ZqiBarcodeData{};
    const ZqiFilter identity{ZqiIdentityFilter{0.5f, Compare::EQUAL}};
    const ZqiFilter forward{ZqiBarcodeForwardFilter{1, Compare::EQUAL}};
    const ZqiFilter zmw{ZqiZmwFilter{1, Compare::EQUAL}};
    EXPECT_THROW(identity.Accepts(index, 0), std::out_of_range);
    EXPECT_THROW(forward.Accepts(index, 0), std::out_of_range);
    // Row 4 is one past the fixture's four rows, so even a basic-column filter throws.
    EXPECT_THROW(zmw.Accepts(index, 4), std::out_of_range);

    // The missing group is named, not a bare bounds check.
    const auto reason = [&index](const ZqiFilter& filter) {
        try {
            filter.Accepts(index, 0);
        } catch (const std::out_of_range& e) {
            return std::string{e.what()};
        }
        return std::string{"accepted"};
    };
    EXPECT_EQ("a filter on the identity needs aligned records, but the index has no alignment "
              "columns (its BAM file holds unaligned records)",
              reason(identity));
    EXPECT_EQ("a filter on the forward barcode needs records with barcodes, but the index has no "
              "barcode columns",
              reason(forward));
    // Only the message prefix is checked here.
    EXPECT_EQ(0u, reason(ZqiFilter{ZqiReferenceStartFilter{1, Compare::EQUAL}})
                      .find("a filter on the reference start needs aligned records"));
}

// Unlike unsupported compare kinds, which fail in Accepts, a zero modulus throws from the
// constructor.
TEST(ZqiFilterTypesTest, modulo_zero_is_refused_when_built)
{
    EXPECT_THROW(ZqiZmwModuloFilter(0, 0, FilterHash::UINT32_CAST, Compare::EQUAL), std::runtime_error);
}
