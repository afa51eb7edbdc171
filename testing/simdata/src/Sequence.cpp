/*
 * Base helpers for the simulator: complements, reverse complements, and random bases drawn through
 * Random so they follow the run's seed. RandomBases is what primers and exons are built from.
 */
#include "Sequence.h"

namespace Zorvik {
namespace SimData {

char ComplementBase(char base)
{
    switch (base) {
        case 'A': return 'T';
        case 'C': return 'G';
        case 'G': return 'C';
        case 'T': return 'A';
        case 'a': return 't';
        case 'c': return 'g';
        case 'g': return 'c';
        case 't': return 'a';
        default: return 'N';
    }
}

std::string ReverseComplement(const std::string& bases)
{
    std::string result;
    result.reserve(bases.size());
    for (auto it = bases.rbegin(); it != bases.rend(); ++it)
        result.push_back(ComplementBase(*it));
    return result;
}

char RandomBase(Random& rng) { return "ACGT"[rng.Below(4)]; }

char OtherBase(Random& rng, char base)
{
    // Each string lists the three bases other than A, C, G or T in turn, so Below(3) picks one of
    // them uniformly.
    static const char* const others[4] = {"CGT", "AGT", "ACT", "ACG"};
    switch (base) {
        case 'A': return others[0][rng.Below(3)];
        case 'C': return others[1][rng.Below(3)];
        case 'G': return others[2][rng.Below(3)];
        case 'T': return others[3][rng.Below(3)];
        default: return RandomBase(rng);
    }
}

std::string RandomBases(Random& rng, size_t length, double gcFraction, size_t maxRun)
{
    std::string result;
    result.reserve(length);
    size_t run = 0;
    while (result.size() < length) {
        const bool gc = rng.Chance(gcFraction);
        const char base = gc ? (rng.Below(2) ? 'G' : 'C') : (rng.Below(2) ? 'A' : 'T');
        if (!result.empty() && base == result.back()) {
            // A base that would make the run longer than maxRun is dropped and redrawn, and its
            // draws are still consumed; with maxRun 3, an A after AAA is discarded.
            if (run >= maxRun) continue;
            ++run;
        } else {
            run = 1;
        }
        result.push_back(base);
    }
    return result;
}

}  // namespace SimData
}  // namespace Zorvik
