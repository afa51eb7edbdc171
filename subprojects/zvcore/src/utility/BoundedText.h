#ifndef ZVCORE_UTILITY_BOUNDEDTEXT_H
#define ZVCORE_UTILITY_BOUNDEDTEXT_H

#include <cstddef>
#include <string>

namespace Zorvik {
namespace Utility {

/// How much of a value a message quotes: a value given in a resolved tool
/// contract may be as large as the file, and one line of the log should
/// still show what was wrong.
constexpr std::size_t MaxQuotedBytes = 200;

/// The text with its control bytes spelt out: a line feed as "\n", a TAB as
/// "\t", any other byte below 0x20 and DEL as "\x" and two hexadecimal
/// digits. Every other byte stays as it is. A value quoted so cannot end
/// the line that quotes it and start one of its own, shaped like a log line.
std::string EscapedControlBytes(const std::string& text);

/// The text as it stands when it holds at most MaxQuotedBytes bytes;
/// otherwise its first MaxQuotedBytes bytes (never cut inside a UTF-8
/// sequence) followed by "...". Control bytes are spelt out, after the cut.
std::string BoundedText(const std::string& text);

/// A path for a message: whole when it is shorter than the system's limit
/// on a path (PATH_MAX), so that any name a file can have shows in full;
/// a longer text, which names no file, as BoundedText gives it. Control
/// bytes are spelt out either way.
std::string QuotedPath(const std::string& path);

}  // namespace Utility
}  // namespace Zorvik

#endif  // ZVCORE_UTILITY_BOUNDEDTEXT_H
