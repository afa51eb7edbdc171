#ifndef ZVCORE_UTILITY_NESTINGCHECKEDTEXT_H
#define ZVCORE_UTILITY_NESTINGCHECKEDTEXT_H

#include <cstddef>
#include <streambuf>
#include <string>

namespace Zorvik {
namespace Utility {

/// How deep arrays and objects may nest in a JSON file that a tool reads (a
/// model file, a resolved tool contract). Far deeper than any of them needs
/// (three to five levels). The JSON libraries copy, print and (the property
/// tree) read a value recursively, one call per level, so a file nested many
/// thousand levels deep would exhaust the stack before anything could fail.
constexpr std::size_t MaxJsonNesting = 64;

/// Hands a JSON text to its reader piece by piece and counts on the way how
/// deep arrays and objects nest (brackets inside strings do not count). Text
/// nested deeper than MaxJsonNesting never reaches the reader: the text ends
/// before it, so the reader fails on what it got, and NestsTooDeep tells why.
/// The check reads no further than the reader does and holds one piece of the
/// text at a time.
///
///     NestingCheckedText text{*file.rdbuf()};
///     std::istream json{&text};
///     ... parse json; on failure at byte n, text.CutShortAt(n) ...
class NestingCheckedText : public std::streambuf
{
public:
    explicit NestingCheckedText(std::streambuf& text);

    NestingCheckedText(const NestingCheckedText&) = delete;
    NestingCheckedText& operator=(const NestingCheckedText&) = delete;

    bool NestsTooDeep() const { return tooDeep_; }

    /// Whether a reader that failed at byte `failedAt` of the text (counted
    /// from 1, as the JSON reader counts) failed because the text was cut
    /// short there: the nesting is to blame only when the reader got to the
    /// end of what it was given. A reader that failed before the cut met a
    /// fault of its own, which its own message names.
    bool CutShortAt(std::size_t failedAt) const { return tooDeep_ && failedAt > handedOver_; }

    /// "JSON text nested deeper than 64 levels": why a text was cut short.
    static std::string TooDeepMessage();

protected:
    int_type underflow() override;

private:
    /// Follows one character; false when it opens a level too many.
    bool Pass(char c);

    std::streambuf& text_;
    char piece_[1 << 16];
    std::size_t handedOver_ = 0;  // bytes the reader was given
    std::size_t depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    bool tooDeep_ = false;
};

}  // namespace Utility
}  // namespace Zorvik

#endif  // ZVCORE_UTILITY_NESTINGCHECKEDTEXT_H
