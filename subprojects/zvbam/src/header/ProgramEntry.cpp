/*
 * Converts one @PG line to and from a ProgramEntry. FromSamText cuts the line after its prefix
 * into TAB-separated tag fields, stores the six known tags in their members and puts every other
 * tag into the custom map. ToSamText writes the known tags back in a fixed order and the custom
 * tags after them. Each setter returns *this so calls can be chained.
 */
#include "header/ProgramEntry.h"

#include <stdexcept>

#include "header/HeaderText.h"

namespace Zorvik {
namespace BAM {
namespace {

// Used only when writing. FromSamText skips the first four characters without checking that they
// hold this prefix.
const std::string kPrefix{"@PG"};
const std::string kCL{"CL"};
const std::string kDS{"DS"};
const std::string kID{"ID"};
const std::string kPN{"PN"};
const std::string kPP{"PP"};
const std::string kVN{"VN"};

}  // namespace

ProgramEntry::ProgramEntry() = default;

ProgramEntry::ProgramEntry(std::string id) : id_{std::move(id)} {}

ProgramEntry ProgramEntry::FromSamText(const std::string& samText)
{
    // substr(4) drops "@PG" and the TAB after it. Text shorter than four characters makes substr
    // throw std::out_of_range. An empty field, as from two TABs in a row, makes SplitTagField
    // throw std::out_of_range. When a tag appears twice, the later value wins.
    const auto fields = internal::SplitFields(samText.substr(4), '\t');
    ProgramEntry entry;
    for (const auto& field : fields) {
        auto [tag, value] = internal::SplitTagField(field);
        if (tag == kID) {
            entry.id_ = std::move(value);
        } else if (tag == kCL) {
            entry.commandLine_ = std::move(value);
        } else if (tag == kDS) {
            entry.description_ = std::move(value);
        } else if (tag == kPN) {
            entry.name_ = std::move(value);
        } else if (tag == kPP) {
            entry.previousProgramId_ = std::move(value);
        } else if (tag == kVN) {
            entry.version_ = std::move(value);
        } else {
            // Custom tags are keyed by their two-character tag, so a repeated custom tag keeps
            // only its last value.
            entry.custom_[tag] = std::move(value);
        }
    }
    return entry;
}

std::string ProgramEntry::ToSamText() const
{
    std::string text{kPrefix};
    // ID is written even when empty, for example "@PG\tID:". The other known tags are written only
    // when they are non-empty, so a line read with "PN:" writes back without any PN field.
    text += internal::FormatSamTagField(kID, id_);
    if (!name_.empty()) text += internal::FormatSamTagField(kPN, name_);
    if (!version_.empty()) text += internal::FormatSamTagField(kVN, version_);
    if (!description_.empty()) text += internal::FormatSamTagField(kDS, description_);
    if (!previousProgramId_.empty()) text += internal::FormatSamTagField(kPP, previousProgramId_);
    if (!commandLine_.empty()) text += internal::FormatSamTagField(kCL, commandLine_);
    // std::map gives the custom tags in sorted tag order. A line read and written again can
    // therefore have its custom tags in a different order than before.
    for (const auto& [tag, value] : custom_) {
        text += internal::FormatSamTagField(tag, value);
    }
    return text;
}

const std::string& ProgramEntry::CommandLine() const { return commandLine_; }
const std::string& ProgramEntry::Description() const { return description_; }
const std::string& ProgramEntry::Id() const { return id_; }
const std::string& ProgramEntry::Name() const { return name_; }
const std::string& ProgramEntry::PreviousProgramId() const { return previousProgramId_; }
const std::string& ProgramEntry::Version() const { return version_; }
const std::map<std::string, std::string>& ProgramEntry::CustomTags() const { return custom_; }

ProgramEntry& ProgramEntry::CommandLine(std::string commandLine)
{
    commandLine_ = std::move(commandLine);
    return *this;
}

ProgramEntry& ProgramEntry::Description(std::string description)
{
    description_ = std::move(description);
    return *this;
}

ProgramEntry& ProgramEntry::Id(std::string id)
{
    id_ = std::move(id);
    return *this;
}

ProgramEntry& ProgramEntry::Name(std::string name)
{
    name_ = std::move(name);
    return *this;
}

ProgramEntry& ProgramEntry::PreviousProgramId(std::string id)
{
    previousProgramId_ = std::move(id);
    return *this;
}

ProgramEntry& ProgramEntry::Version(std::string version)
{
    version_ = std::move(version);
    return *this;
}

ProgramEntry& ProgramEntry::CustomTags(std::map<std::string, std::string> custom)
{
    custom_ = std::move(custom);
    return *this;
}

}  // namespace BAM
}  // namespace Zorvik
