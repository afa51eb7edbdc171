#ifndef CONCORDIA_POLISH_H
#define CONCORDIA_POLISH_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Integrator.h"
#include "Mutation.h"
#include "window/WindowConsensusSettings.h"

namespace Zorvik {
namespace Consensus {

/// The knobs of one polishing run.
struct PolishConfig
{
    /// The largest number of iterations.
    size_t Iterations;
    /// The smallest distance between two mutations applied in one iteration
    /// (must not be 0).
    size_t Separation;
    /// How many positions around an applied mutation are tried again.
    size_t Neighborhood;
    /// Also propose the two-base ambiguity codes, and demand a larger gain
    /// for insertions and substitutions.
    bool Diploid;

    PolishConfig(size_t iterations, size_t separation, size_t neighborhood, bool diploid);
};

/// What a polishing run did.
struct PolishResult
{
    /// An iteration found no improving mutation.
    bool HasConverged = false;
    /// Candidate log-likelihoods computed in completed scoring passes.
    size_t MutationsTested = 0;
    size_t MutationsApplied = 0;
    /// Iterations whose scoring pass completed, the converging one included.
    int Rounds = 0;
    /// The integrator's summaries after each application.
    std::vector<float> MaxAlphaPopulated;
    std::vector<float> MaxBetaPopulated;
    std::vector<int> MaxNumFlipFlops;
};

/// The knobs of repeat polishing (whole repeat units inserted or removed).
struct RepeatConfig
{
    /// The longest repeat unit tried.
    size_t MaximumRepeatSize;
    /// The fewest consecutive copies a repeat must have.
    size_t MinimumElementCount;
    size_t MaximumIterations;

    RepeatConfig(size_t maximumRepeatSize, size_t minimumElementCount, size_t maximumIterations);
};

/// The NCBI4na bit mask of an IUPAC letter of either case; 0 for any other
/// character (which then overlaps nothing).
uint8_t AmbiguityMask(char c);

/// The single-base candidates for the template positions [start, end) and
/// the insertions at `end`: insertions that would not only lengthen a run of
/// their own base, the deletion of the first base of each run, and the
/// substitutions by every base not equivalent to the present one (by mask
/// overlap; in diploid mode, among the ten bases and two-base codes, by
/// equality).
std::vector<Mutation> CandidateMutations(const Integrator& ai, size_t start, size_t end,
                                         bool diploid);
std::vector<Mutation> CandidateMutations(const Integrator& ai, bool diploid);

/// Picks the best-scoring mutation, drops every mutation within `separation`
/// of it, and repeats until the list is empty (which it then is); the
/// winners in decreasing score order. Separation 0 throws
/// std::invalid_argument "nonzero separation required".
std::vector<Mutation> BestMutations(std::list<ScoredMutation>* scored, size_t separation);

/// The candidates within `neighborhood` of the centers, in positions of the
/// template after the applied mutations. Sorts both vectors by site (they may
/// be the same vector).
std::vector<Mutation> NearbyMutations(std::vector<Mutation>* applied,
                                      std::vector<Mutation>* centers, const Integrator& ai,
                                      size_t neighborhood, bool diploid);

/// Hill-climbs the integrator's template: scores the candidates, applies a
/// set of well-separated improving ones, and goes on with the candidates
/// near them until nothing improves, the iterations run out, or applying the
/// set would return to an earlier template (then only its leftmost mutation
/// is applied). A read that cannot score a candidate leaves the sums and the
/// scoring pass starts again.
PolishResult Polish(Integrator* ai, const PolishConfig& cfg);

/// Polish with the settings' iterations, separation and neighbourhood; with
/// a mask radius, polishes, masks the reads' badly aligned ranges and
/// polishes again. The converged flag of the last run.
bool PolishWithMasking(Integrator& ai, const ConsensusSettings& settings, bool diploid);

/// Insertions and deletions of one whole unit of every repeat of at least
/// MinimumElementCount copies in [start, end), units of 2 to
/// MaximumRepeatSize bases, sorted by site.
std::vector<Mutation> RepeatMutations(const Integrator& ai, const RepeatConfig& cfg, size_t start,
                                      size_t end);
std::vector<Mutation> RepeatMutations(const Integrator& ai, const RepeatConfig& cfg);

/// Applies the best improving repeat mutation, one per iteration, until none
/// improves.
PolishResult PolishRepeats(Integrator* ai, const RepeatConfig& cfg);

namespace internal {

/// A DEBUG line of the polishing code and the quality values, which log
/// under one source path.
void LogPolishDebug(const char* function, unsigned line, const std::string& text);

}  // namespace internal

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_POLISH_H
