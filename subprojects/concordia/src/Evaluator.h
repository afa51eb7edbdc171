#ifndef CONCORDIA_EVALUATOR_H
#define CONCORDIA_EVALUATOR_H

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BasicDenseMatrix.h"
#include "EvaluatorState.h"
#include "Mutation.h"
#include "Read.h"
#include "ScaledMatrix.h"
#include "Template.h"

namespace Zorvik {
namespace Exception {

/// A mutation test that cannot be answered: an infinite (or NaN)
/// log-likelihood, or an unmapped read met while testing or masking.
class InvalidEvaluatorException : public std::runtime_error
{
public:
    explicit InvalidEvaluatorException(const std::string& message);
    ~InvalidEvaluatorException() override;
};

}  // namespace Exception

namespace Consensus {

class EvaluatorImpl;

/// One read's likelihood against its template window. A read that cannot be
/// evaluated never stops the polishing: the evaluator leaves VALID for good,
/// releases its matrices and answers with neutral values (LL -infinity).
class Evaluator
{
public:
    /// Builds the implementation and, for Q3-D9 reads, tests the z-score; a
    /// StateError on the way becomes the evaluator's state.
    Evaluator(std::unique_ptr<AbstractTemplate> tpl, const Data::MappedRead& read,
              double minZScore, double scoreDiff);

    /// An evaluator without implementation in the given state; VALID is
    /// refused with std::invalid_argument.
    explicit Evaluator(EvaluatorState state);

    /// The source keeps no implementation and is left RELEASED.
    Evaluator(Evaluator&& other) noexcept;
    Evaluator& operator=(Evaluator&& other) noexcept;
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;
    ~Evaluator();

    EvaluatorState Status() const { return curState_; }
    std::string ReadName() const;
    Data::StrandType Strand() const;

    double LL() const;

    /// The log-likelihood with the mutation applied. A result that is not
    /// finite (infinite or NaN) sets NON_FINITE_LL and throws
    /// InvalidEvaluatorException.
    double LL(const Mutation& mutation);

    std::pair<double, double> NormalParameters() const;
    double ZScore() const;
    int NumFlipFlops() const;

    const ScaledMatrix& Alpha() const;
    const ScaledMatrix& Beta() const;
    std::unique_ptr<BasicDenseMatrix> AlphaView(int kind) const;
    std::unique_ptr<BasicDenseMatrix> BetaView(int kind) const;

    bool ApplyMutation(const Mutation& mutation);
    bool ApplyMutations(std::vector<Mutation>* mutations);

    void MaskIntervals(size_t radius, double maxErrorRate);

    /// Leaves VALID for the given state and releases the matrices; on an
    /// evaluator already out of VALID it only logs an error.
    void Status(EvaluatorState nextState);
    void Release();

private:
    void CheckZScore(double minZScore, const std::string& model);
    /// Runs a template change on the implementation; a StateError becomes
    /// the state and the answer false.
    template <typename Apply>
    bool ApplyGuarded(Apply&& apply);
    bool IsValid() const { return curState_ == EvaluatorState::VALID; }

    std::unique_ptr<EvaluatorImpl> impl_;
    EvaluatorState curState_;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_EVALUATOR_H
