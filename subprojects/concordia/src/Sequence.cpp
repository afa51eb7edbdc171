/*
 * Complements bases through a 256-entry table built once on first use. In that table, 0 marks a
 * character without a complement, which makes Complement throw std::invalid_argument. The string
 * functions apply it letter by letter, and ReverseComplement also reverses the order.
 */
#include "Sequence.h"

#include <array>
#include <stdexcept>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace Consensus {
namespace {

// 0 marks a character without a complement.
std::array<char, 256> MakeComplementTable()
{
    // Value-initialized, so every unlisted character maps to 0.
    std::array<char, 256> table{};
    const char* const pairs[] = {"AT", "CG", "BV", "DH", "KM", "RY", "NN", "SS", "WW", "--",
                                 "at", "cg", "bv", "dh", "km", "ry", "nn", "ss", "ww"};
    for (const char* pair : pairs) {
        // Each pair is written both ways, and pairs such as NN map a letter to itself.
        table[static_cast<unsigned char>(pair[0])] = pair[1];
        table[static_cast<unsigned char>(pair[1])] = pair[0];
    }
    return table;
}

}  // namespace

char Complement(const char base)
{
    static const std::array<char, 256> table = MakeComplementTable();
    // The cast keeps characters above 127 from giving a negative index.
    const char complement = table[static_cast<unsigned char>(base)];
    if (complement == 0) {
        throw std::invalid_argument(Utility::BoundedText(std::string(1, base)) +
                                    " is an invalid base!");
    }
    return complement;
}

std::string Complement(const std::string& bases)
{
    std::string result(bases.size(), '\0');
    for (size_t i = 0; i < bases.size(); ++i)
        result[i] = Complement(bases[i]);
    return result;
}

std::string Reverse(const std::string& input) { return std::string(input.rbegin(), input.rend()); }

std::string ReverseComplement(const std::string& bases)
{
    std::string result;
    result.reserve(bases.size());
    // For example, "ACg" gives "cGT": g, C and A are complemented in that order.
    for (auto it = bases.rbegin(); it != bases.rend(); ++it)
        result.push_back(Complement(*it));
    return result;
}

}  // namespace Consensus
}  // namespace Zorvik
