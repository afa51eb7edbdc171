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

// Consensus (CCS) errors: a per-read Phred quality sets the error rate, which
// is split 35% insertions, 35% deletions, 30% substitutions; erroneous bases
// get low base qualities, the others high ones.
struct ConsensusRead
{
    std::string Bases;
    std::vector<uint8_t> Qualities;
};

ConsensusRead ApplyConsensusErrors(Random& rng, const std::string& templateBases, int readQv);

}  // namespace SimData
}  // namespace Zorvik
