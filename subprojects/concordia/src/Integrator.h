#ifndef CONCORDIA_INTEGRATOR_H
#define CONCORDIA_INTEGRATOR_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Evaluator.h"
#include "EvaluatorState.h"
#include "Mutation.h"
#include "Read.h"
#include "ScaledMatrix.h"

namespace Zorvik {
namespace Consensus {

/// What every evaluator of an integrator is built with.
struct IntegratorConfig
{
    /// The minimum z-score of a read (only Q3-D9 reads are tested).
    double MinZScore;
    /// The band width of the recursions, as a log-likelihood difference.
    double ScoreDiff;

    /// Throws std::runtime_error "Score diff must be > 0" unless scoreDiff > 0.
    IntegratorConfig(double minZScore, double scoreDiff);
};

/// The likelihood of one consensus window over all the reads that cover it.
/// Reverse-strand reads are scored against the reverse complement, which is
/// kept up to date beside the forward template, so every mutation is
/// translated for them. One integrator is used by one thread at a time.
class Integrator
{
public:
    /// Throws std::invalid_argument for a template character without a
    /// complement.
    Integrator(const std::string& tpl, const IntegratorConfig& cfg);
    virtual ~Integrator();

    Integrator(const Integrator&) = delete;
    Integrator& operator=(const Integrator&) = delete;

    virtual size_t TemplateLength() const;
    virtual char operator[](size_t i) const;
    /// The current consensus.
    virtual operator std::string() const;

    /// The total log-likelihood of the template with the mutation applied
    /// (not a difference), over the VALID reads. An evaluator whose answer is
    /// not finite leaves VALID and its InvalidEvaluatorException propagates.
    virtual double LL(const Mutation& mutation) const;
    /// The total log-likelihood of the template over the VALID reads.
    virtual double LL() const;

    /// Applies the mutation(s), in forward-strand positions of the current
    /// template, to both strands and to every VALID evaluator. The plural
    /// form sorts the vector in place.
    virtual void ApplyMutation(const Mutation& mutation);
    virtual void ApplyMutations(std::vector<Mutation>* mutations);

    /// Adds an evaluator for the read and returns its state (a read that
    /// fails stays, in its state, out of the sums). An unmapped read, or a
    /// span that is reversed or reaches past the template (naming the read),
    /// is refused with std::invalid_argument before a model is made; a
    /// window of 0 or 1 bases returns TEMPLATE_TOO_SMALL and a read of fewer
    /// than 2 bases is refused, both before any matrix is made and adding
    /// nothing. Errors of the model factory propagate.
    virtual EvaluatorState AddRead(const Data::MappedRead& read);

    /// Masks, in every VALID evaluator, the template ranges its read aligns
    /// badly to.
    void MaskIntervals(size_t radius, double maxErrorRate);

    // Per-evaluator values, in the order the reads were added; evaluators
    // that left VALID give their neutral value.
    std::vector<double> LLs() const;
    std::vector<double> LLs(const Mutation& mutation) const;
    std::vector<std::string> ReadNames() const;
    std::vector<int> NumFlipFlops() const;
    std::vector<double> ZScores() const;
    std::vector<std::pair<double, double>> NormalParameters() const;
    std::vector<EvaluatorState> States() const;
    std::vector<Data::StrandType> StrandTypes() const;

    // The largest per-evaluator values; without evaluators there is nothing
    // to report, so these answer the neutral 0.
    int MaxNumFlipFlops() const;
    float MaxAlphaPopulated() const;
    float MaxBetaPopulated() const;

    /// (LL / n - mean / n) / sqrt(variance / n) over the n VALID evaluators;
    /// NaN when there are none.
    double AverageZScore() const;

    /// For a substitution or insertion at `start`: how many reads find each
    /// base the best, largest count first (ties between bases go to the
    /// earlier of A, C, G, T). A deletion is refused with std::runtime_error.
    std::vector<std::pair<char, int>> BestMutationHistogram(size_t start,
                                                            MutationType type) const;

    /// The i-th evaluator and its matrices; std::out_of_range past the end.
    const Evaluator& GetEvaluator(size_t i) const;
    const ScaledMatrix& GetAlpha(size_t i) const;
    const ScaledMatrix& GetBeta(size_t i) const;

private:
    /// The mutation in positions of the reverse complement of the current
    /// template.
    Mutation ReverseStrandMutation(const Mutation& mutation) const;
    /// A VALID evaluator's log-likelihood of `forward`, or of `reverse` (its
    /// translation) for a reverse-strand read.
    static double StrandLL(Evaluator& e, const Mutation& forward, const Mutation& reverse);
    /// The largest of the values, a later one replacing the current maximum
    /// only when greater (so NaN never wins); `empty` without evaluators.
    template <typename T, typename Value>
    T Largest(Value&& value, T empty) const;
    /// One value per evaluator, in the order the reads were added.
    template <typename T, typename Value>
    std::vector<T> PerRead(Value&& value) const;

    /// What LL(mutation) depends on besides the integrator's state.
    struct ScoredKey
    {
        MutationType Type;
        size_t Start;
        size_t Length;
        std::string Bases;

        bool operator==(const ScoredKey& other) const
        {
            return Type == other.Type && Start == other.Start && Length == other.Length &&
                   Bases == other.Bases;
        }
    };
    struct ScoredKeyHash
    {
        size_t operator()(const ScoredKey& key) const;
    };

    IntegratorConfig cfg_;
    // Scoring a mutation only overwrites an evaluator's scratch columns (and
    // turns a read that cannot score it out of VALID); the consensus and the
    // stored matrices stay, so the scoring operations are const.
    mutable std::vector<Evaluator> evals_;
    std::string fwdTpl_;
    std::string revTpl_;
    // LL(mutation) of the mutations scored since the template, the reads
    // and their states last changed: the same question gets the same
    // answer, and it is asked again (the polish tool computes the quality
    // values twice, and the last polishing round scored many of their
    // alternatives). Cleared by every change, including a read that leaves
    // the sums during a mutation test.
    mutable std::unordered_map<ScoredKey, double, ScoredKeyHash> scored_;
};

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_INTEGRATOR_H
