#ifndef ZVCORE_CLI_HELP_H
#define ZVCORE_CLI_HELP_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Interface.h"

namespace Zorvik {
namespace CLI {

/// Writes the tool's help text (usage, description, option groups, arguments)
/// followed by a line break, and flushes.
void PrintHelp(const Interface& interface, std::ostream& out);

/// Writes "<application name> <version>" and a line break, and flushes.
void PrintVersion(const Interface& interface, std::ostream& out);

namespace internal {

/// The columns of standard output less one; 79 when that is not a terminal.
size_t OutputWidth();

/// Cuts a description into the pieces that each fit in `width` bytes.
std::vector<std::string> WrapText(const std::string& text, size_t width);

/// One formatted option or argument line (with its continuation lines).
std::string FormatLine(const std::string& label, size_t column, const std::string& text,
                       size_t outputWidth);

/// The help text without the final line break that PrintHelp adds, with the
/// descriptions wrapped to `outputWidth`.
std::string HelpText(const Interface& interface, size_t outputWidth);

}  // namespace internal

}  // namespace CLI
}  // namespace Zorvik

#endif  // ZVCORE_CLI_HELP_H
