/*
 * Holds one @SQ reference-sequence header line as text fields and converts it to and from SAM
 * text. FromSamText splits the line into tag:value fields and files each under its known tag or,
 * failing that, in the custom map. ToSamText writes them back in a fixed tag order, followed by
 * the custom tags. Every value, the length included, is stored as text, and only IsValid
 * interprets the length.
 */
#include "header/SequenceEntry.h"

#include <cstdlib>
#include <limits>

#include "header/HeaderText.h"

namespace Zorvik {
namespace BAM {
namespace {

const std::string kPrefix{"@SQ"};
const std::string kSN{"SN"};
const std::string kLN{"LN"};
const std::string kAS{"AS"};
const std::string kM5{"M5"};
const std::string kSP{"SP"};
const std::string kUR{"UR"};

}  // namespace

SequenceEntry::SequenceEntry() = default;

SequenceEntry::SequenceEntry(std::string name, std::string length)
    : name_{std::move(name)}, length_{std::move(length)}
{}

SequenceEntry SequenceEntry::FromSamText(const std::string& samText)
{
    // substr(4) skips the "@SQ" prefix and the separator after it, so the text must be at least
    // four characters long or substr throws std::out_of_range.
    const auto fields = internal::SplitFields(samText.substr(4), '\t');
    SequenceEntry entry;
    for (const auto& field : fields) {
        // A repeated tag overwrites the earlier value, so only the last SN, LN or custom tag of a
        // given name survives.
        auto [tag, value] = internal::SplitTagField(field);
        if (tag == kSN) {
            entry.name_ = std::move(value);
        } else if (tag == kLN) {
            entry.length_ = std::move(value);
        } else if (tag == kAS) {
            entry.assemblyId_ = std::move(value);
        } else if (tag == kM5) {
            entry.checksum_ = std::move(value);
        } else if (tag == kSP) {
            entry.species_ = std::move(value);
        } else if (tag == kUR) {
            entry.uri_ = std::move(value);
        } else {
            entry.custom_[tag] = std::move(value);
        }
    }
    return entry;
}

std::string SequenceEntry::ToSamText() const
{
    std::string text{kPrefix};
    // SN is always written, even when empty, while the optional tags appear only when set; custom
    // tags come last in the map's sorted key order.
    text += internal::FormatSamTagField(kSN, name_);
    if (!length_.empty()) text += internal::FormatSamTagField(kLN, length_);
    if (!assemblyId_.empty()) text += internal::FormatSamTagField(kAS, assemblyId_);
    if (!checksum_.empty()) text += internal::FormatSamTagField(kM5, checksum_);
    if (!species_.empty()) text += internal::FormatSamTagField(kSP, species_);
    if (!uri_.empty()) text += internal::FormatSamTagField(kUR, uri_);
    for (const auto& [tag, value] : custom_) {
        text += internal::FormatSamTagField(tag, value);
    }
    return text;
}

bool SequenceEntry::IsValid() const
{
    if (name_.empty()) return false;
    // atoll yields 0 for text with no leading digits and stops at the first non-digit, so an empty
    // or non-numeric length counts as valid, "12abc" reads as 12, and "2147483648" fails the upper
    // bound.
    const long long length = std::atoll(length_.c_str());
    return length >= 0 && length <= std::numeric_limits<int32_t>::max();
}

const std::string& SequenceEntry::Name() const { return name_; }
const std::string& SequenceEntry::Length() const { return length_; }
const std::string& SequenceEntry::AssemblyId() const { return assemblyId_; }
const std::string& SequenceEntry::Checksum() const { return checksum_; }
const std::string& SequenceEntry::Species() const { return species_; }
const std::string& SequenceEntry::Uri() const { return uri_; }
const std::map<std::string, std::string>& SequenceEntry::CustomTags() const { return custom_; }

SequenceEntry& SequenceEntry::Name(std::string name)
{
    name_ = std::move(name);
    return *this;
}

SequenceEntry& SequenceEntry::Length(std::string length)
{
    length_ = std::move(length);
    return *this;
}

SequenceEntry& SequenceEntry::AssemblyId(std::string id)
{
    assemblyId_ = std::move(id);
    return *this;
}

SequenceEntry& SequenceEntry::Checksum(std::string checksum)
{
    checksum_ = std::move(checksum);
    return *this;
}

SequenceEntry& SequenceEntry::Species(std::string species)
{
    species_ = std::move(species);
    return *this;
}

SequenceEntry& SequenceEntry::Uri(std::string uri)
{
    uri_ = std::move(uri);
    return *this;
}

SequenceEntry& SequenceEntry::CustomTags(std::map<std::string, std::string> custom)
{
    custom_ = std::move(custom);
    return *this;
}

bool operator==(const SequenceEntry& lhs, const SequenceEntry& rhs)
{
    // All seven fields take part; custom tags compare as whole maps, so insertion order does not
    // matter but every key and value must match.
    return lhs.Name() == rhs.Name() && lhs.Length() == rhs.Length() &&
           lhs.AssemblyId() == rhs.AssemblyId() && lhs.Checksum() == rhs.Checksum() &&
           lhs.Species() == rhs.Species() && lhs.Uri() == rhs.Uri() &&
           lhs.CustomTags() == rhs.CustomTags();
}

bool operator!=(const SequenceEntry& lhs, const SequenceEntry& rhs) { return !(lhs == rhs); }

}  // namespace BAM
}  // namespace Zorvik
