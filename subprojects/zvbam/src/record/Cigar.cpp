/*
 * Converts CIGARs between text, the packed 32-bit BAM form and a list of operations, and works out
 * once whether the linked htslib handles long CIGARs. Text parsing reads the digits before each
 * operation letter as that operation's length. The packed form keeps the type in the low four bits
 * and the length above them. HtslibSupportsLongCigar reads the major and minor numbers from the
 * version text, and its result is stored in HasNativeLongCigarSupport during static
 * initialisation.
 */
#include "record/Cigar.h"

#include <sstream>
#include <stdexcept>

#include <htslib/hts.h>

namespace Zorvik {
namespace BAM {
namespace {

// Splits the way repeated getline does: no trailing empty part.
std::vector<std::string> StreamSplit(const std::string& text, char delim)
{
    std::vector<std::string> parts;
    std::istringstream in{text};
    std::string part;
    while (std::getline(in, part, delim))
        parts.push_back(part);
    return parts;
}

}  // namespace

Cigar::Cigar(std::vector<CigarOperation> ops) : std::vector<CigarOperation>{std::move(ops)} {}

Cigar Cigar::FromStdString(const std::string& text)
{
    Cigar result;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        // Each non-digit letter ends one operation, so "10S90=" gives lengths 10 and 90 from the
        // digit runs before 'S' and '='. A letter with no digits before it makes std::stoul throw
        // std::invalid_argument, and digits after the last letter produce no operation.
        const auto length = std::stoul(text.substr(start, i - start));
        result.emplace_back(CigarOperation::CharToType(c), static_cast<uint32_t>(length));
        start = i + 1;
    }
    return result;
}

std::string Cigar::ToStdString() const
{
    std::string result;
    for (const auto& op : *this) {
        result += std::to_string(op.Length());
        result += CigarOperation::TypeToChar(op.Type());
    }
    return result;
}

namespace internal {

Cigar CigarFromRawOps(const uint32_t* ops, size_t count)
{
    Cigar result;
    result.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // For a packed value of 0x51, the type is 1 and the length is 0x51 >> 4 = 5.
        const auto type = static_cast<CigarOperationType>(ops[i] & 0xFu);
        result.emplace_back(type, ops[i] >> 4);
    }
    return result;
}

bool HtslibSupportsLongCigar(const std::string& versionText)
{
    const auto fail = [&versionText]() -> bool {
        throw std::runtime_error{"invalid htslib version format: " + versionText};
    };
    const auto parts = StreamSplit(versionText, '-');
    // An empty version text yields no parts, so it throws here.
    if (parts.empty()) return fail();
    const auto numbers = StreamSplit(parts.front(), '.');
    if (numbers.size() < 2) return fail();
    const int major = std::stoi(numbers[0]);
    const int minor = std::stoi(numbers[1]);
    // Only the part before the first '-' is read: "1.7-3" gives major 1, minor 7 and true, while
    // "1.6" or any 0.x gives false. A part that is not a number makes std::stoi throw.
    return major > 0 && !(major == 1 && minor <= 6);
}

bool HtslibSupportsLongCigar()
{
    const char* version = hts_version();
    return HtslibSupportsLongCigar(version ? std::string{version} : std::string{});
}

// This runs during static initialisation, so a version text that cannot be parsed throws before
// main.
bool HasNativeLongCigarSupport = HtslibSupportsLongCigar();

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
