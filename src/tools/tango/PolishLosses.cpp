/*
 * Sums polishing losses per transcript and turns the total into one closing sentence. operator+=
 * adds the two counters and merges the refusal maps state by state. LossSummary states both
 * counters, sorts the refusal states by count, keeps at most kReasonsShown of them and names each
 * one with EvaluatorStateName.
 */
#include "tango/PolishLosses.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

namespace Zorvik {
namespace Tango {

namespace {

constexpr size_t kReasonsShown = 3;

// The singular noun is used only for exactly 1, so 0 gives "0 transcripts" and 1 gives "1 window".
std::string Plural(int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

PolishLosses& PolishLosses::operator+=(const PolishLosses& other)
{
    NotConverged += other.NotConverged;
    WindowsWithoutValidRead += other.WindowsWithoutValidRead;
    // A state missing from this map starts at 0 through operator[], so the merged map holds every
    // state seen on either side.
    for (const auto& reason : other.RefusedReads)
        RefusedReads[reason.first] += reason.second;
    return *this;
}

std::string EvaluatorStateName(Consensus::EvaluatorState state)
{
    using Consensus::EvaluatorState;
    switch (state) {
        case EvaluatorState::VALID:
            return "VALID";
        case EvaluatorState::ALPHA_BETA_MISMATCH:
            return "ALPHA_BETA_MISMATCH";
        case EvaluatorState::POOR_ZSCORE:
            return "POOR_ZSCORE";
        case EvaluatorState::TEMPLATE_TOO_SMALL:
            return "TEMPLATE_TOO_SMALL";
        case EvaluatorState::RELEASED:
            return "RELEASED";
        case EvaluatorState::INVALID_BASE:
            return "INVALID_BASE";
        case EvaluatorState::INVALID_PULSE_WIDTH:
            return "INVALID_PULSE_WIDTH";
        case EvaluatorState::NON_FINITE_LL:
            return "NON_FINITE_LL";
    }
    // Reached only for a value that no case above names; the raw number is printed instead of a
    // name.
    return "state " + std::to_string(static_cast<int>(state));
}

std::string LossSummary(const PolishLosses& losses)
{
    std::ostringstream text;
    text << "Polishing was incomplete: "
         << Plural(losses.NotConverged, "transcript", "transcripts")
         << " left out for not converging; "
         << Plural(losses.WindowsWithoutValidRead, "window", "windows")
         << " without a valid read kept unpolished bases with quality 0";

    // The map is ordered by state, so the copy starts in enumeration order and the stable sort
    // keeps that order among equal counts. Example: counts A 2, B 5, C 2, D 1 become B 5, A 2, C
    // 2, and D is dropped.
    std::vector<std::pair<Consensus::EvaluatorState, int64_t>> reasons(
        losses.RefusedReads.begin(), losses.RefusedReads.end());
    // Most frequent first; equal counts in the enumeration's order.
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (reasons.size() > kReasonsShown) reasons.resize(kReasonsShown);
    // With no refusals the sentence ends after the window count.
    if (!reasons.empty()) {
        text << "; reads refused by the consensus engine: ";
        for (size_t i = 0; i < reasons.size(); ++i)
            text << (i > 0 ? ", " : "") << EvaluatorStateName(reasons[i].first) << " "
                 << reasons[i].second;
    }
    return text.str();
}

}  // namespace Tango
}  // namespace Zorvik
