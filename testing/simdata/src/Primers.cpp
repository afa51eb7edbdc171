/*
 * Builds the run's primer list from a seeded generator and writes it as FASTA. Generate draws a
 * 30-base 5' primer, then one 26-base 3' primer per sample. Each candidate is redrawn until
 * ClashesWith finds no clash with the primers already accepted, so list positions match what
 * ThreePrime and Samples index.
 */
#include "Primers.h"

#include <cstdio>
#include <stdexcept>

#include "Sequence.h"

namespace Zorvik {
namespace SimData {
namespace {

size_t SharedPrefix(const std::string& a, const std::string& b)
{
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// A candidate clashes when it, or its reverse complement, starts with the same 8 or more bases as
// an accepted primer or that primer's reverse complement.
bool ClashesWith(const std::string& candidate, const std::vector<Primer>& primers)
{
    const std::string rc = ReverseComplement(candidate);
    for (const auto& p : primers) {
        const std::string prc = ReverseComplement(p.Sequence);
        if (SharedPrefix(candidate, p.Sequence) >= 8 || SharedPrefix(candidate, prc) >= 8 ||
            SharedPrefix(rc, p.Sequence) >= 8 || SharedPrefix(rc, prc) >= 8)
            return true;
    }
    return false;
}

}  // namespace

PrimerSet PrimerSet::Generate(Random& rng, int samples)
{
    if (samples < 1) throw std::invalid_argument{"at least one sample is needed"};
    if (samples > 999) throw std::invalid_argument{"at most 999 samples"};
    PrimerSet set;
    // The loop runs samples + 1 times: i = 0 is the 5' primer, and i = 3 becomes sample003_3p.
    for (int i = 0; i <= samples; ++i) {
        Primer primer;
        if (i == 0) {
            primer.Name = "primer_5p";
        } else {
            char name[32];
            std::snprintf(name, sizeof name, "sample%03d_3p", i);
            primer.Name = name;
        }
        const size_t length = i == 0 ? 30 : 26;
        do {
            primer.Sequence = RandomBases(rng, length, 0.5, 3);
        } while (ClashesWith(primer.Sequence, set.primers_));
        set.primers_.push_back(primer);
    }
    return set;
}

void PrimerSet::WriteFasta(std::ostream& out) const
{
    for (const auto& p : primers_)
        out << '>' << p.Name << '\n' << p.Sequence << '\n';
}

}  // namespace SimData
}  // namespace Zorvik
