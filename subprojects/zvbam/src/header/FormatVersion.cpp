/*
 * Parses, prints and orders three-number versions, and holds the current and minimum zq versions.
 * Parse cuts the text at dots, reads up to three numbers and fills missing ones with 0, so the
 * result can go straight into operator< and operator== for checks against MinimumZqBamVersion.
 */
#include "header/FormatVersion.h"

#include <stdexcept>

#include "header/HeaderText.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {

const FormatVersion CurrentZqBamVersion{3, 0, 5};
const FormatVersion MinimumZqBamVersion{3, 0, 1};

FormatVersion::FormatVersion(const int32_t major, const int32_t minor, const int32_t revision)
    : major_{major}, minor_{minor}, revision_{revision}
{}

namespace {

std::runtime_error Unparsable(const std::string& text)
{
    return std::runtime_error{"invalid version number (" + Utility::BoundedText(text) +
                              "): failed to parse"};
}

}  // namespace

// Example: "3.1" gives fields "3" and "1" and so 3.1.0. std::stoi reads leading digits, so "3a" is
// read as 3. "3..5" has an empty middle field, and "x" has no digits; std::stoi throws
// std::invalid_argument for both. A number too large for int throws std::out_of_range. Both derive
// from std::logic_error, so one catch turns them all into the "failed to parse" error.
FormatVersion FormatVersion::Parse(const std::string& text)
{
    const auto fields = internal::SplitFields(text, '.');
    if (fields.empty()) {
        throw Unparsable(text);
    }

    int32_t numbers[3] = {0, 0, 0};
    try {
        for (size_t i = 0; i < fields.size() && i < 3; ++i) {
            numbers[i] = std::stoi(fields[i]);
        }
    } catch (const std::logic_error&) {
        throw Unparsable(text);
    }

    // std::stoi accepts a sign, so "-1.0" parses to -1 and is refused only here.
    if (numbers[0] < 0 || numbers[1] < 0 || numbers[2] < 0) {
        throw std::runtime_error{"version cannot contain negative numbers"};
    }
    return FormatVersion{numbers[0], numbers[1], numbers[2]};
}

std::string FormatVersion::ToString() const
{
    return std::to_string(major_) + '.' + std::to_string(minor_) + '.' +
           std::to_string(revision_);
}

// Compares major, then minor, then revision: 3.0.5 < 3.1.0 because the minor numbers differ, so
// the revision is never looked at.
bool operator<(const FormatVersion& lhs, const FormatVersion& rhs)
{
    if (lhs.Major() != rhs.Major()) return lhs.Major() < rhs.Major();
    if (lhs.Minor() != rhs.Minor()) return lhs.Minor() < rhs.Minor();
    return lhs.Revision() < rhs.Revision();
}

bool operator==(const FormatVersion& lhs, const FormatVersion& rhs)
{
    return lhs.Major() == rhs.Major() && lhs.Minor() == rhs.Minor() &&
           lhs.Revision() == rhs.Revision();
}

}  // namespace BAM
}  // namespace Zorvik
