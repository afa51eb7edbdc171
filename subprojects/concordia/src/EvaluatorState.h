#ifndef CONCORDIA_EVALUATORSTATE_H
#define CONCORDIA_EVALUATORSTATE_H

#include <cstdint>

namespace Zorvik {
namespace Consensus {

/// The state of an evaluator. Every state but VALID is final: the
/// evaluator has released its matrices and answers with neutral values.
enum struct EvaluatorState : uint8_t
{
    VALID = 0,
    ALPHA_BETA_MISMATCH = 1,
    POOR_ZSCORE = 2,
    TEMPLATE_TOO_SMALL = 3,
    RELEASED = 4,
    INVALID_BASE = 5,
    INVALID_PULSE_WIDTH = 6,
    NON_FINITE_LL = 7
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_EVALUATORSTATE_H
