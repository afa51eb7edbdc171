#ifndef TAVRIN3_INDIA_PRIMER_H
#define TAVRIN3_INDIA_PRIMER_H

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvik {

/// One primer of refine: its cleaned name, upper-case bases and their
/// reverse complement.
struct Primer
{
    std::string Name;
    std::string Sequence;
    std::string SequenceRC;
    int32_t Length = 0;
};

/// The complement of one base (A C G T in either case, and '-'); any other
/// character throws std::invalid_argument "invalid base!".
char Complement(char base);

std::string ReverseComplement(const std::string& bases);

namespace India {

/// Reads and validates the primers of a FASTA file or of a dataset listing
/// FASTA files. Invalid primers end the process (status 1) with a message on
/// standard error.
std::vector<Primer> ParsePrimers(const std::string& filename);

/// Appends to `prefixes` the concatemer prefixes of the primers: each primer
/// contributes its sequence, unless it shares at least `minSharedLength`
/// leading bases (directly or through a reverse complement) with an entry,
/// which is then replaced by that shared prefix.
void PrimerPrefixes(const std::vector<Primer>& primers, std::vector<std::string>& prefixes,
                    size_t minSharedLength);

}  // namespace India
}  // namespace Zorvik

#endif  // TAVRIN3_INDIA_PRIMER_H
