#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Random.h"

namespace Zorvik {
namespace SimData {

// Probability that a base of Phred quality q (0 to 93) is wrong: 10^(-q/10),
// built from exact decimal constants with IEEE multiplications only.
double ErrorProbability(int q);

// A discrete distribution over 1..max frames, drawn by table look-up.
class FrameSampler
{
public:
    // Mixture of two geometric distributions on 1, 2, ...: with weight
    // (1 - slowWeight) ratio fastRatio, with slowWeight ratio slowRatio.
    FrameSampler(double fastRatio, double slowRatio, double slowWeight, uint16_t maxFrames);

    uint16_t Draw(Random& rng) const;

private:
    std::vector<double> cumulative_;  // entry k: P(frames <= k + 1)
};

// Consensus (CCS) errors: a per-read Phred quality sets the error rate, which
// is split 35% insertions, 35% deletions, 30% substitutions; erroneous bases
// get low base qualities, the others high ones.
struct ConsensusRead
{
    std::string Bases;
    std::vector<uint8_t> Qualities;
};

ConsensusRead ApplyConsensusErrors(Random& rng, const std::string& templateBases, int readQv);

// Raw subread errors: rate 1 - accuracy, split 55% insertions (most of them
// repeating the next template base, as a polymerase stutter would),
// 28% deletions and 17% substitutions. Every emitted base gets an
// inter-pulse duration and a pulse width in camera frames.
struct RawRead
{
    std::string Bases;
    std::vector<uint16_t> Ipd;
    std::vector<uint16_t> PulseWidth;
};

RawRead ApplyRawErrors(Random& rng, const std::string& templateBases, double accuracy);

}  // namespace SimData
}  // namespace Zorvik
