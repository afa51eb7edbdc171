#pragma once

#include <string>

#include "Random.h"

namespace Zorvik {
namespace SimData {

// Complement of one base; anything but ACGT (either case) becomes 'N'.
char ComplementBase(char base);

std::string ReverseComplement(const std::string& bases);

// A uniformly random base other than the given one.
char OtherBase(Random& rng, char base);

char RandomBase(Random& rng);

// Random bases with the given G+C fraction, and no homopolymer longer than
// maxRun (long runs of A or T would look like poly(A) tails to refine).
std::string RandomBases(Random& rng, size_t length, double gcFraction = 0.45, size_t maxRun = 6);

}  // namespace SimData
}  // namespace Zorvik
