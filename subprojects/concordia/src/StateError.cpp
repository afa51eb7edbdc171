/*
 * Builds the errors that carry an evaluator state: each subclass fixes its state and message in
 * its constructor, and the base keeps the state beside the runtime_error text so a catcher can
 * read it back.
 */
#include "StateError.h"

namespace Zorvik {
namespace Exception {

StateError::StateError(Consensus::EvaluatorState state, const std::string& message)
    : std::runtime_error{message}, state_{state}
{
}

StateError::~StateError() = default;

TemplateTooSmall::TemplateTooSmall()
    : StateError{Consensus::EvaluatorState::TEMPLATE_TOO_SMALL, "Template too short!"}
{
}

TemplateTooSmall::~TemplateTooSmall() = default;

AlphaBetaMismatch::AlphaBetaMismatch()
    : StateError{Consensus::EvaluatorState::ALPHA_BETA_MISMATCH, "Alpha/beta mismatch!"}
{
}

AlphaBetaMismatch::~AlphaBetaMismatch() = default;

}  // namespace Exception
}  // namespace Zorvik
