/*
 * Converts BAM headers between SAM header text, an in-memory BamHeader and htslib's bam_hdr_t. A
 * BamHeader is a handle to shared private data: the @HD values, @SQ entries in order with a
 * name-to-position index, read groups and programs keyed by ID, and comments. Clone gives an
 * independent copy of that data. ParseSamText reads the text form, and ToSamText writes it back,
 * filling unset @HD values with defaults. Merge joins another header's read groups, programs and
 * comments after checking that the two headers can be combined. Going to htslib, CheckForHtslib
 * first rejects what htslib would refuse, then htslib parses the text and the same text is set on
 * the result.
 */
#include "header/BamHeader.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <stdexcept>

#include <htslib/hts.h>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {
namespace {

// The record types and @HD tags this parser handles; the zq tag carries the format version checked
// against MinimumZqBamVersion.
const std::string kHD{"@HD"};
const std::string kSQ{"@SQ"};
const std::string kRG{"@RG"};
const std::string kPG{"@PG"};
const std::string kCO{"@CO"};
const std::string kVN{"VN"};
const std::string kSO{"SO"};
const std::string kZQ{"zq"};

void ParseHeaderLine(const std::string& line, BamHeader& header)
{
    // substr(4) drops the record type and its tab, so "@HD\tSO:coordinate" leaves "SO:coordinate".
    // Tags other than VN, SO and zq are ignored.
    const auto fields = internal::SplitFields(line.substr(4), '\t');
    for (const auto& field : fields) {
        auto [tag, value] = internal::SplitTagField(field);
        if (tag == kVN) {
            header.Version(std::move(value));
        } else if (tag == kSO) {
            header.SortOrder(std::move(value));
        } else if (tag == kZQ) {
            // Goes through SetZqBamVersion, so a zq value older than the minimum makes parsing
            // throw.
            header.SetZqBamVersion(value);
        }
    }
    if (header.Version().empty()) {
        header.Version(hts_version());
    }
}

// A zq text is compatible when it parses and is not older than the minimum;
// a parse error leaves the merge with that error.
bool IsCompatibleZq(const std::string& zq)
{
    return !(FormatVersion::Parse(zq) < MinimumZqBamVersion);
}

void CheckTagKeys(const std::map<std::string, std::string>& custom, const std::string& line)
{
    for (const auto& [tag, value] : custom) {
        // Custom tags are keyed by their two-letter name, such as "XY"; a key of any other length
        // cannot form a SAM "XY:value" field.
        if (tag.size() != 2) {
            throw std::runtime_error{"invalid BAM header: malformed tag key '" +
                                     Utility::BoundedText(tag) + "' in " + line +
                                     " line (tags have two characters)"};
        }
    }
}

// The LN value as BAM stores it: a plain decimal number that fits its
// signed 32-bit field. Anything else would leave the binary reference table
// disagreeing with the header text.
bool IsStorableLength(const std::string& length)
{
    // More than ten characters can never fit, since the largest allowed value, 2147483647, has ten
    // digits. The digit loop also keeps signs and spaces from reaching stoll, which would
    // otherwise accept them.
    if (length.empty() || length.size() > 10) return false;
    for (const char c : length) {
        if (c < '0' || c > '9') return false;
    }
    // Ten digits always fit in long long, so stoll cannot overflow here. For example, "2147483648"
    // passes the digit checks but fails this bound.
    return std::stoll(length) <= 2147483647LL;
}

// The problems htslib's header parser refuses (or would store wrongly),
// named before htslib sees them so that the caller learns which line is at
// fault.
void CheckForHtslib(const BamHeader& header)
{
    // Names seen so far, used to catch a repeated SN. AddSequenceEntry itself accepts duplicate
    // names and points the index at the later entry.
    std::set<std::string> names;
    // The checks run in order: name, presence of the length, format of the length, uniqueness,
    // then tag keys. The first failing rule of the first bad line is the one reported.
    for (const auto& sequence : header.Sequences()) {
        if (sequence.Name().empty()) {
            throw std::runtime_error{"invalid BAM header: @SQ line without a name (SN)"};
        }
        const std::string name = Utility::BoundedText(sequence.Name());
        if (sequence.Length().empty()) {
            throw std::runtime_error{"invalid BAM header: @SQ line '" + name +
                                     "' has no length (LN)"};
        }
        if (!IsStorableLength(sequence.Length())) {
            throw std::runtime_error{"invalid BAM header: @SQ line '" + name +
                                     "' has a length (LN) that is not a number from 0 to "
                                     "2147483647: '" +
                                     Utility::BoundedText(sequence.Length()) + "'"};
        }
        if (!names.insert(sequence.Name()).second) {
            throw std::runtime_error{"invalid BAM header: duplicate @SQ name '" + name + "'"};
        }
        CheckTagKeys(sequence.CustomTags(), "@SQ");
    }
    for (const auto& readGroup : header.ReadGroupList()) {
        CheckTagKeys(readGroup.CustomTags(), "@RG");
    }
    for (const auto& program : header.ProgramList()) {
        CheckTagKeys(program.CustomTags(), "@PG");
    }
}

// Gives the header its SAM text at once, NUL-terminated, with l_text not
// counting the NUL, instead of leaving it empty until htslib renders it from
// the parsed lines. The buffer comes from malloc because htslib frees it, on
// destruction or when it renders the text anew from those same lines.
void SetText(bam_hdr_t& hdr, const std::string& text)
{
    // calloc zero-fills, so the byte after the copied text is already the terminating NUL.
    char* copy = static_cast<char*>(std::calloc(text.size() + 1, 1));
    if (copy == nullptr) {
        throw std::bad_alloc{};
    }
    std::memcpy(copy, text.data(), text.size());
    // The previous text belongs to the header and is freed before the pointer is replaced.
    std::free(hdr.text);
    hdr.text = copy;
    hdr.l_text = text.size();
}

}  // namespace

