#ifndef ZVBAM_RECORD_SEQUENCEUTILS_H
#define ZVBAM_RECORD_SEQUENCEUTILS_H

#include <string>
#include <vector>

namespace Zorvik {
namespace BAM {
namespace internal {

/// IUPAC reverse complement in place; letters come out upper case, '-' and
/// '*' and '=' stay, characters without a complement become NUL.
void ReverseComplement(std::string& seq);

/// Reverse complement that keeps the case of A, C, G, T, U and N (pulse
/// calls use case to tell base calls from other pulses).
void ReverseComplementCaseSensitive(std::string& seq);

/// The fields of `text` between `delim` characters, as repeated stream
/// reads give them: no field for an empty text, no empty last field.
std::vector<std::string> Split(const std::string& text, char delim = '\t');

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
