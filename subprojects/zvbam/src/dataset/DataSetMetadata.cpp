/*
 * Keeps a dataset's record count and total length as text children and sums them when datasets
 * merge. operator+= reads both sides through Sum, which trims XML layout space with TrimXmlSpace
 * and parses with ParseCount into unsigned 64-bit values. The sums are written back as plain
 * decimal text, so merged counts lose any padding or leading zeros.
 */
#include "dataset/DataSetMetadata.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {

using internal::XsdSchema;

namespace {

// A count read from a document may be laid out on lines of its own
// ("<NumRecords>\n  5\n</NumRecords>"); the white space around it is layout.
std::string TrimXmlSpace(const std::string& text)
{
    static const char* const space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    // Empty or all-space text gives "", which Sum treats as an unknown count.
    if (first == std::string::npos) return std::string{};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::uint64_t ParseCount(const std::string& rawText, const std::string& label)
{
    const std::string text = TrimXmlSpace(rawText);
    if (text.empty())
        throw std::runtime_error{"cannot merge dataset metadata: " + label +
                                 " is not a decimal count: '" + Utility::BoundedText(rawText) +
                                 "'"};
    std::uint64_t value = 0;
    for (const char c : text) {
        // The bound keeps value * 10 + 9 from wrapping, so a too-long number throws instead of
        // wrapping; signs and inner spaces also throw, as in "+5" or "1 2".
        if (c < '0' || c > '9' ||
            value > (std::numeric_limits<std::uint64_t>::max() - 9) / 10)
            throw std::runtime_error{"cannot merge dataset metadata: " + label +
                                     " is not a decimal count: '" +
                                     Utility::BoundedText(text) + "'"};
        // For "42": 0 * 10 + 4 = 4, then 4 * 10 + 2 = 42.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::string Sum(const std::string& mine, const std::string& theirs, const std::string& label)
{
    // For "5" and "7" the result is "12". A blank theirs returns mine unchanged and unparsed, and
    // a blank mine gives theirs reprinted, so " 007 " becomes "7".
    if (TrimXmlSpace(theirs).empty()) return mine;
    if (TrimXmlSpace(mine).empty()) return std::to_string(ParseCount(theirs, label));
    const std::uint64_t a = ParseCount(mine, label);
    const std::uint64_t b = ParseCount(theirs, label);
    if (a > std::numeric_limits<std::uint64_t>::max() - b)
        throw std::runtime_error{"cannot merge dataset metadata: " + label + " overflows"};
    return std::to_string(a + b);
}

}  // namespace

DataSetMetadata::DataSetMetadata(const std::string& numRecords, const std::string& totalLength)
    : internal::DataSetElement{"DataSetMetadata", XsdSchema::DATASETS}
{
    // TotalLength is added before NumRecords, the reverse of the parameter order, to keep the
    // child order.
    internal::DataSetElement length{"TotalLength"};
    length.Text(totalLength);
    AddChild(std::move(length));
    internal::DataSetElement records{"NumRecords"};
    records.Text(numRecords);
    AddChild(std::move(records));
}

DataSetMetadata& DataSetMetadata::operator+=(const DataSetMetadata& other)
{
    // Both sums are computed before anything changes, so a bad count leaves
    // this metadata as it was.
    const DataSetMetadata& self = *this;
    const std::string length =
        Sum(self.TextOfChild("TotalLength"), other.TextOfChild("TotalLength"), "TotalLength");
    const std::string records =
        Sum(self.TextOfChild("NumRecords"), other.TextOfChild("NumRecords"), "NumRecords");
    TextOfChild("TotalLength", length);
    TextOfChild("NumRecords", records);
    return *this;
}

}  // namespace BAM
}  // namespace Zorvik
