/*
 * Stores an alignment as two gapped strings plus a transcript with one letter per column, derived
 * from those strings. It can also rebuild an alignment from a transcript and its two ungapped
 * sequences, and it offers transforms over the result. The constructor is the only place a
 * transcript is made from gapped strings. FromTranscript checks a transcript against both
 * sequences before constructing. JustifyTranscript rewrites all three strings in place through the
 * Columns helper and keeps them in step. TargetToQueryPositions and ClipAlignment only read the
 * transcript, mapping or cutting columns by target position.
 */
#include "align/PairwiseAlignment.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Zorvik {
namespace Align {
namespace {

// Classifies one column. A column gapped on both sides has no letter and is rejected, and the
// constructor relies on this to refuse such input.
char ColumnLetter(const char target, const char query)
{
    if (target == '-') {
        if (query == '-') throw std::invalid_argument("invalid target and query transcript");
        return 'I';
    }
    if (query == '-') return 'D';
    return target == query ? 'M' : 'R';
}

// The gapped strings and transcript that the justification rules rewrite.
struct Columns
{
    // These are references into one alignment's strings, so every rewrite lands in the alignment
    // itself. Each rule changes T or Q together with the matching letters of X, so the transcript
    // keeps describing the gapped strings.
    std::string& T;
    std::string& Q;
    std::string& X;

    // True when the three transcript letters from p are exactly `letters`; callers keep p + 2
    // inside the strings.
    bool Is(const int p, const char* letters) const { return X.compare(p, 3, letters) == 0; }

    // Moves a gap in front of the match beside it: MD becomes DM, MI becomes IM.
    bool Left2(const int p)
    {
        // Column p matches and column p + 1 deletes the same character. Moving the query character
        // one column right changes which target copy it pairs with, and the score stays the same.
        if (Q[p + 1] == '-' && T[p] == T[p + 1] && T[p + 1] == Q[p]) {
            Q[p + 1] = Q[p];
            Q[p] = '-';
        } else if (T[p + 1] == '-' && Q[p + 1] == Q[p] && Q[p] == T[p]) {
            T[p + 1] = T[p];
            T[p] = '-';
        } else {
            return false;
        }
        std::swap(X[p], X[p + 1]);
        return true;
    }

    // MII becomes IIM, MDD becomes DDM.
    bool Left3(const int p)
    {
        // The match's target character equals the last inserted query character. It moves two
        // columns right to pair with that character, and the middle insertion keeps its letter.
        if (Q[p + 2] == T[p] && Is(p, "MII")) {
            std::swap(T[p], T[p + 2]);
        } else if (T[p + 2] == Q[p] && Is(p, "MDD")) {
            std::swap(Q[p], Q[p + 2]);
        } else {
            return false;
        }
        std::swap(X[p], X[p + 2]);
        return true;
    }

    // Moves a gap behind the match beside it: DM becomes MD, IM becomes MI.
    bool Right2(const int p)
    {
        // This is the mirror of Left2: the gapped column p holds a character equal to the match in
        // column p + 1, so the gap moves one column right.
        if (Q[p] == '-' && T[p] == T[p + 1] && T[p + 1] == Q[p + 1]) {
            Q[p] = T[p];
            Q[p + 1] = '-';
        } else if (T[p] == '-' && Q[p] == Q[p + 1] && Q[p + 1] == T[p + 1]) {
            T[p] = Q[p];
            T[p + 1] = '-';
        } else {
            return false;
        }
        std::swap(X[p], X[p + 1]);
        return true;
    }

    // IIM becomes MII, DDM becomes MDD.
    bool Right3(const int p)
    {
        // The target character of the match moves two columns left to pair with the first inserted
        // query character, which must equal it.
        if (T[p + 2] == Q[p] && Is(p, "IIM")) {
            std::swap(T[p], T[p + 2]);
        } else if (Q[p + 2] == T[p] && Is(p, "DDM")) {
            std::swap(Q[p], Q[p + 2]);
        } else {
            return false;
        }
        std::swap(X[p], X[p + 2]);
        return true;
    }

    // Scans from the right end leftwards, so a gap shifted at p can shift again at p - 1 in the
    // same pass. The loop's first pair starts at n - 3, so Left2(n - 2) covers the last pair,
    // where no triple can start. `|=` runs both rules at every p.
    bool LeftPass(const int n)
    {
        bool changed = Left2(n - 2);
        for (int p = n - 3; p >= 0; --p) {
            changed |= Left2(p);
            changed |= Left3(p);
        }
        return changed;
    }

