#ifndef ZVBAM_HEADER_HEADERTEXT_H
#define ZVBAM_HEADER_HEADERTEXT_H

#include <string>
#include <utility>
#include <vector>

namespace Zorvik {
namespace BAM {
namespace internal {

/// Pieces of text between separators, as repeated std::getline gives them:
/// empty text -> no piece; "a--" cut at '-' -> "a", "".
std::vector<std::string> SplitFields(const std::string& text, char separator);

/// Throws std::runtime_error naming `what` when text holds a TAB, CR, LF or
/// NUL: such a character would end or split a SAM header line.
void CheckHeaderText(const std::string& text, const std::string& what);

/// Throws std::runtime_error when a @CO comment holds a CR, LF or NUL, which
/// would end its line and let the rest pass for header lines of their own.
/// A TAB is plain text in a comment: the whole rest of the line is the
/// comment, so it reads back as it was written.
void CheckCommentText(const std::string& text);

/// One tag field of a header line: TAB, tag, ':' and value (both checked
/// with CheckHeaderText).
std::string FormatSamTagField(const std::string& tag, const std::string& value);

/// Tag (first two characters) and value (from the fourth character on) of a
/// header field; std::out_of_range for a field shorter than three characters.
std::pair<std::string, std::string> SplitTagField(const std::string& field);

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
