#ifndef CONCORDIA_BASECODES_H
#define CONCORDIA_BASECODES_H

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvik {
namespace Consensus {

/// The NCBI4na code of an IUPAC letter of either case: a set of bits, A 1,
/// C 2, G 4, T 8, ambiguity letters the union of their bases. Any other
/// character is 0, which throws std::runtime_error when `throwOnInvalid` is
/// set.
uint8_t ASCIIToNCBI4na(char letter, bool throwOnInvalid = true);

namespace internal {
[[noreturn]] void ThrowInvalidNCBI4na();
}  // namespace internal

/// A single-base NCBI4na code as NCBI2na (A 0, C 1, G 2, T 3); any other
/// code throws std::runtime_error. Inline: the models' emission lookups
/// call it for every column of a recursion.
inline uint8_t NCBI4naToNCBI2na(uint8_t code)
{
    switch (code) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 4:
            return 2;
        case 8:
            return 3;
        default:
            internal::ThrowInvalidNCBI4na();
    }
}

/// The number of bases an NCBI4na code stands for.
inline int NCBI4naBaseCount(uint8_t code)
{
    return ((code >> 0) & 1) + ((code >> 1) & 1) + ((code >> 2) & 1) + ((code >> 3) & 1);
}

/// The NCBI2na code of a read base (A, C, G, T in either case), or 4 for
/// any other byte.
uint8_t ReadBaseToNCBI2na(char base);

/// The NCBI2na codes of a read's bases; a base other than A, C, G, T (either
/// case) throws StateError INVALID_BASE "invalid base in read!".
std::vector<uint8_t> EncodeReadBases(const std::string& bases);

/// The mean of f(x, y) over every base x of code a and every base y of code
/// b (NCBI2na values; x outer, y inner, both in the order A, C, G, T): how
/// the models treat an ambiguous template code. Both codes single bases:
/// one call of f.
template <typename F>
double AverageOverBasePairs(uint8_t a, uint8_t b, F&& f)
{
    const int na = NCBI4naBaseCount(a);
    const int nb = NCBI4naBaseCount(b);
    if (na == 1 && nb == 1) return f(NCBI4naToNCBI2na(a), NCBI4naToNCBI2na(b));
    double sum = 0.0;
    for (uint8_t x = 0; x < 4; ++x) {
        if (!(a & (1u << x))) continue;
        for (uint8_t y = 0; y < 4; ++y) {
            if (!(b & (1u << y))) continue;
            sum += f(x, y);
        }
    }
    return sum / (na * nb);
}

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_BASECODES_H
