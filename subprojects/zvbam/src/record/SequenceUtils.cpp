#include "record/SequenceUtils.h"

#include <algorithm>
#include <array>

namespace Zorvik {
namespace BAM {
namespace internal {
namespace {

// Indexed by the low five bits of the upper-case character. Indexes 28-31
// (among them '=', '?', '_', '~') have no IUPAC complement; the table covers
// all 32 so that no character can read past it, and gives them NUL.
constexpr std::array<char, 32> IupacComplement = {
    '\0', 'T', 'V', 'G', 'H', '\0', '\0', 'C', 'D', '\0', '\0', 'M', '\0', 'K', 'N', '\0',
    '\0', '\0', 'Y', 'S', 'A', 'A', 'B', 'W', '\0', 'R', '\0', '\0', '\0', '\0', '\0', '\0'};

std::array<char, 256> MakeCaseSensitiveComplement()
{
    std::array<char, 256> table{};
    table.fill(4);
    const char pairs[][2] = {{'A', 'T'}, {'C', 'G'}, {'G', 'C'}, {'T', 'A'}, {'U', 'A'},
                             {'N', 'N'}, {'a', 't'}, {'c', 'g'}, {'g', 'c'}, {'t', 'a'},
                             {'u', 'a'}, {'-', '-'}, {'*', '*'}, {' ', ' '}};
    for (const auto& p : pairs)
        table[static_cast<uint8_t>(p[0])] = p[1];
    return table;
}

// Characters 128-255 get the same "no complement" byte as the unknown
// characters below 128.
const std::array<char, 256> CaseSensitiveComplement = MakeCaseSensitiveComplement();

}  // namespace

void ReverseComplement(std::string& seq)
{
    for (auto& c : seq) {
        // '=' (same base as the reference) is its own complement, as are the
        // gap and pad characters of aligned data.
        if (c == '-' || c == '*' || c == '=') continue;
        auto upper = static_cast<uint8_t>(c);
        if (upper >= 'a' && upper <= 'z') upper = static_cast<uint8_t>(upper - 32);
        c = IupacComplement[upper & 31];
    }
    std::reverse(seq.begin(), seq.end());
}

void ReverseComplementCaseSensitive(std::string& seq)
{
    for (auto& c : seq)
        c = CaseSensitiveComplement[static_cast<uint8_t>(c)];
    std::reverse(seq.begin(), seq.end());
}

std::vector<std::string> Split(const std::string& text, char delim)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < text.size()) {
        const auto pos = text.find(delim, start);
        if (pos == std::string::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    return fields;
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
