#ifndef CONCORDIA_MODELS_T_Q6D6V5MODEL_H
#define CONCORDIA_MODELS_T_Q6D6V5MODEL_H

// The built-in model of the chemistries "T/Q6-D6/5.0" and "T/Q7-D7/5.0"
// (form PwSnr): a pulse-width model like T/Q5-D5.2's, with its own limits
// and tables. Its emission table has a fixed zero pattern: no move emits an
// A or a G of pulse width 1, a same-base insertion emits only the context's
// second base and an other-base insertion never does.

#include "models/PulseWidthTables.h"

namespace Zorvik {
namespace Consensus {
namespace T_Q6D6v5 {

/// The chemistries' tables (see PulseWidthTables.h for the rows that are
/// derived rather than listed).
const PulseWidthTables& Tables();

/// Registers the model's creator under its two chemistry names, form PwSnr,
/// origin Compiled; runs once per process.
void RegisterChemistries();

}  // namespace T_Q6D6v5
}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELS_T_Q6D6V5MODEL_H