namespace internal {

void HtslibHeaderDeleter::operator()(bam_hdr_t* hdr) const
{
    if (hdr != nullptr) {
        bam_hdr_destroy(hdr);
    }
}

}  // namespace internal

BamHeader::BamHeader() : d_{std::make_shared<internal::BamHeaderPrivate>()} {}

BamHeader::BamHeader(std::shared_ptr<internal::BamHeaderPrivate> d) : d_{std::move(d)} {}

BamHeader::BamHeader(BamHeader&& other) noexcept : d_{other.d_} {}

BamHeader& BamHeader::operator=(BamHeader&& other) noexcept
{
    d_ = other.d_;
    return *this;
}

BamHeader BamHeader::ParseSamText(const std::string& samText)
{
    BamHeader header;
    const auto lines = internal::SplitFields(samText, '\n');
    for (const auto& line : lines) {
        // A useful line needs a record type, a tab and at least one more character, so lines of
        // four characters or fewer are skipped. Unknown record types fall through every branch and
        // are skipped too.
        if (line.size() <= 4) continue;
        const std::string type = line.substr(0, 3);
        if (type == kHD) {
            ParseHeaderLine(line, header);
        } else if (type == kSQ) {
            header.AddSequenceEntry(SequenceEntry::FromSamText(line));
        } else if (type == kRG) {
            header.AddReadGroupEntry(ReadGroupEntry::FromSamText(line));
        } else if (type == kPG) {
            header.AddProgramEntry(ProgramEntry::FromSamText(line));
        } else if (type == kCO) {
            // A comment keeps everything after "@CO" and its tab, so "@CO\tfree text" stores "free
            // text".
            header.d_->comments.push_back(line.substr(4));
        }
    }
    return header;
}

