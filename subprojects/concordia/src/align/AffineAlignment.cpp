/*
 * Aligns a query to a target end to end with affine gap costs. AffineMatrices fills a pair matrix
 * and a gap matrix in one pass, then traces back from the bottom-right corner. The two entry
 * points differ only in the scorer for a pair of characters: plain equality, or partial credit for
 * two-base ambiguity codes. The traceback builds both gapped strings from the end and reverses
 * them.
 */
#include "align/AffineAlignment.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "Sequence.h"

namespace Zorvik {
namespace Consensus {
namespace {

// Seeds the cells that cannot be reached, so any reachable score beats them in every max.
constexpr float kNone = -FLT_MAX;  // no alignment ends in this state here

// The two bases of a two-base ambiguity code; null for anything else.
const char* AmbiguityBases(const char code)
{
    switch (code) {
        case 'K': return "GT";
        case 'M': return "AC";
        case 'R': return "AG";
        case 'S': return "CG";
        case 'W': return "AT";
        case 'Y': return "CT";
        default: return nullptr;
    }
}

bool HoldsBase(const char code, const char base)
{
    const char* bases = AmbiguityBases(code);
    // Each entry of the table has exactly two bases, so two comparisons cover it.
    return bases && (bases[0] == base || bases[1] == base);
}

float PlainScore(const char t, const char q, const AffineAlignParams& params)
{
    return t == q ? params.Match : params.Mismatch;
}

float IupacScore(const char t, const char q, const AffineAlignParams& params)
{
    if (t == q) return params.Match;
    // Tested both ways, so either string may hold the code; 'R' against 'G' is a partial match,
    // but two different codes such as 'R' and 'S' score a mismatch.
    if (HoldsBase(t, q) || HoldsBase(q, t)) return params.PartialMatch;
    return params.Mismatch;
}

using PairScore = float (*)(char, char, const AffineAlignParams&);

// The pair matrix M (last column pairs two characters) and the gap matrix G
// (last column is a gap in either string), row i for query[0, i), column j
// for target[0, j), each one row-major array.
class AffineMatrices
{
public:
    AffineMatrices(const std::string& target, const std::string& query,
                   const AffineAlignParams& params, const PairScore score)
        : target_{target}
        , query_{query}
        , params_{params}
        , rows_{query.size() + 1}
        , cols_{target.size() + 1}
        , pair_(rows_ * cols_)
        , gap_(rows_ * cols_)
    {
        Fill(score);
    }

    std::unique_ptr<Align::PairwiseAlignment> Traceback() const
    {
        std::string gappedTarget;
        std::string gappedQuery;
        size_t i = rows_ - 1;
        size_t j = cols_ - 1;
        // Starts in whichever matrix scores higher at the corner; a tie goes to the pair matrix.
        bool inPair = M(i, j) >= G(i, j);
        while (i > 0 || j > 0) {
            if (inPair && i > 0 && j > 0) {
                gappedTarget.push_back(target_[--j]);
                gappedQuery.push_back(query_[--i]);
                // Picks the previous state by the same max Fill used, with a tie again going to
                // the pair matrix.
                inPair = !(M(i, j) < G(i, j));
                continue;
            }
            // Candidates in order: open or extend a gap in the query (taking
            // a target character), then in the target; the first largest
            // wins. Moves off the matrix are never taken.
            const float candidates[4] = {
                j > 0 ? params_.GapOpen + M(i, j - 1) : kNone,
                j > 0 ? params_.GapExtend + G(i, j - 1) : kNone,
                i > 0 ? params_.GapOpen + M(i - 1, j) : kNone,
                i > 0 ? params_.GapExtend + G(i - 1, j) : kNone,
            };
            // Strict > keeps the earlier candidate on a tie, so taking a target character wins
            // over taking a query character.
            int best = -1;
            for (int c = 0; c < 4; ++c) {
                const bool possible = c < 2 ? j > 0 : i > 0;
                if (possible && (best < 0 || candidates[c] > candidates[best])) best = c;
            }
            // Candidates 0 and 2 extend a pair cell, so the next step starts in the pair state.
            inPair = best == 0 || best == 2;
            if (best < 2) {
                gappedTarget.push_back(target_[--j]);
                gappedQuery.push_back('-');
            } else {
                gappedTarget.push_back('-');
                gappedQuery.push_back(query_[--i]);
            }
        }
        // Reversed because the strings were built from the end; both offsets are 0.
        return std::make_unique<Align::PairwiseAlignment>(Reverse(gappedTarget),
                                                          Reverse(gappedQuery), 0, 0);
    }

private:
    size_t Index(const size_t i, const size_t j) const { return i * cols_ + j; }
    float M(const size_t i, const size_t j) const { return pair_[Index(i, j)]; }
    float G(const size_t i, const size_t j) const { return gap_[Index(i, j)]; }

