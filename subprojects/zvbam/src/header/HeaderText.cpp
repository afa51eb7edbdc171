#include "header/HeaderText.h"

#include <sstream>
#include <stdexcept>

namespace Zorvik {
namespace BAM {
namespace internal {

std::vector<std::string> SplitFields(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::istringstream in{text};
    std::string piece;
    while (std::getline(in, piece, separator)) {
        pieces.push_back(piece);
    }
    return pieces;
}

void CheckHeaderText(const std::string& text, const std::string& what)
{
    for (const char c : text) {
        if (c == '\t' || c == '\r' || c == '\n' || c == '\0') {
            std::string shown;
            for (const char d : text) {
                switch (d) {
                    case '\t': shown += "\\t"; break;
                    case '\r': shown += "\\r"; break;
                    case '\n': shown += "\\n"; break;
                    case '\0': shown += "\\0"; break;
                    default: shown += d;
                }
            }
            throw std::runtime_error{"SAM header " + what +
                                     " holds a TAB, CR, LF or NUL character: '" + shown + "'"};
        }
    }
}

std::string FormatSamTagField(const std::string& tag, const std::string& value)
{
    CheckHeaderText(tag, "tag");
    CheckHeaderText(value, "value of tag " + tag);
    std::string field;
    field.reserve(tag.size() + value.size() + 2);
    field += '\t';
    field += tag;
    field += ':';
    field += value;
    return field;
}

std::pair<std::string, std::string> SplitTagField(const std::string& field)
{
    if (field.size() < 3) {
        throw std::out_of_range{"SAM header field too short: '" + field + "'"};
    }
    return {field.substr(0, 2), field.substr(3)};
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
