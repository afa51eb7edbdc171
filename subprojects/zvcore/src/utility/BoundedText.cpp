#include "utility/BoundedText.h"

#include <climits>

namespace Zorvik {
namespace Utility {

std::string BoundedText(const std::string& text)
{
    if (text.size() <= MaxQuotedBytes) return text;
    size_t cut = MaxQuotedBytes;
    // Back to the first byte of the character the cut would split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "...";
}

std::string QuotedPath(const std::string& path)
{
    return path.size() < PATH_MAX ? path : BoundedText(path);
}

}  // namespace Utility
}  // namespace Zorvik
