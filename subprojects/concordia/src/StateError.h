#ifndef CONCORDIA_STATEERROR_H
#define CONCORDIA_STATEERROR_H

#include <stdexcept>
#include <string>

#include "EvaluatorState.h"

namespace Zorvik {
namespace Exception {

/// An error that puts an evaluator into the state it carries.
class StateError : public std::runtime_error
{
public:
    StateError(Consensus::EvaluatorState state, const std::string& message);
    ~StateError() override;

    Consensus::EvaluatorState State() const { return state_; }

private:
    Consensus::EvaluatorState state_;
};

/// A template window of fewer than two positions.
class TemplateTooSmall : public StateError
{
public:
    TemplateTooSmall();
    ~TemplateTooSmall() override;
};

/// The forward and backward recursions disagree on a read's likelihood, or
/// the likelihood is not finite.
class AlphaBetaMismatch : public StateError
{
public:
    AlphaBetaMismatch();
    ~AlphaBetaMismatch() override;
};

}  // namespace Exception
}  // namespace Zorvik

#endif  // CONCORDIA_STATEERROR_H
