#ifndef CONCORDIA_MODELS_Q3D9MODEL_H
#define CONCORDIA_MODELS_Q3D9MODEL_H

// The built-in model of the chemistry "Q3-D9" (form Snr): reads are bases
// only, transitions are exponentials of cubics in the next base's
// signal-to-noise ratio, emissions are fixed.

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
namespace Q3D9NoCov {

/// Probability that a match emits read code r (NCBI2na) in the template
/// context (a, b) (NCBI4na): the read base compared with b's base; an
/// ambiguous code averages over its bases.
double MatchEmissionPr(uint8_t r, uint8_t a, uint8_t b);

/// The same for SAME_BASE_INSERT (emits b's base) and OTHER_BASE_INSERT (one
/// of the other three, 1/3 each).
double InsertionEmissionPr(MoveType move, uint8_t r, uint8_t a, uint8_t b);

/// One emission of move m in the context (a, b): the base from the model's
/// emission probabilities, the pulse width uniform in 1..3, the inter-pulse
/// duration uniform in 1..5. DELETION throws std::invalid_argument.
SampledEmission SampleEmission(std::minstd_rand0* engine, MoveType move, const uint8_t& a,
                               const uint8_t& b);

/// A read simulated from tpl (signal-to-noise ratios drawn within the
/// model's limits) with the moves of its walk; an empty template throws
/// std::invalid_argument.
SimulatedRead Simulate(std::minstd_rand0* engine, const std::string& tpl,
                       const std::string& readName);

/// Signal-to-noise ratios drawn as the simulator draws them and the
/// positions of tpl under the model built from them.
std::pair<Data::SNR, std::vector<TemplatePosition>> TemplatePositionsForSnr(
    std::minstd_rand0* engine, const std::string& tpl);

/// Registers the model's creator under "Q3-D9", form Snr, origin Compiled;
/// runs once per process.
void RegisterChemistries();

}  // namespace Q3D9NoCov
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_Q3D9MODEL_H
