/*
 * Passes a wrapped stream buffer's bytes on piece by piece, scanning each byte with string and
 * escape state kept across pieces, and ends the text just before the first bracket that nests too
 * deep.
 */
#include "utility/NestingCheckedText.h"

namespace Zorvik {
namespace Utility {

NestingCheckedText::NestingCheckedText(std::streambuf& text) : text_{text} {}

std::string NestingCheckedText::TooDeepMessage()
{
    return "JSON text nested deeper than " + std::to_string(MaxJsonNesting) + " levels";
}

NestingCheckedText::int_type NestingCheckedText::underflow()
{
    if (tooDeep_) return traits_type::eof();
    const std::streamsize read = text_.sgetn(piece_, sizeof(piece_));
    std::streamsize passed = 0;
    while (passed < read && !tooDeep_)
        tooDeep_ = !Pass(piece_[passed++]);
    // passed also counted the offending bracket; if it was byte 10 of the piece, bytes 0 to 9 are
    // handed over and the rest of the piece is dropped.
    if (tooDeep_) --passed;
    if (passed <= 0) return traits_type::eof();
    handedOver_ += static_cast<std::size_t>(passed);
    setg(piece_, piece_, piece_ + passed);
    return traits_type::to_int_type(piece_[0]);
}

bool NestingCheckedText::Pass(const char c)
{
    if (inString_) {
        if (escaped_)
            escaped_ = false;
        else if (c == '\\')
            escaped_ = true;
        else if (c == '"')
            inString_ = false;
    } else if (c == '"') {
        inString_ = true;
    } else if (c == '[' || c == '{') {
        if (++depth_ > MaxJsonNesting) return false;
    } else if ((c == ']' || c == '}') && depth_ > 0) {
        --depth_;
    }
    return true;
}

}  // namespace Utility
}  // namespace Zorvik
