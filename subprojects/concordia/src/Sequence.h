#ifndef CONCORDIA_SEQUENCE_H
#define CONCORDIA_SEQUENCE_H

#include <string>

namespace Zorvik {
namespace Consensus {

/// The IUPAC complement of one base, case kept ('-' stays '-').
/// Throws std::invalid_argument "<c> is an invalid base!" for anything else.
char Complement(char base);

/// Each base complemented, in the same order (no reversal).
std::string Complement(const std::string& bases);

/// The characters in reverse order, unchanged.
std::string Reverse(const std::string& input);

/// The other strand: the bases from last to first, each complemented.
std::string ReverseComplement(const std::string& bases);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_SEQUENCE_H
