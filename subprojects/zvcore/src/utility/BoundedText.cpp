/*
 * Makes text fit to quote in one log line: control bytes become visible escapes, and BoundedText
 * cuts over-long text on a UTF-8 character boundary before escaping, so no escape is split.
 */
#include "utility/BoundedText.h"

#include <climits>
#include <cstdio>

namespace Zorvik {
namespace Utility {

namespace {

bool IsControlByte(const char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::string EscapedControlBytes(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (!IsControlByte(c)) {
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\t') {
            escaped += "\\t";
        } else {
            // Room for the backslash, the x, two hex digits and the terminating null.
            char code[5];
            std::snprintf(code, sizeof(code), "\\x%02x", static_cast<unsigned char>(c));
            escaped += code;
        }
    }
    return escaped;
}

std::string BoundedText(const std::string& text)
{
    if (text.size() <= MaxQuotedBytes) return EscapedControlBytes(text);
    // If bytes 199 and 200 hold one two-byte character, text[200] is a continuation byte, so cut
    // drops to 199 and neither half of the character is kept.
    size_t cut = MaxQuotedBytes;
    // Back to the first byte of the character the cut would split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return EscapedControlBytes(text.substr(0, cut)) + "...";
}

std::string QuotedPath(const std::string& path)
{
    return path.size() < PATH_MAX ? EscapedControlBytes(path) : BoundedText(path);
}

}  // namespace Utility
}  // namespace Zorvik
