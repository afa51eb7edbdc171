#include "header/HeaderText.h"

#include <sstream>
#include <stdexcept>

#include "utility/BoundedText.h"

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

namespace {

// The characters that break a header line, spelt out.
std::string SpeltOut(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        switch (c) {
            case '\t': shown += "\\t"; break;
            case '\r': shown += "\\r"; break;
            case '\n': shown += "\\n"; break;
            case '\0': shown += "\\0"; break;
            default: shown += c;
        }
    }
    return shown;
}

// The text as it goes into a message: spelt out, and bounded as every quoted
// value is (a command line may be long).
std::string Shown(const std::string& text) { return Utility::BoundedText(SpeltOut(text)); }

bool EndsOrSplitsLine(const char c) { return c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

void CheckHeaderText(const std::string& text, const std::string& what)
{
    for (const char c : text) {
        if (c == '\t' || EndsOrSplitsLine(c)) {
            throw std::runtime_error{"SAM header " + what +
                                     " holds a TAB, CR, LF or NUL character: '" + Shown(text) +
                                     "'"};
        }
    }
}

void CheckCommentText(const std::string& text)
{
    for (const char c : text) {
        if (EndsOrSplitsLine(c)) {
            throw std::runtime_error{"SAM header comment holds a CR, LF or NUL character: '" +
                                     Shown(text) + "'"};
        }
    }
}

std::string FormatSamTagField(const std::string& tag, const std::string& value)
{
    CheckHeaderText(tag, "tag");
    // A tag that passed may still hold other control bytes.
    CheckHeaderText(value, "value of tag " + Shown(tag));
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
        throw std::out_of_range{"SAM header field too short: '" + Utility::BoundedText(field) +
                                "'"};
    }
    return {field.substr(0, 2), field.substr(3)};
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
