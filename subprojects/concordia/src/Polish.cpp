/*
 * Polishes the template held by an Integrator by greedy hill climbing on its log-likelihood. Each
 * round of Polish scores candidate edits, keeps the best ones spaced apart, applies them, and then
 * tests only candidates near the edits just made; a set of template hashes catches rounds that
 * would return to an earlier template. PolishRepeats climbs the same way with repeat-unit
 * insertions and deletions, one edit per round.
 */
#include "Polish.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>

#include <boost/math/special_functions/gamma.hpp>

#include "logging/Logging.h"

namespace Zorvik {
namespace Consensus {

namespace internal {

// Builds a debug-level message tagged with this file and the caller's function and line, on the
// current logger.
void LogPolishDebug(const char* function, unsigned line, const std::string& text)
{
    Logging::LogMessage{"subprojects/concordia/src/Polish", function, line,
                        Logging::LogLevel::DEBUG, Logging::Logger::Current()}
        << text;
}

}  // namespace internal

namespace {

const std::string haploidBases = "ACGT";
// The diploid set adds the six codes whose AmbiguityMask holds exactly two bases.
const std::string diploidBases = "ACGTYRWSKM";

/// The gain an insertion or substitution must exceed in diploid mode: the
/// 0.995 quantile of a chi-square distribution with 3 degrees of freedom.
double DiploidThreshold()
{
    // A chi-square variable with k degrees of freedom is a gamma variable of shape k/2 and scale
    // 2, hence twice the inverse of the upper gamma tail at shape 1.5; the static computes it
    // once.
    static const double threshold = 2.0 * boost::math::gamma_q_inv(1.5, 0.005);
    return threshold;
}

bool Equivalent(char a, char b, bool diploid)
{
    // In diploid mode only identical characters match; otherwise two codes match when their masks
    // share a base, so 'A' matches 'R' (1 & 5 = 1) and nothing matches the mask 0 of an unknown
    // character.
    return diploid ? a == b : (AmbiguityMask(a) & AmbiguityMask(b)) != 0;
}

size_t Hash(const std::string& tpl) { return std::hash<std::string>{}(tpl); }

void RecordStatistics(const Integrator& ai, PolishResult* result)
{
    // One entry per round that applied something, taken after its edits.
    result->MaxAlphaPopulated.push_back(ai.MaxAlphaPopulated());
    result->MaxBetaPopulated.push_back(ai.MaxBetaPopulated());
    result->MaxNumFlipFlops.push_back(ai.MaxNumFlipFlops());
}

/// Runs a pass over the integrator until it completes. A read that cannot
/// score a candidate has left the sums when its exception arrives, so the
/// pass starts again with the reads that are left; there are finitely many.
template <typename Pass>
auto UntilComplete(Pass&& pass, const char* function, unsigned line) -> decltype(pass())
{
    while (true) {
        try {
            return pass();
        } catch (const Exception::InvalidEvaluatorException& e) {
            internal::LogPolishDebug(function, line, e.what());
        }
    }
}

/// The candidates whose mutated template beats the current one by more than
/// their threshold, scored by the mutated template's log-likelihood.
std::list<ScoredMutation> ScoringPass(Integrator& ai, const std::vector<Mutation>& candidates,
                                      double threshold)
{
    const double ll0 = ai.LL();
    std::list<ScoredMutation> scored;
    for (const auto& m : candidates) {
        const double ll = ai.LL(m);
        // Deletions never need more than any gain; a NaN gain is no gain.
        const double needed = m.Type == MutationType::DELETION ? 0.0 : threshold;
        // The score kept is the absolute log-likelihood, not the gain; every candidate shares ll0,
        // so the ranking is the same.
        if (ll - ll0 > needed) scored.emplace_back(m, ll);
    }
    return scored;
}

/// The value limited to [0, length].
int64_t ClampToTemplate(int64_t value, int64_t length)
{
    return std::max<int64_t>(std::min(value, length), 0);
}

}  // namespace

PolishConfig::PolishConfig(size_t iterations, size_t separation, size_t neighborhood,
                           bool diploid)
    : Iterations{iterations}, Separation{separation}, Neighborhood{neighborhood}, Diploid{diploid}
{
}

RepeatConfig::RepeatConfig(size_t maximumRepeatSize, size_t minimumElementCount,
                           size_t maximumIterations)
    : MaximumRepeatSize{maximumRepeatSize}
    , MinimumElementCount{minimumElementCount}
    , MaximumIterations{maximumIterations}
{
}

uint8_t AmbiguityMask(char c)
{
    // Each base owns one bit (A 1, C 2, G 4, T 8) and every other code is the union of its bases,
    // e.g. R is 5 = A | G and N is 15; case is ignored and any other character gets 0.
    switch (c) {
        case 'A': case 'a': return 1;
        case 'C': case 'c': return 2;
        case 'G': case 'g': return 4;
        case 'T': case 't': return 8;
        case 'R': case 'r': return 5;
        case 'Y': case 'y': return 10;
        case 'S': case 's': return 6;
        case 'W': case 'w': return 9;
        case 'K': case 'k': return 12;
        case 'M': case 'm': return 3;
        case 'B': case 'b': return 14;
        case 'D': case 'd': return 13;
        case 'H': case 'h': return 11;
        case 'V': case 'v': return 7;
        case 'N': case 'n': return 15;
        default: return 0;
    }
}

std::vector<Mutation> CandidateMutations(const Integrator& ai, size_t start, size_t end,
                                         bool diploid)
{
    std::vector<Mutation> result;
    // An empty range yields nothing, not even the insertions at its end.
    if (start == end) return result;
    const std::string& bases = diploid ? diploidBases : haploidBases;
    // Before the template start nothing is equivalent to any base.
    char prev = start > 0 ? ai[start - 1] : '\0';
    // For "AAC" in haploid mode this yields 4+1+3 candidates at position 0, 3+0+3 at 1, 3+1+3 at 2
    // and 3 end insertions: 24 in all.
    for (size_t i = start; i < end; ++i) {
        const char cur = ai[i];
        for (char b : bases) {
            // Inserting a base equal to the previous one would give the same template as an
            // insertion one position earlier, so it is skipped.
            if (!Equivalent(b, prev, diploid)) result.push_back(Mutation::Insertion(i, b));
        }
        // Deleting any base of a run gives one template, so only the run's first base is deleted;
        // this test is exact and ignores ambiguity.
        if (cur != prev) result.push_back(Mutation::Deletion(i, 1));
        for (char b : bases) {
            if (!Equivalent(b, cur, diploid)) result.push_back(Mutation::Substitution(i, b));
        }
        prev = cur;
    }
    for (char b : bases) {
        if (!Equivalent(b, prev, diploid)) result.push_back(Mutation::Insertion(end, b));
    }
    return result;
}

std::vector<Mutation> CandidateMutations(const Integrator& ai, bool diploid)
{
    return CandidateMutations(ai, 0, ai.TemplateLength(), diploid);
}

std::vector<Mutation> BestMutations(std::list<ScoredMutation>* scored, size_t separation)
{
    if (separation == 0) throw std::invalid_argument("nonzero separation required");
    std::vector<Mutation> result;
    // Repeatedly takes the highest score (the first on ties), then removes every mutation whose
    // span [Start, End] reaches into [lo, hi); with separation 10 and a best substitution at 20
    // the range is [10, 31), so an edit ending at 10 goes and one starting at 31 stays. The list
    // ends empty and the result comes in descending score order.
    while (!scored->empty()) {
        auto best = scored->begin();
        for (auto it = std::next(best); it != scored->end(); ++it) {
            if (it->Score > best->Score) best = it;
        }
        result.push_back(static_cast<const Mutation&>(*best));
        const size_t lo = separation < best->Start ? best->Start - separation : 0;
        const size_t hi = best->End() + separation;
        // best itself lies in its own range.
        scored->remove_if(
            [lo, hi](const ScoredMutation& q) { return lo <= q.End() && q.Start < hi; });
    }
    return result;
}

std::vector<Mutation> NearbyMutations(std::vector<Mutation>* applied,
                                      std::vector<Mutation>* centers, const Integrator& ai,
                                      size_t neighborhood, bool diploid)
{
    const auto length = static_cast<int64_t>(ai.TemplateLength());
    const auto radius = static_cast<int64_t>(neighborhood);
    if (centers->empty()) return {};
    std::sort(applied->begin(), applied->end(), Mutation::SiteComparer);
    std::sort(centers->begin(), centers->end(), Mutation::SiteComparer);

    // A center's window, moved by the length changes of the applied
    // mutations that end before it.
    std::vector<std::pair<int64_t, int64_t>> ranges;
    int64_t shift = 0;
    auto next = applied->cbegin();
    for (const auto& c : *centers) {
        // Applied edits ending at or before the center's start have moved it in the mutated
        // template: applied Deletion(5, 2), center Insertion(10, ...) and neighborhood 3 give
        // shift -2 and window [5, 11).
        for (; next != applied->cend() && next->End() <= c.Start; ++next)
            shift += next->LengthDiff();
        const int64_t lo = ClampToTemplate(static_cast<int64_t>(c.Start) + shift - radius, length);
        const int64_t hi = ClampToTemplate(static_cast<int64_t>(c.End()) + shift + radius, length);
        if (ranges.empty() || lo > ranges.back().second)
            ranges.emplace_back(lo, hi);
        else  // a joined range keeps covering the earlier centers too
            ranges.back().second = std::max(ranges.back().second, hi);
    }

    std::vector<Mutation> result;
    for (const auto& range : ranges) {
        auto more = CandidateMutations(ai, static_cast<size_t>(range.first),
                                       static_cast<size_t>(range.second), diploid);
        result.insert(result.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
    }
    return result;
}

PolishResult Polish(Integrator* ai, const PolishConfig& cfg)
{
    std::vector<Mutation> candidates = CandidateMutations(*ai, cfg.Diploid);
    // Hashes of every template reached so far, starting with the input one.
    std::unordered_set<size_t> history{Hash(*ai)};
    PolishResult result;
    const double threshold = cfg.Diploid ? DiploidThreshold() : 0.0;

    for (size_t iteration = 0; iteration < cfg.Iterations; ++iteration) {
        std::list<ScoredMutation> scored =
            UntilComplete([&] { return ScoringPass(*ai, candidates, threshold); }, "Polish", 296);
        result.MutationsTested += candidates.size();
        std::vector<Mutation> chosen = BestMutations(&scored, cfg.Separation);
        ++result.Rounds;
        if (chosen.empty()) {
            // No candidate beat the current template, so it is a local optimum.
            result.HasConverged = true;
            break;
        }

        // Sorts the chosen mutations by site.
        size_t hash = Hash(ApplyMutations(*ai, &chosen));
        // The hash is of the template the set would produce, computed on a copy before anything is
        // applied.
        if (history.count(hash) > 0) {
            // The whole set would lead back to an earlier template: take only
            // its leftmost mutation to break the cycle.
            std::vector<Mutation> applied{chosen.front()};
            ai->ApplyMutation(applied.front());
            hash = Hash(*ai);
            result.MutationsApplied += 1;
            RecordStatistics(*ai, &result);
            // The windows still center on every chosen site, though only the leftmost edit moved
            // the template.
            candidates = NearbyMutations(&applied, &chosen, *ai, cfg.Neighborhood, cfg.Diploid);
        } else {
            ai->ApplyMutations(&chosen);
            result.MutationsApplied += chosen.size();
            RecordStatistics(*ai, &result);
            candidates = NearbyMutations(&chosen, &chosen, *ai, cfg.Neighborhood, cfg.Diploid);
        }
        history.insert(hash);
    }
    return result;
}

bool PolishWithMasking(Integrator& ai, const ConsensusSettings& settings, bool diploid)
{
    const PolishConfig cfg{settings.MaxIterations, settings.MutationSeparation,
                           settings.MutationNeighborhood, diploid};
    // With a mask radius, a first polish gives the template used to mask intervals and a second
    // polish runs on the masked data; only the last polish's convergence is returned, and with
    // radius 0 just one polish runs.
    if (settings.MaskRadius != 0) {
        Polish(&ai, cfg);
        ai.MaskIntervals(settings.MaskRadius, settings.MaskErrorRate);
    }
    return Polish(&ai, cfg).HasConverged;
}

std::vector<Mutation> RepeatMutations(const Integrator& ai, const RepeatConfig& cfg, size_t start,
                                      size_t end)
{
    std::vector<Mutation> result;
    // Units shorter than two bases or a zero minimum count propose nothing.
    if (cfg.MaximumRepeatSize <= 1 || cfg.MinimumElementCount == 0) return result;
    const std::string tpl = ai;
    for (size_t k = 2; k <= cfg.MaximumRepeatSize; ++k) {
        size_t pos = start;
        while (pos + k <= end) {
            // Consecutive copies of the unit at pos that end by `end`.
            size_t copies = 1;
            // Worked case: "ACACACG", range [0, 7), unit 2, minimum 3: at 0 the copies are [0,2),
            // [2,4), [4,6), three in all, so Insertion(0, "AC") and Deletion(0, 2) are proposed
            // and the scan jumps to 5, where no second copy fits.
            while (pos + (copies + 1) * k <= end &&
                   tpl.compare(pos + copies * k, k, tpl, pos, k) == 0)
                ++copies;
            if (copies >= cfg.MinimumElementCount) {
                result.push_back(Mutation::Insertion(pos, tpl.substr(pos, k)));
                result.push_back(Mutation::Deletion(pos, k));
            }
            // After a run the scan resumes one past the start of its last copy.
            pos = copies < 2 ? pos + 1 : pos + k * (copies - 1) + 1;
        }
    }
    std::sort(result.begin(), result.end(), Mutation::SiteComparer);
    return result;
}

std::vector<Mutation> RepeatMutations(const Integrator& ai, const RepeatConfig& cfg)
{
    return RepeatMutations(ai, cfg, 0, ai.TemplateLength());
}

PolishResult PolishRepeats(Integrator* ai, const RepeatConfig& cfg)
{
    PolishResult result;
    for (size_t iteration = 0; iteration < cfg.MaximumIterations; ++iteration) {
        const std::vector<Mutation> candidates = RepeatMutations(*ai, cfg);
        const auto best = UntilComplete(
            [&] {
                // Only a strict gain over the current template is taken, and on a tie the earliest
                // candidate in site order wins; a restart recomputes both from the reads that
                // remain.
                double bestLL = ai->LL();
                std::optional<Mutation> found;
                for (const auto& m : candidates) {
                    const double ll = ai->LL(m);
                    if (ll > bestLL) {
                        bestLL = ll;
                        found = m;
                    }
                }
                return found;
            },
            "PolishRepeats", 387);
        if (!best) {
            result.HasConverged = true;
            break;
        }
        std::vector<Mutation> one{*best};
        ai->ApplyMutations(&one);
        result.MutationsApplied += 1;
        RecordStatistics(*ai, &result);
    }
    return result;
}

}  // namespace Consensus
}  // namespace Zorvik
