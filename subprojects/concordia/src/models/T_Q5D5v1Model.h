#ifndef CONCORDIA_MODELS_T_Q5D5V1MODEL_H
#define CONCORDIA_MODELS_T_Q5D5V1MODEL_H

// The built-in model of the chemistry "T/Q5-D5.1" (form PwSnrA): a
// pulse-width model whose sixteen contexts are all driven by the A
// channel's signal-to-noise ratio, clamped to [4, 10.65].

#include "models/PulseWidthTables.h"

namespace Zorvik {
namespace Consensus {
namespace T_Q5D5v1 {

/// The chemistry's tables (see PulseWidthTables.h for the rows that are
/// derived rather than listed).
const PulseWidthTables& Tables();

/// Registers the model's creator under "T/Q5-D5.1", form PwSnrA, origin
/// Compiled; runs once per process.
void RegisterChemistries();

}  // namespace T_Q5D5v1
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_T_Q5D5V1MODEL_H
