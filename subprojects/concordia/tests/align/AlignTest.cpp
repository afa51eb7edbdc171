/*
 * Tests the full aligner `Align` in global and semi-global mode, and the linear-space aligner
 * `AlignLinearSpace`. The checks come from three sources: a hand-worked table of gapped strings,
 * transcripts, scores and reference spans; an exhaustive search over every alignment of short
 * random sequences; and agreement between the two aligners on long random pairs. `ColumnScore`
 * re-scores a returned alignment from its transcript alone. Each check can therefore require both
 * that the reported score is optimal and that it is the score of the alignment actually returned.
 * Every random input comes from a fixed-seed `std::mt19937`, so each run sees the same sequences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "align/Align.h"

using namespace Zorvik::Align;

namespace {

const AlignParams defaults = AlignParams::Default();
// The table cases fix these values as match +2, mismatch -1, and -2 for each insertion or
// deletion. For example, "MIIMM" for CAT/CAAAT scores 3*2 + 2*(-2) = 2. AlignLinearSpace's own
// scores are compared against alignments made with these parameters.
const AlignParams linear{2, -1, -2, -2};  // the linear-space aligner's scores

// The score of an alignment from its columns alone.
int ColumnScore(const PairwiseAlignment& alignment, const AlignParams& p)
{
    int score = 0;
    for (const char letter : alignment.Transcript())
        score += letter == 'M' ? p.Match : letter == 'R' ? p.Mismatch : letter == 'I' ? p.Insert : p.Delete;
    return score;
}

// The best score over every alignment of query[i..] and target[j..], found by
// trying them all; in semi-global mode the target after the query ends free.
int BestByEnumeration(const std::string& t, const std::string& q, size_t j, size_t i,
                      const AlignParams& p, bool semiGlobal)
{
    // Once the query is used up, global mode must delete every remaining target letter. For
    // example, t = "ACG" with j = 1 costs 2 * Delete. In semi-global mode the tail is free.
    if (i == q.size())
        return semiGlobal ? 0 : static_cast<int>(t.size() - j) * p.Delete;
    // Inserting the next query letter is always possible, even after the target is exhausted.
    int best = BestByEnumeration(t, q, j, i + 1, p, semiGlobal) + p.Insert;
    // Deletion and match/mismatch both consume a target letter, so they are tried only while one
    // remains. The branching is exponential, which is why the callers keep sequences to five
    // letters.
    if (j < t.size()) {
        best = std::max(best, BestByEnumeration(t, q, j + 1, i, p, semiGlobal) + p.Delete);
        best = std::max(best, BestByEnumeration(t, q, j + 1, i + 1, p, semiGlobal) +
                                  (t[j] == q[i] ? p.Match : p.Mismatch));
    }
    return best;
}

int BestScore(const std::string& t, const std::string& q, const AlignParams& p, bool semiGlobal)
{
    // Global alignment must start at target position 0.
    if (!semiGlobal) return BestByEnumeration(t, q, 0, 0, p, false);
    int best = BestByEnumeration(t, q, 0, 0, p, true);  // leading target free too
    // Semi-global alignment also lets the leading target go free, so every start column is tried.
    // This includes t.size(), where the whole query is insertions. For ACGT/CG the start j = 1
    // gives "MM" with score 0.
    for (size_t j = 1; j <= t.size(); ++j)
        best = std::max(best, BestByEnumeration(t, q, j, 0, p, true));
    return best;
}

std::string RandomBases(std::mt19937& rng, size_t length, const char* alphabet = "ACGT")
{
    // The alphabet must be non-empty, because `pick` draws from 0..size-1.
    const size_t size = std::char_traits<char>::length(alphabet);
    std::uniform_int_distribution<size_t> pick(0, size - 1);
    std::string bases(length, 'A');
    for (char& base : bases)
        base = alphabet[pick(rng)];
    return bases;
}

// A copy of `bases` with about one edit (substitution, insertion or deletion)
// in `rate` positions, so that alignments hold long matching runs and gaps.
std::string Mutate(std::mt19937& rng, const std::string& bases, double rate)
{
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<int> kind(0, 2);
    std::string out;
    for (const char base : bases) {
        // Each base is kept unchanged with probability 1 - rate.
        if (chance(rng) >= rate) {
            out.push_back(base);
            continue;
        }
        switch (kind(rng)) {
            // Substitution with a random base, which may happen to equal the original.
            case 0: out += RandomBases(rng, 1); break;
            // `base + std::string` yields the original base followed by a random one, which is an
            // insertion after it.
            case 1: out += base + RandomBases(rng, 1); break;
            // The base is dropped, which is a deletion.
            default: break;
        }
    }
    return out;
}

}  // namespace

TEST(Align_Align, table_of_alignments_and_scores)
{
    // `referenceStart` and `referenceEnd` are target coordinates of the aligned span. In global
    // mode they run from 0 to the target length. In semi-global mode they mark the matched window,
    // e.g. 1..3 for CG in ACGT.
    struct Case
    {
        std::string target;
        std::string query;
        AlignParams params;
        AlignMode mode;
        std::string gappedTarget;
        std::string gappedQuery;
        std::string transcript;
        int score;
        size_t referenceStart;
        size_t referenceEnd;
    };
    const auto G = AlignMode::GLOBAL;
    const auto S = AlignMode::SEMIGLOBAL;
    // The lower-case query gives "RRRR" because characters compare case-sensitively. A semi-global
    // alignment of an empty query sits empty at the target's end (span 4..4).
    const std::vector<Case> cases{
        {"", "", defaults, G, "", "", "", 0, 0, 0},
        {"ACG", "", defaults, G, "ACG", "---", "DDD", -3, 0, 3},
        {"", "ACG", defaults, G, "---", "ACG", "III", -3, 0, 0},
        {"AAC", "AC", defaults, G, "AAC", "-AC", "DMM", -1, 0, 3},
        {"ACGT", "AGGT", defaults, G, "ACGT", "AGGT", "MRMM", -1, 0, 4},
        {"ACGT", "acgt", defaults, G, "ACGT", "acgt", "RRRR", -4, 0, 4},
        // Deletion and insertion tie: the insertion is taken first.
        {"A", "C", {0, -3, -1, -1}, G, "A-", "-C", "DI", -2, 0, 1},
        {"AAAA", "AA", linear, G, "AAAA", "--AA", "DDMM", 0, 0, 4},
        {"CAT", "CAAAT", linear, G, "C--AT", "CAAAT", "MIIMM", 2, 0, 3},
        {"GATTACA", "GCATGCT", linear, G, "GATTACA", "GCATGCT", "MRRMRMR", 2, 0, 7},
        {"ACGT", "CG", defaults, S, "CG", "CG", "MM", 0, 1, 3},
        {"ACGT", "", defaults, S, "", "", "", 0, 4, 4},
        {"", "AC", defaults, S, "--", "AC", "II", -2, 0, 0},
        // The score is that of the alignment returned, trailing target free.
        {"ACGTAA", "CG", defaults, S, "CG", "CG", "MM", 0, 1, 3},
        // Equal last-row scores: the later end column wins.
        {"CGCG", "CG", defaults, S, "CG", "CG", "MM", 0, 2, 4},
        {"CCCACGTCCC", "ACGT", linear, S, "ACGT", "ACGT", "MMMM", 8, 3, 7},
        {"TTGACCTT", "GATCC", defaults, S, "GA-CC", "GATCC", "MMIMM", -1, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " / " + c.query);
        // The score starts at a value no case expects, so a call that never writes it cannot pass.
        int score = 12345;
        const auto alignment = Align(c.target, c.query, &score, AlignConfig{c.params, c.mode});
        ASSERT_TRUE(alignment);
        EXPECT_EQ(c.gappedTarget, alignment->Target());
        EXPECT_EQ(c.gappedQuery, alignment->Query());
        EXPECT_EQ(c.transcript, alignment->Transcript());
        EXPECT_EQ(c.score, score);
        // The reported score must also be the score of the columns actually returned, not just
        // some optimal value.
        EXPECT_EQ(c.score, ColumnScore(*alignment, c.params));
        EXPECT_EQ(c.referenceStart, alignment->ReferenceStart());
        EXPECT_EQ(c.referenceEnd, alignment->ReferenceEnd());
        // The overload without a score pointer must choose the same alignment.
        EXPECT_EQ(c.transcript, Align(c.target, c.query, AlignConfig{c.params, c.mode})->Transcript());
    }
}

TEST(Align_Align, default_configuration_is_global_with_unit_costs)
{
    const AlignConfig config = AlignConfig::Default();
    EXPECT_EQ(AlignMode::GLOBAL, config.Mode);
    EXPECT_EQ(0, config.Params.Match);
    EXPECT_EQ(-1, config.Params.Mismatch);
    EXPECT_EQ(-1, config.Params.Insert);
    EXPECT_EQ(-1, config.Params.Delete);
    // With unit costs the deletion is placed first, at the left ("DMM"), unlike AlignLinearSpace's
    // "MDM" for the same pair.
    EXPECT_EQ("DMM", Align("AAC", "AC", config)->Transcript());
}

TEST(Align_Align, modes_other_than_global_and_semiglobal_are_refused)
{
    // Both LOCAL and an enum value outside the named ones must be refused with the same message.
    for (const AlignMode mode : {AlignMode::LOCAL, static_cast<AlignMode>(7)}) {
        try {
            Align("ACGT", "ACGT", AlignConfig{defaults, mode});
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ("Only GLOBAL and SEMIGLOBAL alignments supported at present", e.what());
        }
    }
}

TEST(Align_Align, scores_are_optimal_over_every_alignment_of_short_sequences)
{
    // The fixed seed keeps the 300 random pairs the same on every run.
    std::mt19937 rng(11);
    std::uniform_int_distribution<size_t> length(0, 5);
    const std::vector<AlignParams> params{defaults, linear, {1, -2, -1, -3}};
    for (int n = 0; n < 300; ++n) {
        // The target uses only A and C while the query may contain G, so some query letters can
        // never match.
        const std::string target = RandomBases(rng, length(rng), "AC");
        const std::string query = RandomBases(rng, length(rng), "ACG");
        for (const AlignParams& p : params) {
            for (const AlignMode mode : {AlignMode::GLOBAL, AlignMode::SEMIGLOBAL}) {
                SCOPED_TRACE(target + " / " + query);
                int score = 0;
                const auto alignment = Align(target, query, &score, AlignConfig{p, mode});
                // The brute-force optimum is the reference; semi-global mode frees both the
                // leading and trailing target.
                EXPECT_EQ(BestScore(target, query, p, mode == AlignMode::SEMIGLOBAL), score);
                EXPECT_EQ(score, ColumnScore(*alignment, p));
            }
        }
    }
}

TEST(Align_AlignLinearSpace, edge_cases)
{
    int score = 0;
    // Under the linear-space scores, MDM = 2 - 2 + 2 = 2. The deletion lands between the matches,
    // where Align puts it first.
    EXPECT_EQ("MDM", AlignLinearSpace("AAC", "AC", &score)->Transcript());
    EXPECT_EQ(2, score);
    EXPECT_EQ("DDD", AlignLinearSpace("ACG", "", &score)->Transcript());
    EXPECT_EQ(-6, score);
    EXPECT_EQ("III", AlignLinearSpace("", "ACG", &score)->Transcript());
    EXPECT_EQ(-6, score);
    EXPECT_EQ("", AlignLinearSpace("", "", &score)->Transcript());
    EXPECT_EQ(0, score);
    // Called without a score pointer. The reference span is reported as 0..0 even though the
    // target has five letters, whereas Align's global results report 0..target length.
    const auto alignment = AlignLinearSpace("CAAAT", "CAT");
    ASSERT_TRUE(alignment);
    EXPECT_EQ("CAAAT", alignment->Target());
    EXPECT_EQ(0u, alignment->ReferenceStart());
    EXPECT_EQ(0u, alignment->ReferenceEnd());
}

TEST(Align_AlignLinearSpace, agrees_with_the_full_alignment_on_score)
{
    const AlignConfig config{linear, AlignMode::GLOBAL};
    std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},       {"A", ""},          {"", "A"},           {"A", "A"},
        {"A", "C"},     {"AAC", "AC"},      {"CAAAT", "CAT"},    {"CAT", "CAAAT"},
        {"GATTACA", "GCATGCT"}, {"ACGTACGT", "TGCA"}, {"T", "ACGTACGTAC"}, {"ACGTACGTAC", "T"},
    };
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<size_t> length(0, 400);
    // Forty extra pairs of up to 400 bases each. Odd n pairs the target with a 10% mutated copy,
    // so the alignment has long matching runs. Even n pairs it with an unrelated random sequence.
    for (int n = 0; n < 40; ++n) {
        const std::string target = RandomBases(rng, length(rng));
        cases.emplace_back(target, n % 2 ? Mutate(rng, target, 0.1) : RandomBases(rng, length(rng)));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second);
        int fullScore = 0;
        int linearScore = 0;
        // The full aligner, run with the same linear parameters, supplies the reference score.
        Align(c.first, c.second, &fullScore, config);
        const auto alignment = AlignLinearSpace(c.first, c.second, &linearScore);
        ASSERT_TRUE(alignment);
        EXPECT_EQ(fullScore, linearScore);
        EXPECT_EQ(linearScore, ColumnScore(*alignment, linear));
        std::string target = alignment->Target();
        std::string query = alignment->Query();
        // Stripping gap characters must give back exactly the input sequences, so no letter was
        // dropped, duplicated or reordered.
        target.erase(std::remove(target.begin(), target.end(), '-'), target.end());
        query.erase(std::remove(query.begin(), query.end(), '-'), query.end());
        EXPECT_EQ(c.first, target);
        EXPECT_EQ(c.second, query);
    }
}
