#ifndef TAVRIN3_TANGO_POLISHLOSSES_H
#define TAVRIN3_TANGO_POLISHLOSSES_H

#include <cstdint>
#include <map>
#include <string>

#include "EvaluatorState.h"

namespace Zorvik {
namespace Tango {

/// What polishing lost, kept per transcript and summed by the runner: the
/// per-cluster messages are DEBUG lines, so without this summary a run in
/// which the engine refused the reads would end silently.
struct PolishLosses
{
    /// Transcripts left out of every output because a window did not
    /// converge.
    int64_t NotConverged = 0;
    /// Windows that no read joined: they keep their unpolished bases with
    /// quality 0.
    int64_t WindowsWithoutValidRead = 0;
    /// The states in which the engine refused the reads of those windows
    /// (and of the windows that did not converge), with their counts.
    std::map<Consensus::EvaluatorState, int64_t> RefusedReads;

    bool Any() const { return NotConverged > 0 || WindowsWithoutValidRead > 0; }
    PolishLosses& operator+=(const PolishLosses& other);
};

/// The name of an engine state, as the engine's enumeration spells it.
std::string EvaluatorStateName(Consensus::EvaluatorState state);

/// One sentence for the end of a run: what was lost and the most frequent
/// reasons (at most three, most frequent first).
std::string LossSummary(const PolishLosses& losses);

}  // namespace Tango
}  // namespace Zorvik

#endif  // TAVRIN3_TANGO_POLISHLOSSES_H
