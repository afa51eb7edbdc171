#ifndef CONCORDIA_ABSTRACTRECURSOR_H
#define CONCORDIA_ABSTRACTRECURSOR_H

#include <cstddef>

#include "Read.h"

namespace Zorvik {
namespace Consensus {

class AbstractTemplate;
class ScaledMatrix;

/// The forward-backward recursion over one read, as the evaluator calls it.
/// Every operation is const: it reads the recursor and the template and
/// writes only the matrices passed in (and the recursor's cache of emission
/// probabilities, so a recursor is used by one thread at a time).
/// Recursor<Derived> implements all but CounterWeightCorrection, which each
/// model's recursor supplies.
class AbstractRecursor
{
public:
    /// Keeps the read and exp(scoreDiff), the band ratio.
    AbstractRecursor(Data::MappedRead&& mappedRead, double scoreDiff);
    virtual ~AbstractRecursor();

    AbstractRecursor(const AbstractRecursor&) = delete;
    AbstractRecursor& operator=(const AbstractRecursor&) = delete;

    /// Fills alpha and beta until their log-likelihoods agree within the
    /// tolerance; returns the number of refills (0 to 6). Throws
    /// AlphaBetaMismatch when they do not, or when the likelihood is not
    /// finite.
    virtual int FillAlphaBeta(const AbstractTemplate& tpl, ScaledMatrix& alpha, ScaledMatrix& beta,
                              double tolerance) const = 0;
    virtual void FillAlpha(const AbstractTemplate& tpl, const ScaledMatrix& guide,
                           ScaledMatrix& alpha) const = 0;
    virtual void FillBeta(const AbstractTemplate& tpl, const ScaledMatrix& guide,
                          ScaledMatrix& beta) const = 0;

    /// Log-likelihood of columns [0, alphaColumn) of `alpha` followed by
    /// columns betaColumn on of `beta`, passing template position
    /// templateColumn - 1 between them (without the counter-weight
    /// correction).
    virtual double LinkAlphaBeta(const AbstractTemplate& tpl, const ScaledMatrix& alpha,
                                 size_t alphaColumn, const ScaledMatrix& beta, size_t betaColumn,
                                 size_t templateColumn) const = 0;

    /// Forward columns beginColumn .. beginColumn + numColumns - 1 of `tpl`
    /// into extension columns 0 .. numColumns - 1, from alpha's column
    /// beginColumn - 1.
    virtual void ExtendAlpha(const AbstractTemplate& tpl, const ScaledMatrix& alpha,
                             size_t beginColumn, ScaledMatrix& extension,
                             size_t numColumns) const = 0;

    /// Backward columns endColumn + lengthDiff down to 0 of `tpl` into the
    /// extension, from beta's column endColumn + 1.
    virtual void ExtendBeta(const AbstractTemplate& tpl, const ScaledMatrix& beta, size_t endColumn,
                            ScaledMatrix& extension, int lengthDiff) const = 0;

    /// n × (−ln counter weight): removes the counter weight that every
    /// emission of a path carries in the matrices.
    virtual double CounterWeightCorrection(size_t numEmissions) const = 0;

    /// The read the recursor was made for.
    const Data::MappedRead read;
    /// exp(score difference): how far below a column's maximum a cell may
    /// lie and still widen the band.
    const double bandRatio;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_ABSTRACTRECURSOR_H
