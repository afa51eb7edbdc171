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

/// The text as it stands when it holds at most MaxQuotedBytes bytes;
/// otherwise its first MaxQuotedBytes bytes (never cut inside a UTF-8
/// sequence) followed by "...".
std::string BoundedText(const std::string& text);

/// A path for a message: whole when it is shorter than the system's limit
/// on a path (PATH_MAX), so that any name a file can have shows in full;
/// a longer text, which names no file, as BoundedText gives it.
std::string QuotedPath(const std::string& path);

}  // namespace Utility
}  // namespace Zorvik

#endif  // ZVCORE_UTILITY_BOUNDEDTEXT_H
