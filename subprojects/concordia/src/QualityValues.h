#ifndef CONCORDIA_QUALITYVALUES_H
#define CONCORDIA_QUALITYVALUES_H

#include <cstdint>
#include <vector>

#include "Integrator.h"

namespace Zorvik {
namespace Consensus {

/// Phred-scaled quality values of a consensus, one per template position:
/// from all single-base alternatives, and from each kind alone.
struct QualityValues
{
    std::vector<int> Qualities;
    std::vector<int> DeletionQVs;
    std::vector<int> InsertionQVs;
    std::vector<int> SubstitutionQVs;
};

/// The chance that the consensus is wrong at a position, from how likely
/// the reads find each alternative there relative to the consensus: the
/// likelihood ratios r of the alternatives sum to S, the error probability
/// is S / (1 + S). An alternative the reads prefer (r > 1) counts like any
/// other, so such a position never looks certain. A position without any
/// alternative gets 3077 (the smallest normal double). A read that cannot
/// score an alternative leaves the sums and the alternative is skipped.
QualityValues ConsensusQVs(Integrator& ai);

/// The overall values of ConsensusQVs.
std::vector<int> ConsensusQualities(Integrator& ai);

/// ConsensusQualities limited to [0, 93], one byte per position.
std::vector<uint8_t> ClampedConsensusQVs(Integrator& ai);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_QUALITYVALUES_H
