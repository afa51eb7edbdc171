/*
 * Reads and writes the record fields that come from the read name or from the tags that shadow it:
 * the reference name from the header, the hole number, the query start and end, and the aligned
 * start and end. A getter prefers its tag when the tag is present and otherwise parses the name.
 * The query-bound setters write the tag through CreateOrEditTag, reset the cached aligned
 * positions and rebuild the name with UpdateName, so the name follows the tags. AlignedStart and
 * AlignedEnd compute lazily from the query bounds and the clip runs of the stored CIGAR, and treat
 * -1 as not yet computed.
 */
#include "record/BamRecord.h"

#include <exception>
#include <stdexcept>

#include "record/SequenceUtils.h"

namespace Zorvik {
namespace BAM {

// An unmapped record throws runtime_error, and any id outside the header's sequence list throws
// out_of_range, including negative ids.
std::string BamRecord::ReferenceName() const
{
    if (!IsMapped())
        throw std::runtime_error{"unmapped record has no associated reference name"};
    const auto& sequences = header_.Sequences();
    const auto id = ReferenceId();
    if (id < 0 || static_cast<size_t>(id) >= sequences.size())
        throw std::out_of_range{"reference id " + std::to_string(id) +
                                " is not in the header's sequence list"};
    return sequences[static_cast<size_t>(id)].Name();
}

// The tag wins when it is present. Otherwise the second slash field of the name is the number:
// "m1/42/100_200" gives 42 and "transcript/7" gives 7. A field std::stoi cannot read throws.
int32_t BamRecord::HoleNumber() const
{
    const auto value = impl_.TagValue(BamRecordTag::HOLE_NUMBER);
    if (!value.IsNull()) return value.ToInt32();

    const auto name = FullName();
    const auto fields = internal::Split(name, '/');
    // Transcript names have exactly two slash fields and all other names exactly three, so a name
    // of any other shape throws before parsing.
    if (fields.at(0) == "transcript") {
        if (fields.size() != 2) throw std::runtime_error{"malformed transcript record name"};
    } else if (fields.size() != 3) {
        throw std::runtime_error{"malformed record name"};
    }
    return std::stoi(fields[1]);
}

// Unlike the query-bound setters, this writes only the tag and does not rebuild the name.
BamRecord& BamRecord::HoleNumber(int32_t holeNumber)
{
    CreateOrEditTag(BamRecordTag::HOLE_NUMBER, Tag{holeNumber}, impl_);
    return *this;
}

namespace {

// The start (first) or end (second) field of a name movie/zmw/start_end;
// 0 when the name cannot be read.
int32_t QueryPositionFromName(const std::string& name, bool wantStart)
{
    // Any failure, from the field counts or from std::stoi, is caught and yields 0. For example,
    // "m1/5/300_800" gives 300 for the start and 800 for the end.
    try {
        const auto fields = internal::Split(name, '/');
        if (fields.size() != 3) throw std::runtime_error{"malformed record name"};
        const auto parts = internal::Split(fields[2], '_');
        if (parts.size() != 2) throw std::runtime_error{"malformed record name"};
        return std::stoi(wantStart ? parts[0] : parts[1]);
    } catch (const std::exception&) {
        return 0;
    }
}

// The query start or end of a record without its qs/qe tag, read from its
// name; CCS and transcript names carry no query range.
int32_t QueryBoundaryFromName(const BamRecord& record, bool wantStart)
{
    // A record whose type cannot be determined yields 0, while CCS and transcript records throw
    // because their names carry no query range.
    RecordType type;
    try {
        type = record.Type();
    } catch (const std::exception&) {
        return 0;
    }
    const std::string which = wantStart ? "start" : "end";
    if (type == RecordType::CCS)
        throw std::runtime_error{"no query " + which + " for CCS read type"};
    if (type == RecordType::TRANSCRIPT)
        throw std::runtime_error{"no query " + which + " for transcript read type"};
    return QueryPositionFromName(record.FullName(), wantStart);
}

}  // namespace

int32_t BamRecord::QueryStart() const
{
    const auto value = impl_.TagValue(BamRecordTag::QUERY_START);
    if (!value.IsNull()) return value.ToInt32();
    return QueryBoundaryFromName(*this, true);
}

BamRecord& BamRecord::QueryStart(int32_t pos)
{
    CreateOrEditTag(BamRecordTag::QUERY_START, Tag{pos}, impl_);
    // The aligned positions are counted from the query start and end.
    ResetCachedPositions();
    UpdateName();
    return *this;
}

int32_t BamRecord::QueryEnd() const
{
    const auto value = impl_.TagValue(BamRecordTag::QUERY_END);
    if (!value.IsNull()) return value.ToInt32();
    return QueryBoundaryFromName(*this, false);
}

BamRecord& BamRecord::QueryEnd(int32_t pos)
{
    CreateOrEditTag(BamRecordTag::QUERY_END, Tag{pos}, impl_);
    // The aligned positions are counted from the query start and end.
    ResetCachedPositions();
    UpdateName();
    return *this;
}

// Forward example with length 100, qStart 1000, qEnd 1100 and CIGAR 10S85M5S: s=10 and e=95,
// giving 1010 and 1095. On the reverse strand the same record gives 1000+5=1005 and 1100-10=1090,
// because the right-hand clip lies at the native start.
void BamRecord::CalculateAlignedPositions() const
{
    ResetCachedPositions();
    if (!IsMapped()) return;

    const int32_t length = impl_.SequenceLength();
    int32_t qStart;
    int32_t qEnd;
    const auto type = Type();
    if (type == RecordType::CCS || type == RecordType::TRANSCRIPT) {
        qStart = 0;
        qEnd = length;
    } else {
        qStart = QueryStart();
        qEnd = QueryEnd();
    }
    // A query bound of -1 leaves both cached positions unset.
    if (qStart == -1 || qEnd == -1) return;

    // The stored CIGAR (not the long-CIGAR expansion): only its clip runs
    // at either end matter here.
    const auto cigar = impl_.CigarData();

    // A hard clip is accepted only before any soft-clipped bases or after all of them. A hard clip
    // between partial soft-clip runs marks the clipping as unusable with -1.
    int64_t s = 0;
    for (const auto& op : cigar) {
        if (op.Type() == CigarOperationType::SOFT_CLIP) {
            s += op.Length();
        } else if (op.Type() == CigarOperationType::HARD_CLIP) {
            if (s != 0 && s != length) {
                s = -1;
                break;
            }
        } else {
            break;
        }
    }

    int64_t e = length;
    for (auto it = cigar.rbegin(); it != cigar.rend(); ++it) {
        if (it->Type() == CigarOperationType::SOFT_CLIP) {
            e -= it->Length();
        } else if (it->Type() == CigarOperationType::HARD_CLIP) {
            if (e != 0 && e != length) {
                e = -1;
                break;
            }
        } else {
            break;
        }
    }
    // When soft clips from the right cover the whole read, e reaches 0 and is taken as the full
    // length.
    if (e == 0) e = length;
    // With unusable clipping the positions stay unset, so every later AlignedStart or AlignedEnd
    // call recomputes.
    if (s == -1 || e == -1) return;

    if (impl_.IsReverseStrand()) {
        alignedStart_ = static_cast<int32_t>(qStart + (length - e));
        alignedEnd_ = static_cast<int32_t>(qEnd - s);
    } else {
        alignedStart_ = static_cast<int32_t>(qStart + s);
        alignedEnd_ = static_cast<int32_t>(qEnd - (length - e));
    }
}

int32_t BamRecord::AlignedStart() const
{
    // The position is computed only on first use after a reset.
    if (alignedStart_ == -1) CalculateAlignedPositions();
    return alignedStart_;
}

int32_t BamRecord::AlignedEnd() const
{
    if (alignedEnd_ == -1) CalculateAlignedPositions();
    return alignedEnd_;
}

// Missing fields are written as "?". For example, movie m1, hole 42 and query range 100 to 200
// give "m1/42/100_200". A CCS record gives "m1/42/ccs" and a transcript gives "transcript/42".
// impl_.Name refuses names longer than MaxNameLength.
void BamRecord::UpdateName()
{
    const std::string zmw = HasHoleNumber() ? std::to_string(HoleNumber()) : "?";
    std::string name;
    if (Type() == RecordType::TRANSCRIPT) {
        name = "transcript/" + zmw;
    } else {
        name = MovieName() + "/" + zmw + "/";
        if (Type() == RecordType::CCS) {
            name += "ccs";
        } else {
            name += HasQueryStart() ? std::to_string(QueryStart()) : "?";
            name += "_";
            name += HasQueryEnd() ? std::to_string(QueryEnd()) : "?";
        }
    }
    impl_.Name(name);
}

}  // namespace BAM
}  // namespace Zorvik
