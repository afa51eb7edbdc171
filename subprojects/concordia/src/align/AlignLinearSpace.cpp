#include <algorithm>
#include <vector>

#include "align/Align.h"

namespace Zorvik {
namespace Align {
namespace {

// Built at static initialisation (constant), so it is ready before any
// caller's own static initialisers run.
constexpr AlignConfig linearSpaceConfig{AlignParams{2, -1, -2, -2}, AlignMode::GLOBAL};

// Hirschberg's divide and conquer: the query range is halved at every level
// and the target split where the forward and backward scores meet best.
// Positions are 1-based and ranges inclusive (an empty range ends one below
// its start); F and R serve every level of the recursion.
class Hirschberg
{
public:
    Hirschberg(const std::string& target, const std::string& query)
        : target_{target}, query_{query}, forward_(target.size() + 1), reverse_(target.size() + 1)
    {}

    // Appends the transcript of the step to `transcript`; returns its score.
    int Step(const int ts, const int te, const int qs, const int qe, std::string& transcript)
    {
        if (te - ts < 1 || qe - qs < 1) return BaseCase(ts, te, qs, qe, transcript);
        const int mid = (qs + qe) / 2;
        ForwardPass(ts, te, qs, mid);
        ReversePass(ts, te, mid + 1, qe);
        int split = ts - 1;
        int best = forward_[split] + reverse_[split];
        for (int j = ts; j <= te; ++j) {
            const int sum = forward_[j] + reverse_[j];
            if (sum > best) {
                best = sum;
                split = j;
            }
        }
        Step(ts, split, qs, mid, transcript);
        Step(split + 1, te, mid + 1, qe, transcript);
        return best;
    }

private:
    int BaseCase(const int ts, const int te, const int qs, const int qe, std::string& transcript)
    {
        const std::string target = target_.substr(ts - 1, std::max(0, te - ts + 1));
        const std::string query = query_.substr(qs - 1, std::max(0, qe - qs + 1));
        int score = 0;
        transcript += Align(target, query, &score, linearSpaceConfig)->Transcript();
        return score;
    }

    // forward_[j]: best score of query qs..qe against target ts..j.
    void ForwardPass(const int ts, const int te, const int qs, const int qe)
    {
        // Scores and sequences in locals: the compiler cannot tell that the
        // writes to the score row leave them unchanged.
        const int del = params_.Delete;
        const int ins = params_.Insert;
        const int match = params_.Match;
        const int mismatch = params_.Mismatch;
        const char* const t = target_.data();  // t[j - 1] is target position j
        int* const f = forward_.data();
        f[ts - 1] = 0;
        for (int j = ts; j <= te; ++j)
            f[j] = f[j - 1] + del;
        for (int i = qs; i <= qe; ++i) {
            const char q = query_[i - 1];
            int diagonal = f[ts - 1];  // the old value of f[j - 1]
            f[ts - 1] += ins;
            for (int j = ts; j <= te; ++j) {
                const int up = f[j];
                const int pair = diagonal + (q == t[j - 1] ? match : mismatch);
                f[j] = std::max(std::max(f[j - 1] + del, up + ins), pair);
                diagonal = up;
            }
        }
    }

    // reverse_[j]: best score of query qs..qe against target j + 1..te.
    void ReversePass(const int ts, const int te, const int qs, const int qe)
    {
        const int del = params_.Delete;
        const int ins = params_.Insert;
        const int match = params_.Match;
        const int mismatch = params_.Mismatch;
        const char* const t = target_.data();  // t[j] is target position j + 1
        int* const r = reverse_.data();
        r[te] = 0;
        for (int j = te - 1; j >= ts - 1; --j)
            r[j] = r[j + 1] + del;
        for (int i = qe; i >= qs; --i) {
            const char q = query_[i - 1];
            int diagonal = r[te];  // the old value of r[j + 1]
            r[te] += ins;
            for (int j = te - 1; j >= ts - 1; --j) {
                const int down = r[j];
                const int pair = diagonal + (q == t[j] ? match : mismatch);
                r[j] = std::max(std::max(r[j + 1] + del, down + ins), pair);
                diagonal = down;
            }
        }
    }

    const std::string& target_;
    const std::string& query_;
    const AlignParams params_ = linearSpaceConfig.Params;
    std::vector<int> forward_;
    std::vector<int> reverse_;
};

}  // namespace

std::unique_ptr<PairwiseAlignment> AlignLinearSpace(const std::string& target,
                                                    const std::string& query, int* score)
{
    Hirschberg hirschberg(target, query);
    std::string transcript;
    transcript.reserve(target.size() + query.size());
    const int total = hirschberg.Step(1, static_cast<int>(target.size()), 1,
                                      static_cast<int>(query.size()), transcript);
    if (score) *score = total;
    return PairwiseAlignment::FromTranscript(transcript, target, query);
}

}  // namespace Align
}  // namespace Zorvik
