/*
 * Builds and prints a command-line tool's help and version text from an Interface. HelpText writes
 * the usage line and the optional description. It then writes each option group, with the group
 * titled "Options" moved to the end, followed by the positional arguments. Each option and
 * argument line goes through FormatLine, which pads the label to a shared column set by the
 * longest visible option names and wraps the text with WrapText to the remaining width. Option
 * details come from each option's JSON fields: names, hidden, description and defaultValue.
 */
#include "cli/Help.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace Zorvik {
namespace CLI {
namespace internal {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// One-character names get a single dash and longer ones two, joined by commas; names "h" and
// "help" give "-h,--help".
std::string NamesText(const Option& option)
{
    std::string text;
    for (const auto& name : option.Json().at("names").get<std::vector<std::string>>()) {
        if (!text.empty()) text += ',';
        text += (name.size() == 1 ? "-" : "--") + name;
    }
    return text;
}

// Null, boolean and empty-string defaults show nothing. Floats are printed through a stream as
// float with its default precision, so 2.5 shows as " [2.5]". Any other value uses the JSON dump,
// so a string default keeps its quotes.
std::string DefaultSuffix(const nlohmann::json& value)
{
    if (value.is_null() || value.is_boolean()) return std::string{};
    if (value.is_string() && value.get<std::string>().empty()) return std::string{};
    if (value.is_number_float()) {
        std::ostringstream out;
        out << static_cast<float>(value.get<double>());
        return " [" + out.str() + "]";
    }
    return " [" + value.dump() + "]";
}

// The column is the length of the longest visible names text plus one, and hidden options are
// skipped; "-h,--help" gives 10. It never drops below 1.
size_t ColumnWidth(const Interface& iface)
{
    size_t longest = 0;
    for (const auto& option : iface.Options()) {
        if (option.Json().at("hidden").get<bool>()) continue;
        longest = std::max(longest, NamesText(option).size() + 1);
    }
    return longest == 0 ? 1 : longest;
}

// The description and its default suffix are wrapped together as one text.
std::string OptionLine(const Option& option, size_t column, size_t outputWidth)
{
    const auto& json = option.Json();
    const std::string text =
        json.at("description").get<std::string>() + DefaultSuffix(json.at("defaultValue"));
    return FormatLine(NamesText(option), column, text, outputWidth);
}

std::string GroupBlock(const Interface& iface, const std::string& title, size_t column,
                       size_t outputWidth)
{
    // An empty group produces nothing, not even its title.
    const auto options = iface.GroupOptions(title);
    if (options.empty()) return std::string{};
    std::string block = title + ":\n";
    for (const auto& option : options) {
        // Hidden options are left out, but the title still prints even if every option in the
        // group is hidden.
        if (!option.Json().at("hidden").get<bool>()) block += OptionLine(option, column, outputWidth);
    }
    return block + "\n";
}

}  // namespace

// A reported width of 0 or 1 also falls back to 79, so the subtraction below never returns 0.
size_t OutputWidth()
{
    struct winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col < 2) return 79;
    return static_cast<size_t>(size.ws_col) - 1;
}

// Each pass scans from start and ends a piece at the first of four events: passing width with a
// space already seen (cut at the last space and drop it), reaching width with no space seen (hard
// cut), the end of the text, or a line feed. Example with width 5: "aaa bbb ccc" gives "aaa",
// "bbb", "ccc".
std::vector<std::string> WrapText(const std::string& text, size_t width)
{
    std::vector<std::string> pieces;
    const size_t n = text.size();
    size_t start = 0;
    while (start < n) {
        bool seenSpace = false;
        size_t lastSpace = 0;
        size_t next = n;
        for (size_t i = start; i < n; ++i) {
            const size_t length = i - start + 1;
            if (IsSpace(text[i])) {
                seenSpace = true;
                lastSpace = i;
            }
            if (length > width && seenSpace) {
                pieces.push_back(text.substr(start, lastSpace - start));
                next = lastSpace + 1;
                break;
            }
            if (width >= 1 && length >= width && !seenSpace) {
                pieces.push_back(text.substr(start, i - start + 1));
                next = i + 1;
                break;
            }
            // The end-of-text check runs before the line-feed check, so a line feed at the very
            // end stays in the last piece.
            if (i == n - 1) {
                pieces.push_back(text.substr(start));
                return pieces;
            }
            if (text[i] == '\n') {
                pieces.push_back(text.substr(start, i - start));
                next = i + 1;
                break;
            }
        }
        // At most one more whitespace character after a cut is skipped, so the next piece does not
        // begin with it.
        if (next < n && IsSpace(text[next])) ++next;
        start = next;
    }
    return pieces;
}

std::string FormatLine(const std::string& label, size_t column, const std::string& text,
                       size_t outputWidth)
{
    // The label is cut to column bytes and padded to 2 + column, and one space follows. The indent
    // is therefore column + 3: a column of 10 leaves 66 bytes per piece at width 79.
    std::string prefix = "  " + label.substr(0, column);
    prefix.resize(2 + column, ' ');
    prefix += ' ';
    const size_t indent = prefix.size();
    // When the indent equals the output width, width is 0 and WrapText cuts at every space.
    const size_t width = outputWidth > indent ? outputWidth - indent : 0;
    // A terminal narrower than the indentation: only line feeds break the text.
    const size_t effectiveWidth = indent > outputWidth ? std::string::npos : width;

    const auto pieces = WrapText(text, effectiveWidth);
    // An empty description still produces the padded label line.
    if (pieces.empty()) return prefix + "\n";
    std::string result;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Continuation lines start with blanks only, as wide as the indent.
        result += (i == 0 ? prefix : std::string(indent, ' '));
        result += pieces[i];
        result += '\n';
    }
    return result;
}

std::string HelpText(const Interface& iface, size_t outputWidth)
{
    std::string text = "Usage: " + iface.ApplicationName();
    // "[options]" appears whenever any option exists, including hidden ones.
    if (!iface.Options().empty()) text += " [options]";
    for (const auto& arg : iface.PositionalArguments())
        text += " " + arg.syntax;
    text += "\n";
    if (!iface.ApplicationDescription().empty()) text += iface.ApplicationDescription() + "\n";
    text += "\n";

    const size_t column = ColumnWidth(iface);
    for (const auto& title : iface.Groups()) {
        // All other groups come first in the Interface's order, and "Options" is written last.
        if (title != "Options") text += GroupBlock(iface, title, column, outputWidth);
    }
    if (std::find(iface.Groups().begin(), iface.Groups().end(), "Options") != iface.Groups().end())
        text += GroupBlock(iface, "Options", column, outputWidth);
    else if (!iface.Options().empty())
        iface.GroupOptions("Options");  // fails with std::out_of_range, as the layout requires it

    // Argument lines use the options' column, so longer argument names are cut to it.
    if (!iface.PositionalArguments().empty()) {
        text += "Arguments:\n";
        for (const auto& arg : iface.PositionalArguments())
            text += FormatLine(arg.name, column, arg.description, outputWidth);
    }
    return text;
}

}  // namespace internal

void PrintHelp(const Interface& interface, std::ostream& out)
{
    // The terminal width is measured each time help is printed.
    const std::string text = internal::HelpText(interface, internal::OutputWidth());
    out << text << '\n';
    out.flush();
}

void PrintVersion(const Interface& interface, std::ostream& out)
{
    out << interface.ApplicationName() << ' ' << interface.ApplicationVersion() << '\n';
    out.flush();
}

}  // namespace CLI
}  // namespace Zorvik