std::string BamHeader::ToSamText() const
{
    // Unset @HD values get defaults only in the output text: the htslib version, sort order
    // "unknown" and the current zq version. The stored fields stay empty.
    const std::string version = d_->version.empty() ? std::string{hts_version()} : d_->version;
    const std::string sortOrder = d_->sortOrder.empty() ? std::string{"unknown"} : d_->sortOrder;
    const std::string zq =
        d_->zqBamVersion.empty() ? CurrentZqBamVersion.ToString() : d_->zqBamVersion;

    std::string text{kHD};
    text += internal::FormatSamTagField(kVN, version);
    text += internal::FormatSamTagField(kSO, sortOrder);
    text += internal::FormatSamTagField(kZQ, zq);
    text += '\n';

    // Sequences are written in insertion order, matching the positions SequenceIndex reports.
    for (const auto& sequence : d_->sequences) {
        text += sequence.ToSamText();
        text += '\n';
    }
    for (const auto& [id, readGroup] : d_->readGroups) {
        text += readGroup.ToSamText();
        text += '\n';
    }
    for (const auto& [id, program] : d_->programs) {
        text += program.ToSamText();
        text += '\n';
    }
    for (const auto& comment : d_->comments) {
        // Each comment goes through CheckCommentText before it is appended, so if that check
        // throws, no text is returned.
        internal::CheckCommentText(comment);
        text += kCO;
        text += '\t';
        text += comment;
        text += '\n';
    }
    return text;
}

BamHeader BamHeader::Clone() const
{
    // Copies the private data into a new shared block, so changes to the clone do not reach this
    // header.
    return BamHeader{std::make_shared<internal::BamHeaderPrivate>(*d_)};
}

BamHeader& BamHeader::Merge(const BamHeader& other)
{
    // Every check runs before the first change, so a refused merge leaves
    // both headers as they were.
    const bool sortOrdersMatch = d_->sortOrder == other.d_->sortOrder;
    // Either side below the minimum refuses the merge, even when this header's own version is
    // current.
    const bool versionsMatch =
        IsCompatibleZq(d_->zqBamVersion) && IsCompatibleZq(other.d_->zqBamVersion);
    // Sequence lists must be equal only when this header is coordinate sorted. Sort orders must
    // also match, so other is then coordinate sorted too.
    const bool sequencesMatch =
        d_->sortOrder != "coordinate" || d_->sequences == other.d_->sequences;

    if (!sortOrdersMatch || !versionsMatch || !sequencesMatch) {
        // Every failed check is listed in one message, one line each.
        std::string message{"could not merge BAM headers:\n"};
        if (!sortOrdersMatch) {
            message += "  mismatched sort orders (@HD:SO) : (" +
                       Utility::BoundedText(d_->sortOrder) + ", " +
                       Utility::BoundedText(other.d_->sortOrder) + ")\n";
        }
        if (!versionsMatch) {
            message += "  incompatible Zorvik BAM versions (@HD:zq) : (" +
                       Utility::BoundedText(d_->zqBamVersion) + ", " +
                       Utility::BoundedText(other.d_->zqBamVersion) + ")\n";
        }
        if (!sequencesMatch) {
            message += "  mismatched sequence lists (@SQ entries)\n";
        }
        throw std::runtime_error{message};
    }

    // Copies first: other may share this header's data.
    const auto readGroups = other.ReadGroupList();
    const auto programs = other.ProgramList();
    const auto comments = other.d_->comments;
    for (const auto& readGroup : readGroups) {
        // emplace keeps this header's entry when an ID is already present, so for a read group ID
        // found in both headers, this header's version survives.
        d_->readGroups.emplace(readGroup.Id(), readGroup);
    }
    for (const auto& program : programs) {
        d_->programs.emplace(program.Id(), program);
    }
    // Comments are appended without deduplication. Merging a header with itself doubles its
    // comments but leaves its read groups and programs unchanged.
    d_->comments.insert(d_->comments.end(), comments.begin(), comments.end());
    return *this;
}

BamHeader& BamHeader::operator+=(const BamHeader& other) { return Merge(other); }

const std::string& BamHeader::Version() const { return d_->version; }
const std::string& BamHeader::ZqBamVersion() const { return d_->zqBamVersion; }
const std::string& BamHeader::SortOrder() const { return d_->sortOrder; }

BamHeader& BamHeader::Version(std::string version)
{
    d_->version = std::move(version);
    return *this;
}

