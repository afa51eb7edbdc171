/*
 * Wraps one read's EvaluatorImpl behind a state. While the state is VALID, every query forwards to
 * the implementation. Once Status moves the state elsewhere, the implementation is destroyed and
 * queries return neutral values: -infinity, UNMAPPED, 0, the null matrix or nullptr. A StateError
 * raised while building or changing the template becomes the state instead of escaping. Mutations
 * longer than one base are scored on a mutated copy of the template rather than through the
 * incremental path.
 */
#include "Evaluator.h"

#include <cmath>
#include <limits>

#include "EvaluatorImpl.h"
#include "StateError.h"
#include "logging/Logging.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Exception {

InvalidEvaluatorException::InvalidEvaluatorException(const std::string& message)
    : std::runtime_error{message}
{
}

InvalidEvaluatorException::~InvalidEvaluatorException() = default;

}  // namespace Exception

namespace Consensus {

namespace {

constexpr double negativeInfinity = -std::numeric_limits<double>::infinity();

}  // namespace

Evaluator::Evaluator(std::unique_ptr<AbstractTemplate> tpl, const Data::MappedRead& read,
                     double minZScore, double scoreDiff)
    : impl_{}, curState_{EvaluatorState::VALID}
{
    // If make_unique throws, impl_ stays null. Status still records the state, because curState_
    // starts as VALID.
    try {
        impl_ = std::make_unique<EvaluatorImpl>(std::move(tpl), read, scoreDiff);
        CheckZScore(minZScore, read.Model);
    } catch (const Exception::StateError& e) {
        Status(e.State());
    }
}

Evaluator::Evaluator(EvaluatorState state) : impl_{}, curState_{state}
{
    if (state == EvaluatorState::VALID)
        throw std::invalid_argument("cannot initialize a dummy Evaluator with VALID state");
}

Evaluator::Evaluator(Evaluator&& other) noexcept
    : impl_{std::move(other.impl_)}, curState_{other.curState_}
{
    // RELEASED makes the moved-from object fail IsValid, so none of its guarded methods touch the
    // now-empty impl_.
    other.curState_ = EvaluatorState::RELEASED;
}

Evaluator& Evaluator::operator=(Evaluator&& other) noexcept
{
    // On a self-move the whole body is skipped. Without the check, the evaluator would keep its
    // implementation but end up RELEASED.
    if (this != &other) {
        impl_ = std::move(other.impl_);
        curState_ = other.curState_;
        other.curState_ = EvaluatorState::RELEASED;
    }
    return *this;
}

Evaluator::~Evaluator() = default;

void Evaluator::CheckZScore(double minZScore, const std::string& model)
{
    // The expected-likelihood moments are only trusted for the Q3-D9
    // chemistry; a minimum of -100 or below switches the test off.
    if (model.find("Q3-D9") == std::string::npos || std::isnan(minZScore) || minZScore <= -100)
        return;
    // For example, with minZScore -3.5 a z of -4 gives POOR_ZSCORE. A NaN z gives POOR_ZSCORE too,
    // because isfinite rejects it.
    const double z = ZScore();
    if (!std::isfinite(z) || z < minZScore) Status(EvaluatorState::POOR_ZSCORE);
}

std::string Evaluator::ReadName() const
{
    return IsValid() ? impl_->ReadName() : std::string{"*Inactive evaluator*"};
}

Data::StrandType Evaluator::Strand() const
{
    return IsValid() ? impl_->Strand() : Data::StrandType::UNMAPPED;
}

double Evaluator::LL() const { return IsValid() ? impl_->LL() : negativeInfinity; }

double Evaluator::LL(const Mutation& mutation)
{
    if (!IsValid()) return negativeInfinity;
    double value = 0.0;
    // At most one base and one position goes to the implementation's column-patching path.
    // Anything larger builds a throwaway EvaluatorImpl on the mutated template, which fills full
    // alpha and beta for this single answer.
    if (mutation.Bases.size() <= 1 && mutation.Length <= 1) {
        value = impl_->LL(mutation);
    } else {
        auto mutated = Mutate(impl_->Template(), mutation);
        // A mutation that Mutate cannot place yields -infinity and leaves the state unchanged.
        if (!mutated) return negativeInfinity;
        const EvaluatorImpl scorer{std::make_unique<MutatedTemplate>(std::move(*mutated)),
                                   impl_->Recursor().read, impl_->ScoreDiff()};
        value = scorer.LL();
    }
    // A NaN is no more a score than an infinity: the read leaves the sums.
    if (!std::isfinite(value)) {
        // The name is taken before Status runs. Status drops the implementation, and ReadName
        // would then return the inactive placeholder.
        const std::string name = ReadName();
        Status(EvaluatorState::NON_FINITE_LL);
        throw Exception::InvalidEvaluatorException{"negative inf in mutation testing: '" +
                                                   Utility::BoundedText(name) + "'"};
    }
    return value;
}

std::pair<double, double> Evaluator::NormalParameters() const
{
    if (!IsValid()) return {negativeInfinity, negativeInfinity};
    return impl_->NormalParameters();
}

double Evaluator::ZScore() const { return IsValid() ? impl_->ZScore() : negativeInfinity; }

int Evaluator::NumFlipFlops() const { return IsValid() ? impl_->NumFlipFlops() : 0; }

const ScaledMatrix& Evaluator::Alpha() const
{
    return IsValid() ? impl_->Alpha() : ScaledMatrix::Null();
}

const ScaledMatrix& Evaluator::Beta() const
{
    return IsValid() ? impl_->Beta() : ScaledMatrix::Null();
}

std::unique_ptr<BasicDenseMatrix> Evaluator::AlphaView(int kind) const
{
    return IsValid() ? impl_->AlphaView(kind) : nullptr;
}

std::unique_ptr<BasicDenseMatrix> Evaluator::BetaView(int kind) const
{
    return IsValid() ? impl_->BetaView(kind) : nullptr;
}

template <typename Apply>
bool Evaluator::ApplyGuarded(Apply&& apply)
{
    if (!IsValid()) return false;
    try {
        // Only StateError is turned into a state. Any other exception passes through with the
        // evaluator still VALID.
        return apply(*impl_);
    } catch (const Exception::StateError& e) {
        Status(e.State());
        return false;
    }
}

bool Evaluator::ApplyMutation(const Mutation& mutation)
{
    return ApplyGuarded([&mutation](EvaluatorImpl& impl) { return impl.ApplyMutation(mutation); });
}

bool Evaluator::ApplyMutations(std::vector<Mutation>* mutations)
{
    return ApplyGuarded(
        [mutations](EvaluatorImpl& impl) { return impl.ApplyMutations(mutations); });
}

void Evaluator::MaskIntervals(size_t radius, double maxErrorRate)
{
    if (IsValid()) impl_->MaskIntervals(radius, maxErrorRate);
}

void Evaluator::Status(EvaluatorState nextState)
{
    // Leaving VALID is final. A second transition is only logged, so the first reason stays
    // recorded.
    if (!IsValid()) {
        Logging::LogMessage{"subprojects/concordia/src/Evaluator", "Status", 164,
                            Logging::LogLevel::ERROR, Logging::Logger::Current()}
            << "Log this behaviour and return";
        return;
    }
    curState_ = nextState;
    // Status(VALID) on a valid evaluator changes nothing and keeps the matrices.
    if (curState_ != EvaluatorState::VALID) impl_.reset();
}

void Evaluator::Release() { Status(EvaluatorState::RELEASED); }

}  // namespace Consensus
}  // namespace Zorvik
