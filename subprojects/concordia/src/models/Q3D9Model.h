#ifndef CONCORDIA_MODELS_Q3D9MODEL_H
#define CONCORDIA_MODELS_Q3D9MODEL_H

// The built-in model of the chemistry "Q3-D9" (form Snr): reads are bases
// only, transitions are exponentials of cubics in the next base's
// signal-to-noise ratio, emissions are fixed.

#include <cstdint>

#include "TemplatePosition.h"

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

/// Registers the model's creator under "Q3-D9", form Snr, origin Compiled;
/// runs once per process.
void RegisterChemistries();

}  // namespace Q3D9NoCov
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_Q3D9MODEL_H
