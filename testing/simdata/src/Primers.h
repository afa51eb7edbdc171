#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "Random.h"

namespace Zorvik {
namespace SimData {

struct Primer
{
    std::string Name;
    std::string Sequence;
};

// The primers the upstream primer-removal step would have used: one 5'
// primer (position 0 in the FASTA file) and one 3' primer per sample
// (positions 1, 2, ...). Barcode tags refer to primers by these positions.
// Primers are random, distinct, never reverse complements of each other, and
// share no long prefix, so refine keeps every one as its own concatemer probe.
class PrimerSet
{
public:
    static PrimerSet Generate(Random& rng, int samples);

    const std::vector<Primer>& All() const { return primers_; }
    const Primer& FivePrime() const { return primers_.front(); }
    const Primer& ThreePrime(int sample) const { return primers_.at(1 + sample); }
    int Samples() const { return static_cast<int>(primers_.size()) - 1; }

    void WriteFasta(std::ostream& out) const;

private:
    std::vector<Primer> primers_;
};

}  // namespace SimData
}  // namespace Zorvik
