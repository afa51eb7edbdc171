/*
 * Converts characters to nucleotide codes through two 256-entry tables built at compile time, one
 * for NCBI4na letters and one for NCBI2na read bases. A lookup indexes the table by the
 * character's unsigned byte value. Characters outside a table get 0 or 4; ASCIIToNCBI4na and
 * EncodeReadBases turn those into exceptions.
 */
#include "BaseCodes.h"

#include <array>
#include <stdexcept>
#include <string>

#include "StateError.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Consensus {
namespace {

// Built at compile time, so the tables are ready for any static initialiser.
constexpr std::array<uint8_t, 256> MakeNCBI4naTable()
{
    // Zero-initialised, so every byte that is not an IUPAC letter maps to 0, the invalid code.
    std::array<uint8_t, 256> table{};
    constexpr char letters[] = "ACMGRSVTWYHKDBN";
    // The test "i + 1 < sizeof" skips the closing null. The code is position plus one, and the
    // letter order makes that the bit union: A at 0 gives 1, C 2, M at 2 gives 3 (A|C), G at 3
    // gives 4, T at 7 gives 8, N gives 15.
    for (size_t i = 0; i + 1 < sizeof(letters); ++i) {
        const auto code = static_cast<uint8_t>(i + 1);
        table[static_cast<unsigned char>(letters[i])] = code;
        // Subtracting 'A' and adding 'a' gives the lower-case letter the same code.
        table[static_cast<unsigned char>(letters[i] - 'A' + 'a')] = code;
    }
    return table;
}

constexpr std::array<uint8_t, 256> MakeReadBaseTable()
{
    std::array<uint8_t, 256> table{};
    // 4 marks every byte outside ACGT, one above the largest valid code of 3.
    for (auto& entry : table)
        entry = 4;
    constexpr char bases[] = "ACGT";
    for (uint8_t i = 0; i < 4; ++i) {
        table[static_cast<unsigned char>(bases[i])] = i;
        table[static_cast<unsigned char>(bases[i] - 'A' + 'a')] = i;
    }
    return table;
}

constexpr std::array<uint8_t, 256> ncbi4naTable = MakeNCBI4naTable();
constexpr std::array<uint8_t, 256> readBaseTable = MakeReadBaseTable();

}  // namespace

uint8_t ASCIIToNCBI4na(char letter, bool throwOnInvalid)
{
    const uint8_t code = ncbi4naTable[static_cast<unsigned char>(letter)];
    // Only 0 means an invalid letter, since every IUPAC letter gets a code of 1 or more.
    if (code == 0 && throwOnInvalid)
        throw std::runtime_error("Invalid ASCII value ('" +
                                 Utility::BoundedText(std::string(1, letter)) + "', ordinal " +
                                 std::to_string(static_cast<int>(static_cast<int8_t>(letter))) +
                                 ") for converting into NCBI4na format!");
    return code;
}

namespace internal {

void ThrowInvalidNCBI4na()
{
    throw std::runtime_error("Invalid NCBI4na value for converting into NCBI2na format!");
}

}  // namespace internal

uint8_t ReadBaseToNCBI2na(char base) { return readBaseTable[static_cast<unsigned char>(base)]; }

std::vector<uint8_t> EncodeReadBases(const std::string& bases)
{
    std::vector<uint8_t> codes;
    codes.reserve(bases.size());
    for (char base : bases) {
        const uint8_t code = ReadBaseToNCBI2na(base);
        // Only the table's value 4 can exceed 3 here, so this catches every byte outside ACGT in
        // either case.
        if (code > 3)
            throw Exception::StateError{EvaluatorState::INVALID_BASE, "invalid base in read!"};
        codes.push_back(code);
    }
    return codes;
}

}  // namespace Consensus
}  // namespace Zorvik
