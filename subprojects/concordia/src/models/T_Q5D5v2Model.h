#ifndef CONCORDIA_MODELS_T_Q5D5V2MODEL_H
#define CONCORDIA_MODELS_T_Q5D5V2MODEL_H

// The built-in model of the chemistries "T/Q5-D5.2", "T/Q5-D5.3" and
// "T/Q6-D6" (form PwSnr): a pulse-width model whose contexts are driven by
// the channel of their second base, each channel clamped to its own limits.

#include "models/PulseWidthTables.h"

namespace Zorvik {
namespace Consensus {
namespace T_Q5D5v2 {

/// The chemistries' tables (see PulseWidthTables.h for the rows that are
/// derived rather than listed).
const PulseWidthTables& Tables();

/// Registers the model's creator under its three chemistry names, form
/// PwSnr, origin Compiled; runs once per process.
void RegisterChemistries();

}  // namespace T_Q5D5v2
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_T_Q5D5V2MODEL_H
