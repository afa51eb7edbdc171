#ifndef CONCORDIA_MODELS_T_Q5D5BETAMODEL_H
#define CONCORDIA_MODELS_T_Q5D5BETAMODEL_H

// The built-in model of the chemistry "T/Q5-D5/beta" (form Marginal): reads
// are bases only, and every probability is a constant, the same for every
// read whatever its signal-to-noise ratios. A template base is seen in one
// of eight contexts: which base it is and whether it repeats the base
// before it.

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "SNR.h"
#include "TemplatePosition.h"
#include "models/ReadSimulator.h"

namespace Zorvik {
namespace Consensus {
namespace T_Q5D5Beta {

/// Probability that a match emits read code r (NCBI2na) in the template
/// context (a, b) (NCBI4na; ambiguous codes average over their bases).
double MatchEmissionPr(uint8_t r, uint8_t a, uint8_t b);

/// The same for SAME_BASE_INSERT and OTHER_BASE_INSERT; DELETION throws
/// std::invalid_argument.
double InsertionEmissionPr(MoveType move, uint8_t r, uint8_t a, uint8_t b);

/// The positions of tpl, one per base: each carries the transition
/// probabilities of the context (its base, the next base), averaged over the
/// bases of ambiguous codes, and the last matches with probability 1. A
/// letter without an NCBI4na code throws std::invalid_argument naming it,
/// its signed value and its index.
std::vector<TemplatePosition> BuildPositions(const std::string& tpl);

/// One emission of move m in the context (a, b): the base from the model's
/// emission probabilities, the pulse width uniform in 1..3, the inter-pulse
/// duration uniform in 1..5.
SampledEmission SampleEmission(std::minstd_rand0* engine, MoveType move, const uint8_t& a,
                               const uint8_t& b);

/// A read simulated from tpl (signal-to-noise ratios drawn in [4, 10.65],
/// which change nothing) with the moves of its walk; an empty template
/// throws std::invalid_argument.
SimulatedRead Simulate(std::minstd_rand0* engine, const std::string& tpl,
                       const std::string& readName);

/// Ratios drawn as the simulator draws them and the positions of tpl.
std::pair<Data::SNR, std::vector<TemplatePosition>> TemplatePositionsForSnr(
    std::minstd_rand0* engine, const std::string& tpl);

/// Registers the model's creator under "T/Q5-D5/beta", form Marginal,
/// origin Compiled; runs once per process.
void RegisterChemistries();

}  // namespace T_Q5D5Beta
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_T_Q5D5BETAMODEL_H
