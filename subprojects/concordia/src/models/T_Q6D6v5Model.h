#ifndef CONCORDIA_MODELS_T_Q6D6V5MODEL_H
#define CONCORDIA_MODELS_T_Q6D6V5MODEL_H

// The built-in model of the chemistries "T/Q6-D6/5.0" and "T/Q7-D7/5.0"
// (form PwSnr): a pulse-width model like T/Q5-D5.2's, with its own limits
// and tables. Its emission table has a fixed zero pattern: no move emits an
// A or a G of pulse width 1, a same-base insertion emits only the context's
// second base and an other-base insertion never does.

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "SNR.h"
#include "TemplatePosition.h"
#include "models/PulseWidthTables.h"
#include "models/ReadSimulator.h"

namespace Zorvik {
namespace Consensus {

class PulseWidthModel;

namespace T_Q6D6v5 {

/// The chemistries' tables (see PulseWidthTables.h for the rows that are
/// derived rather than listed).
const PulseWidthTables& Tables();

/// The probability that a match emits read outcome r in the template
/// context (a, b) (NCBI4na; ambiguous codes average over their bases).
double MatchEmissionPr(uint8_t r, uint8_t a, uint8_t b);

/// The positions of tpl under a model of this chemistry.
std::vector<TemplatePosition> BuildPositions(const PulseWidthModel& model, const std::string& tpl);

/// One emission of an emitting move in the context (a, b): an outcome drawn
/// from the chemistry's emission probabilities, then the inter-pulse
/// duration.
SampledEmission SampleEmission(std::minstd_rand0* engine, MoveType move, const uint8_t& a,
                               const uint8_t& b);

/// A read simulated from tpl (signal-to-noise ratios drawn within the
/// chemistry's limits) with the moves of its walk; an empty template throws
/// std::invalid_argument.
SimulatedRead Simulate(std::minstd_rand0* engine, const std::string& tpl,
                       const std::string& readName);

/// Ratios drawn as the simulator draws them and the positions of tpl under
/// the model built from them.
std::pair<Data::SNR, std::vector<TemplatePosition>> TemplatePositionsForSnr(
    std::minstd_rand0* engine, const std::string& tpl);

/// Registers the model's creator under its two chemistry names, form PwSnr,
/// origin Compiled; runs once per process.
void RegisterChemistries();

}  // namespace T_Q6D6v5
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_T_Q6D6V5MODEL_H