BamHeader& BamHeader::SortOrder(std::string sortOrder)
{
    d_->sortOrder = std::move(sortOrder);
    return *this;
}

BamHeader& BamHeader::SetZqBamVersion(const std::string& version)
{
    d_->zqBamVersion = version;
    const FormatVersion parsed = FormatVersion::Parse(version);
    // A version equal to the minimum is accepted; only strictly older versions throw.
    if (parsed < MinimumZqBamVersion) {
        throw std::runtime_error{"invalid Zorvik BAM version number (" + parsed.ToString() +
                                 ") is older than the minimum supported version (" +
                                 MinimumZqBamVersion.ToString() + ")"};
    }
    return *this;
}

// Returns a copy of the entry and throws when the ID is absent; HasReadGroup answers the same
// question without throwing.
ReadGroupEntry BamHeader::FindReadGroup(const std::string& id) const
{
    const auto found = d_->readGroups.find(id);
    if (found == d_->readGroups.end()) {
        throw std::runtime_error{"read group ID not found"};
    }
    return found->second;
}

bool BamHeader::HasReadGroup(const std::string& id) const
{
    return d_->readGroups.find(id) != d_->readGroups.end();
}

// Copies the entries in the container's iteration order; ReadGroupIds lists the keys in that same
// order.
std::vector<ReadGroupEntry> BamHeader::ReadGroupList() const
{
    std::vector<ReadGroupEntry> result;
    result.reserve(d_->readGroups.size());
    for (const auto& [id, entry] : d_->readGroups) {
        result.push_back(entry);
    }
    return result;
}

std::vector<std::string> BamHeader::ReadGroupIds() const
{
    std::vector<std::string> result;
    result.reserve(d_->readGroups.size());
    for (const auto& [id, entry] : d_->readGroups) {
        result.push_back(id);
    }
    return result;
}

BamHeader& BamHeader::AddReadGroupEntry(ReadGroupEntry entry)
{
    // The id is read before the entry is moved into the map. An entry with an existing ID replaces
    // the old one.
    const std::string id = entry.Id();
    d_->readGroups[id] = std::move(entry);
    return *this;
}

BamHeader& BamHeader::SetReadGroupList(std::vector<ReadGroupEntry> entries)
{
    // Clears first, so the result holds only the given entries; of two entries with one ID, the
    // later wins.
    d_->readGroups.clear();
    for (auto& entry : entries) {
        AddReadGroupEntry(std::move(entry));
    }
    return *this;
}

ProgramEntry BamHeader::FindProgram(const std::string& id) const
{
    const auto found = d_->programs.find(id);
    if (found == d_->programs.end()) {
        throw std::runtime_error{"program ID not found"};
    }
    return found->second;
}

bool BamHeader::HasProgram(const std::string& id) const
{
    return d_->programs.find(id) != d_->programs.end();
}

std::vector<ProgramEntry> BamHeader::ProgramList() const
{
    std::vector<ProgramEntry> result;
    result.reserve(d_->programs.size());
    for (const auto& [id, entry] : d_->programs) {
        result.push_back(entry);
    }
    return result;
}

std::vector<std::string> BamHeader::ProgramIds() const
{
    std::vector<std::string> result;
    result.reserve(d_->programs.size());
    for (const auto& [id, entry] : d_->programs) {
        result.push_back(id);
    }
    return result;
}

BamHeader& BamHeader::AddProgramEntry(ProgramEntry entry)
{
    const std::string id = entry.Id();
    d_->programs[id] = std::move(entry);
    return *this;
}

// Same replace-all rule as SetReadGroupList, but the entries are copied instead of moved.
BamHeader& BamHeader::SetProgramList(const std::vector<ProgramEntry>& entries)
{
    d_->programs.clear();
    for (const auto& entry : entries) {
        d_->programs[entry.Id()] = entry;
    }
    return *this;
}

const std::vector<SequenceEntry>& BamHeader::Sequences() const { return d_->sequences; }

