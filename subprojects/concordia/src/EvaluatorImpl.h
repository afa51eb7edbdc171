#ifndef CONCORDIA_EVALUATORIMPL_H
#define CONCORDIA_EVALUATORIMPL_H

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AbstractRecursor.h"
#include "BasicDenseMatrix.h"
#include "IntervalMask.h"
#include "Mutation.h"
#include "Read.h"
#include "ScaledMatrix.h"
#include "Template.h"

namespace Zorvik {
namespace Consensus {

/// The likelihood engine of one read against its template window: the
/// read's forward and backward matrices, and the scoring of a one-base
/// mutation from a few recomputed columns. Errors leave as StateError; the
/// Evaluator turns them into its state.
class EvaluatorImpl
{
public:
    /// Builds the recursor and fills alpha and beta (tolerance 1e-4).
    EvaluatorImpl(std::unique_ptr<AbstractTemplate>&& tpl, const Data::MappedRead& read,
                  double scoreDiff);

    EvaluatorImpl(const EvaluatorImpl&) = delete;
    EvaluatorImpl& operator=(const EvaluatorImpl&) = delete;

    std::string ReadName() const { return recursor_->read.Name; }
    Data::StrandType Strand() const { return recursor_->read.Strand; }

    double LL() const;

    /// The log-likelihood with a mutation of at most one base (consensus
    /// positions) applied; the plain LL when the mask holds it or it misses
    /// the window. Overwrites only the extension matrix.
    double LL(const Mutation& mutation);

    std::pair<double, double> NormalParameters() const;
    double ZScore() const;
    int NumFlipFlops() const { return numFlipFlops_; }

    const ScaledMatrix& Alpha() const { return alpha_; }
    const ScaledMatrix& Beta() const { return beta_; }

    /// Copies of alpha or beta: kind 0 the stored values, 1 their log plus
    /// the column's log scale, 2 that plus the counter-weight correction of
    /// the emissions so far. Any other kind is refused with
    /// std::invalid_argument.
    std::unique_ptr<BasicDenseMatrix> AlphaView(int kind) const;
    std::unique_ptr<BasicDenseMatrix> BetaView(int kind) const;

    /// Applies the mutation(s) to the template and, when it changed, refills
    /// the matrices (tolerance 1e-3) and moves the mask.
    bool ApplyMutation(const Mutation& mutation);
    bool ApplyMutations(std::vector<Mutation>* mutations);

    /// Masks the template ranges where the read aligns with an error rate of
    /// at least maxErrorRate over a window of radius sites on each side.
    void MaskIntervals(size_t radius, double maxErrorRate);

    const AbstractTemplate& Template() const { return *tpl_; }
    const AbstractRecursor& Recursor() const { return *recursor_; }
    double ScoreDiff() const { return scoreDiff_; }
    const IntervalMask& Mask() const { return mask_; }

private:
    std::unique_ptr<BasicDenseMatrix> View(const ScaledMatrix& matrix, int kind,
                                           bool backward) const;
    void Refill();

    std::unique_ptr<AbstractTemplate> tpl_;
    std::unique_ptr<AbstractRecursor> recursor_;
    IntervalMask mask_;
    ScaledMatrix alpha_;
    ScaledMatrix beta_;
    ScaledMatrix extension_;
    int numFlipFlops_;
    double scoreDiff_;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_EVALUATORIMPL_H