    // The mirror of LeftPass scans left to right and ends with the last pair, which the loop stops
    // short of so that Right3 stays inside the strings.
    bool RightPass(const int n)
    {
        bool changed = false;
        for (int p = 0; p <= n - 3; ++p) {
            changed |= Right2(p);
            changed |= Right3(p);
        }
        changed |= Right2(n - 2);
        return changed;
    }
};

}  // namespace

PairwiseAlignment::PairwiseAlignment(std::string target, std::string query,
                                     const size_t referenceStart, const size_t referenceEnd)
    : target_{std::move(target)}
    , query_{std::move(query)}
    , referenceStart_{referenceStart}
    , referenceEnd_{referenceEnd}
{
    // Both strings must have one character per column. Each column's letter then follows from
    // ColumnLetter, which throws on a double gap.
    if (target_.size() != query_.size())
        throw std::invalid_argument("target length must equal query length");
    transcript_.resize(target_.size());
    for (size_t i = 0; i < target_.size(); ++i)
        transcript_[i] = ColumnLetter(target_[i], query_[i]);
}

std::unique_ptr<PairwiseAlignment> PairwiseAlignment::FromTranscript(const std::string& transcript,
                                                                     const std::string& target,
                                                                     const std::string& query)
{
    std::string gappedTarget;
    std::string gappedQuery;
    gappedTarget.reserve(transcript.size());
    gappedQuery.reserve(transcript.size());
    size_t i = 0;
    size_t j = 0;
    for (const char letter : transcript) {
        const bool takesTarget = letter != 'I';
        const bool takesQuery = letter != 'D';
        // A letter that needs a character past the end of its sequence can
        // never leave both indexes at their sequence's length: no fit.
        if ((takesTarget && i >= target.size()) || (takesQuery && j >= query.size())) return nullptr;
        switch (letter) {
            case 'D':
                gappedTarget.push_back(target[i++]);
                gappedQuery.push_back('-');
                break;
            case 'I':
                gappedTarget.push_back('-');
                gappedQuery.push_back(query[j++]);
                break;
            case 'M':
            case 'R':
                if ((target[i] == query[j]) != (letter == 'M')) return nullptr;
                gappedTarget.push_back(target[i++]);
                gappedQuery.push_back(query[j++]);
                break;
            default:
                return nullptr;
        }
    }
    // Every character of both sequences must be consumed, so a transcript that stops short also
    // gives null. Example: MD over target AC and query A gives the gapped strings AC and A-.
    if (i != target.size() || j != query.size()) return nullptr;
    return std::make_unique<PairwiseAlignment>(std::move(gappedTarget), std::move(gappedQuery), 0,
                                               0);
}

int PairwiseAlignment::Count(const char letter) const
{
    return static_cast<int>(std::count(transcript_.begin(), transcript_.end(), letter));
}

// Every column that is not M counts as one error, so mismatches, insertions and deletions weigh
// the same.
int PairwiseAlignment::Errors() const { return static_cast<int>(Length()) - Matches(); }

float PairwiseAlignment::Accuracy() const
{
    return static_cast<float>(Matches()) / static_cast<float>(static_cast<int>(Length()));
}

void JustifyTranscript(PairwiseAlignment& alignment, const JustifyDirection direction)
{
    const int n = static_cast<int>(alignment.Length());
    // With fewer than two columns no rule can apply.
    if (n <= 1) return;
    Columns columns{alignment.target_, alignment.query_, alignment.transcript_};
    // Passes repeat until one changes nothing. Each rewrite moves a gap strictly toward the chosen
    // side, so the loop ends.
    if (direction == JustifyDirection::LEFT) {
        while (columns.LeftPass(n)) {
        }
    } else {
        while (columns.RightPass(n)) {
        }
    }
}

std::vector<int> TargetToQueryPositions(const std::string& transcript)
{
    std::vector<int> positions;
    positions.reserve(transcript.size() + 1);
    // Worked example: MIDM pushes 0 for the M and skips query position 1 for the I. It then pushes
    // 2 for the D and 2 for the last M, then the query length 3, giving [0, 2, 2, 3].
    int queryPos = 0;
    for (const char letter : transcript) {
        switch (letter) {
            case 'D':
                positions.push_back(queryPos);
                break;
            case 'I':
                ++queryPos;
                break;
            case 'M':
            case 'R':
                positions.push_back(queryPos++);
                break;
            default:
                throw std::runtime_error("unreachable");
        }
    }
    // This entry maps the position one past the target's end, so the vector has one more element
    // than the transcript has D, M and R letters.
    positions.push_back(queryPos);
    return positions;
}

std::vector<int> TargetToQueryPositions(const PairwiseAlignment& alignment)
{
    return TargetToQueryPositions(alignment.Transcript());
}

PairwiseAlignment ClipAlignment(const PairwiseAlignment& alignment, size_t start, size_t end)
{
    // The window and the reference range must share at least one position.
    if (!(start < end && start < alignment.ReferenceEnd() && alignment.ReferenceStart() < end))
        throw std::runtime_error("Clipping query does not overlap alignment");

    // The target position of every column; an insertion takes the position
    // of the target character that follows it.
    const std::string transcript = alignment.Transcript();
    std::vector<size_t> columnPos;
    columnPos.reserve(transcript.size());
    // Positions start at ReferenceStart and never decrease along the columns, which the binary
    // searches below need.
    size_t targetPos = alignment.ReferenceStart();
    for (const char letter : transcript) {
        switch (letter) {
            case 'D':
            case 'M':
            case 'R':
                columnPos.push_back(targetPos++);
                break;
            case 'I':
                columnPos.push_back(targetPos);
                break;
            default:
                throw std::runtime_error("unreachable");
        }
    }

    // After clamping to the reference range, upper_bound minus one lands on the last column at
    // position start, the target character itself. Insertions before it therefore fall outside the
    // window.
    start = std::max(start, alignment.ReferenceStart());
    const size_t afterStart = static_cast<size_t>(
        std::upper_bound(columnPos.begin(), columnPos.end(), start) - columnPos.begin());
    const size_t first = afterStart == 0 ? 0 : afterStart - 1;

    // lower_bound finds the first column at position end or beyond, so an insertion in front of
    // that character is left out.
    end = std::min(end, alignment.ReferenceEnd());
    const size_t last = static_cast<size_t>(
        std::lower_bound(columnPos.begin(), columnPos.end(), end) - columnPos.begin());

    // Example: columns I M D I M starting at 10 have positions 10 10 11 12 12. The window [11, 12)
    // takes only column 2, the D. The bounds reported are the clamped window.
    return PairwiseAlignment(alignment.Target().substr(first, last - first),
                             alignment.Query().substr(first, last - first), start, end);
}

}  // namespace Align
}  // namespace Zorvik
