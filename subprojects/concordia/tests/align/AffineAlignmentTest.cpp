/*
 * Tests AffineAlign and AffineAlignIupac against tables of expected gapped strings and scores, and
 * checks the two parameter presets. ColumnScore recomputes each alignment's score from its gapped
 * columns using a pair-scoring function chosen by the test, so each table score is checked against
 * the alignment actually returned. ExpectAlignments also requires ReferenceStart and ReferenceEnd
 * to be zero. One case checks that a gap may switch from one string to the other without a second
 * opening.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "align/AffineAlignment.h"

using namespace Zorvik::Consensus;

namespace {

// The affine score of an alignment from its columns: a gap column right
// after another gap column (in either string) extends it.
float ColumnScore(const Zorvik::Align::PairwiseAlignment& alignment, const AffineAlignParams& p,
                  float (*pair)(char, char))
{
    // A run of gap columns costs GapOpen for its first column and GapExtend for each later one,
    // even where the run moves between strings. For example, "AAAA" against "--AA" scores -1 +
    // -0.5 = -1.5 under the defaults.
    const std::string target = alignment.Target();
    const std::string query = alignment.Query();
    float score = 0;
    bool inGap = false;
    for (size_t i = 0; i < target.size(); ++i) {
        const bool gap = target[i] == '-' || query[i] == '-';
        score += gap ? (inGap ? p.GapExtend : p.GapOpen) : pair(target[i], query[i]);
        inGap = gap;
    }
    return score;
}

struct Case
{
    std::string target;
    std::string query;
    std::string gappedTarget;
    std::string gappedQuery;
    float score;
};

using Aligner = std::unique_ptr<Zorvik::Align::PairwiseAlignment> (*)(const std::string&,
                                                                      const std::string&,
                                                                      AffineAlignParams);

void ExpectAlignments(const std::vector<Case>& cases, Aligner align, const AffineAlignParams& params,
                      float (*pair)(char, char))
{
    for (const Case& c : cases) {
        // Each failure is labelled with the case's target and query.
        SCOPED_TRACE(c.target + " / " + c.query);
        const auto alignment = align(c.target, c.query, params);
        ASSERT_TRUE(alignment);
        EXPECT_EQ(c.gappedTarget, alignment->Target());
        EXPECT_EQ(c.gappedQuery, alignment->Query());
        EXPECT_EQ(c.score, ColumnScore(*alignment, params, pair));
        EXPECT_EQ(0u, alignment->ReferenceStart());
        EXPECT_EQ(0u, alignment->ReferenceEnd());
    }
}

}  // namespace

TEST(Consensus_AffineAlign, presets)
{
    const AffineAlignParams d = DefaultAffineAlignParams();
    EXPECT_EQ(0.0f, d.Match);
    EXPECT_EQ(-1.0f, d.Mismatch);
    EXPECT_EQ(-1.0f, d.GapOpen);
    EXPECT_EQ(-0.5f, d.GapExtend);
    EXPECT_EQ(0.0f, d.PartialMatch);
    EXPECT_EQ(-0.25f, IupacAffineAlignParams().PartialMatch);
    EXPECT_EQ(-0.5f, IupacAffineAlignParams().GapExtend);
}

TEST(Consensus_AffineAlign, table_of_alignments_and_scores)
{
    // "TTTT" against "---A" is one gap run of -1 - 0.5 - 0.5 plus a T/A mismatch of -1, which
    // totals -3.
    const std::vector<Case> cases{
        {"", "", "", "", 0},
        {"ACG", "", "ACG", "---", -2},
        {"", "ACG", "---", "ACG", -2},
        {"A", "C", "A", "C", -1},
        {"ACGT", "AGT", "ACGT", "A-GT", -1},
        {"AAAA", "AA", "AAAA", "--AA", -1.5},           // the gap goes first
        {"TTTT", "A", "TTTT", "---A", -3},
        {"ACGTTTACGT", "ACGTACGT", "ACGTTTACGT", "ACG--TACGT", -1.5},  // one gap, not two
        {"ACGTACGT", "ACGGTACGT", "AC-GTACGT", "ACGGTACGT", -1},
        {"GATTACA", "GCATGCT", "GATTACA", "GCATGCT", -4},
        {"ARG", "AAG", "ARG", "AAG", -1},                // codes are plain mismatches here
    };
    const auto plain = [](char t, char q) { return t == q ? 0.0f : -1.0f; };
    ExpectAlignments(cases, AffineAlign, DefaultAffineAlignParams(), plain);
}

TEST(Consensus_AffineAlign, a_gap_turns_to_the_other_string_without_a_new_opening)
{
    const AffineAlignParams params(0, -5, -1, -0.5, 0);
    const auto alignment = AffineAlign("AC", "GT", params);
    EXPECT_EQ("--AC", alignment->Target());
    EXPECT_EQ("GT--", alignment->Query());
    // The transcript IIDD is two insertions followed by two deletions: one gap run that switches
    // strings, which ColumnScore also scores as a single opening.
    EXPECT_EQ("IIDD", alignment->Transcript());
}

TEST(Consensus_AffineAlignIupac, two_base_codes_score_a_partial_match)
{
    const std::vector<Case> cases{
        {"", "", "", "", 0},
        {"ARG", "AAG", "ARG", "AAG", -0.25},
        {"AAG", "ARG", "AAG", "ARG", -0.25},   // the code may stand in the query
        {"ANG", "AAG", "ANG", "AAG", -1},      // N is no two-base code
        {"ArG", "AAG", "ArG", "AAG", -1},      // lower-case codes are not read
        {"ARG", "AYG", "ARG", "AYG", -1},      // two different codes
        {"ACMKT", "AACGT", "ACMKT", "AACGT", -1.5},
        {"ACGT", "AGT", "ACGT", "A-GT", -1},
    };
    // Identical characters score 0. A pair scores -0.25 when one side is an upper-case two-base
    // code K, M, R, S, W or Y and the other is a base it covers. Anything else scores -1. So ACMKT
    // against AACGT is C/A -1, M/C -0.25 and K/G -0.25, for -1.5.
    const auto iupac = [](char t, char q) {
        if (t == q) return 0.0f;
        const std::string codes = "KMRSWY";
        const std::string bases[] = {"GT", "AC", "AG", "CG", "AT", "CT"};
        for (size_t k = 0; k < codes.size(); ++k) {
            if ((t == codes[k] && bases[k].find(q) != std::string::npos) ||
                (q == codes[k] && bases[k].find(t) != std::string::npos))
                return -0.25f;
        }
        return -1.0f;
    };
    ExpectAlignments(cases, AffineAlignIupac, IupacAffineAlignParams(), iupac);
}