    void Fill(const PairScore score)
    {
        // Empty against empty scores 0 as a pair, and no gap can end there.
        pair_[0] = 0;
        gap_[0] = kNone;
        for (size_t i = 1; i < rows_; ++i) {
            pair_[Index(i, 0)] = kNone;
            // A gap of k characters costs GapOpen + (k - 1) * GapExtend; with -1 and -0.5, row 3
            // scores -2.
            gap_[Index(i, 0)] = params_.GapOpen + static_cast<float>(i - 1) * params_.GapExtend;
        }
        for (size_t j = 1; j < cols_; ++j) {
            pair_[Index(0, j)] = kNone;
            gap_[Index(0, j)] = params_.GapOpen + static_cast<float>(j - 1) * params_.GapExtend;
        }
        for (size_t i = 1; i < rows_; ++i) {
            for (size_t j = 1; j < cols_; ++j) {
                // A pair extends the better of either state at the diagonal cell.
                pair_[Index(i, j)] = score(target_[j - 1], query_[i - 1], params_) +
                                     std::max(G(i - 1, j - 1), M(i - 1, j - 1));
                // One matrix holds gaps in both strings, so a gap in one string can follow a gap
                // in the other at the extend cost.
                gap_[Index(i, j)] = std::max({G(i - 1, j) + params_.GapExtend,
                                              M(i - 1, j) + params_.GapOpen,
                                              G(i, j - 1) + params_.GapExtend,
                                              M(i, j - 1) + params_.GapOpen});
            }
        }
    }

    // Only references are held, so the strings must outlive the matrices, as they do in the entry
    // functions below.
    const std::string& target_;
    const std::string& query_;
    const AffineAlignParams params_;
    const size_t rows_;
    const size_t cols_;
    std::vector<float> pair_;
    std::vector<float> gap_;
};

}  // namespace

AffineAlignParams::AffineAlignParams(const float match, const float mismatch, const float gapOpen,
                                     const float gapExtend, const float partialMatch)
    : Match{match}
    , Mismatch{mismatch}
    , GapOpen{gapOpen}
    , GapExtend{gapExtend}
    , PartialMatch{partialMatch}
{}

// The plain scorer never reads the last value, the partial-match score.
AffineAlignParams DefaultAffineAlignParams() { return {0, -1, -1, -0.5, 0}; }

// The partial match at -0.25 lies between match 0 and mismatch -1.
AffineAlignParams IupacAffineAlignParams() { return {0, -1, -1, -0.5, -0.25}; }

std::unique_ptr<Align::PairwiseAlignment> AffineAlign(const std::string& target,
                                                      const std::string& query,
                                                      const AffineAlignParams params)
{
    // Each matrix holds (query length + 1) × (target length + 1) floats, so memory grows with the
    // product of the lengths.
    return AffineMatrices(target, query, params, PlainScore).Traceback();
}

std::unique_ptr<Align::PairwiseAlignment> AffineAlignIupac(const std::string& target,
                                                           const std::string& query,
                                                           const AffineAlignParams params)
{
    return AffineMatrices(target, query, params, IupacScore).Traceback();
}

}  // namespace Consensus
}  // namespace Zorvik