// Returns the position the name got in AddSequenceEntry, and throws when the name is unknown.
int32_t BamHeader::SequenceIndex(const std::string& name) const
{
    const auto found = d_->sequenceIndex.find(name);
    if (found == d_->sequenceIndex.end()) {
        throw std::runtime_error{"sequence not found"};
    }
    return found->second;
}

bool BamHeader::HasSequence(const std::string& name) const
{
    return d_->sequenceIndex.find(name) != d_->sequenceIndex.end();
}

SequenceEntry BamHeader::FindSequence(const std::string& name) const
{
    const auto found = d_->sequenceIndex.find(name);
    if (found == d_->sequenceIndex.end()) {
        // Unlike SequenceIndex, a missing name yields a default entry instead of throwing.
        return SequenceEntry{};
    }
    return d_->sequences.at(static_cast<size_t>(found->second));
}

std::vector<std::string> BamHeader::SequenceNames() const
{
    std::vector<std::string> result;
    result.reserve(d_->sequences.size());
    for (const auto& sequence : d_->sequences) {
        result.push_back(sequence.Name());
    }
    return result;
}

BamHeader& BamHeader::AddSequenceEntry(SequenceEntry entry)
{
    const std::string name = entry.Name();
    d_->sequences.push_back(std::move(entry));
    // The index stores the new last position, so the third sequence added gets 2. A repeated name
    // keeps both entries but points the index at the newest.
    d_->sequenceIndex[name] = static_cast<int32_t>(d_->sequences.size() - 1);
    return *this;
}

BamHeader& BamHeader::SetSequenceList(std::vector<SequenceEntry> entries)
{
    // Clears both the list and the index, so positions restart at 0.
    ClearSequences();
    for (auto& entry : entries) {
        AddSequenceEntry(std::move(entry));
    }
    return *this;
}

BamHeader& BamHeader::ClearSequences()
{
    // Both are cleared together so the index never points past the list.
    d_->sequences.clear();
    d_->sequenceIndex.clear();
    return *this;
}

const std::vector<std::string>& BamHeader::Comments() const { return d_->comments; }

BamHeader& BamHeader::AddComment(std::string comment)
{
    d_->comments.push_back(std::move(comment));
    return *this;
}

BamHeader& BamHeader::SetComments(std::vector<std::string> comments)
{
    d_->comments = std::move(comments);
    return *this;
}

// Reads the header through htslib's text form rather than its binary fields.
BamHeader BamHeaderFromHtslib(const bam_hdr_t* hdr)
{
    if (hdr == nullptr) {
        throw std::runtime_error{"invalid BAM header"};
    }
    // sam_hdr_str is not const-correct; it only reads (and may build) the text.
    auto* mutableHdr = const_cast<bam_hdr_t*>(hdr);
    const size_t length = sam_hdr_length(mutableHdr);
    const char* text = sam_hdr_str(mutableHdr);
    // A missing text, or one of zero length, gives an empty default header rather than an error.
    if (text == nullptr || length == 0) {
        return BamHeader{};
    }
    return BamHeader::ParseSamText(std::string(text, length));
}

std::shared_ptr<bam_hdr_t> HtslibHeaderFromBamHeader(const BamHeader& header)
{
    // Must run before sam_hdr_parse, because the error thrown below cannot say which line was at
    // fault.
    CheckForHtslib(header);
    const std::string text = header.ToSamText();
    bam_hdr_t* raw = sam_hdr_parse(text.size(), text.c_str());
    if (raw == nullptr) {
        throw std::runtime_error{
            "invalid BAM header: htslib refused the SAM header text (malformed tag or value)"};
    }
    // The shared pointer owns the header from here on, so an exception in a later step, such as
    // bad_alloc from SetText, does not leak it.
    std::shared_ptr<bam_hdr_t> result{raw, internal::HtslibHeaderDeleter{}};
    result->ignore_sam_err = 0;
    // The same text htslib parsed is installed as the header text, so it matches the parsed lines.
    SetText(*result, text);
    return result;
}

}  // namespace BAM
}  // namespace Zorvik
