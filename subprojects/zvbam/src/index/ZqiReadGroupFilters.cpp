/*
 * Row filters over a .zqi index's read-group column. A read-group filter turns numbers, id strings
 * or header entries into one map from read-group number to an optional list of barcode pairs. Each
 * row is looked up by its rgId value, and then by its barcodes when that number has a list. A
 * movie-name filter builds a union of read-group filters, one for each id that the movie's read
 * types give, and negates the union for NOT_EQUAL.
 */
#include "index/ZqiReadGroupFilters.h"

#include <stdexcept>

#include "header/ReadGroupEntry.h"
#include "header/ReadGroupId.h"

namespace Zorvik {
namespace BAM {
namespace internal {

int32_t ReadGroupIdToNumber(const std::string& readGroupId)
{
    // Everything before the first '/', or the whole id when there is none, so 'ab12/3--4' and
    // 'ab12' give the same number.
    const std::string baseId = readGroupId.substr(0, readGroupId.find('/'));
    // Base 16 as std::stoul reads it: 'ab12' gives 43794, and text with no leading hex digit
    // throws std::invalid_argument.
    const unsigned long value = std::stoul(baseId, nullptr, 16);
    // Keeps the low 32 bits reinterpreted as signed, so 'ffffffff' gives -1, for comparison with
    // the int32 rgId column.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace internal

namespace {

void CheckReadGroupKind(const Compare::Type kind)
{
    // Membership can only be tested for or against; any other Compare kind is refused at
    // construction.
    if (kind != Compare::EQUAL && kind != Compare::NOT_EQUAL) {
        throw std::runtime_error{
            "Unsupported compare type for this property. Read group filter can only compare "
            "EQUAL or NOT_EQUAL"};
    }
}

ReadGroupEntry EntryFromId(const std::string& readGroupId)
{
    ReadGroupEntry entry;
    entry.SetId(readGroupId);
    return entry;
}

// Movies' read-group ids are made for these read types; ZMW and TRANSCRIPT
// reads are not selected by movie.
const std::vector<std::string> MovieReadTypes = {"POLYMERASE", "HQREGION", "SUBREAD",
                                                 "SCRAP",      "UNKNOWN",  "CCS"};

const std::string& TranscriptReadGroupId()
{
    // Computed once, on first use; function-local statics are initialized thread-safely.
    static const std::string id = ComputeReadGroupId("transcript", "TRANSCRIPT");
    return id;
}

ZqiFilter MovieComposite(const std::string& movieName)
{
    // The name 'transcript' maps to the single TRANSCRIPT id, not to the six movie read types.
    if (movieName == "transcript") {
        return ZqiFilter{ZqiReadGroupFilter{TranscriptReadGroupId(), Compare::EQUAL}};
    }
    // A row belongs to the movie when its read group matches the id of any of the six read types,
    // hence a UNION of EQUAL filters.
    ZqiFilter composite{ZqiFilter::UNION};
    for (const auto& readType : MovieReadTypes) {
        composite.Add(
            ZqiReadGroupFilter{ComputeReadGroupId(movieName, readType), Compare::EQUAL});
    }
    return composite;
}

}  // namespace

ZqiReadGroupFilter::ZqiReadGroupFilter(const int32_t readGroupNumber, const Compare::Type kind)
    : kind_{kind}
{
    CheckReadGroupKind(kind);
    AddNumber(readGroupNumber);
}

ZqiReadGroupFilter::ZqiReadGroupFilter(const std::vector<int32_t>& readGroupNumbers,
                                       const Compare::Type kind)
    : kind_{kind}
{
    CheckReadGroupKind(kind);
    for (const int32_t number : readGroupNumbers) AddNumber(number);
}

ZqiReadGroupFilter::ZqiReadGroupFilter(const std::string& readGroupId, const Compare::Type kind)
    : kind_{kind}
{
    const std::vector<ReadGroupEntry> entries{EntryFromId(readGroupId)};
    CheckReadGroupKind(kind);
    AddEntries(entries);
}

ZqiReadGroupFilter::ZqiReadGroupFilter(const std::vector<std::string>& readGroupIds,
                                       const Compare::Type kind)
    : kind_{kind}
{
    std::vector<ReadGroupEntry> entries;
    entries.reserve(readGroupIds.size());
    for (const auto& id : readGroupIds) entries.push_back(EntryFromId(id));
    CheckReadGroupKind(kind);
    AddEntries(entries);
}

ZqiReadGroupFilter::ZqiReadGroupFilter(const ReadGroupEntry& readGroup, const Compare::Type kind)
    : kind_{kind}
{
    CheckReadGroupKind(kind);
    AddEntries({readGroup});
}

ZqiReadGroupFilter::ZqiReadGroupFilter(const std::vector<ReadGroupEntry>& readGroups,
                                       const Compare::Type kind)
    : kind_{kind}
{
    CheckReadGroupKind(kind);
    AddEntries(readGroups);
}

// A plain number accepts its rows whatever their barcodes; duplicate numbers collapse into one
// key.
void ZqiReadGroupFilter::AddNumber(const int32_t number) { readGroups_.emplace(number, std::nullopt); }

void ZqiReadGroupFilter::AddEntries(const std::vector<ReadGroupEntry>& readGroups)
{
    for (const auto& entry : readGroups) {
        const int32_t number = internal::ReadGroupIdToNumber(entry.BaseId());
        // operator[] inserts a number with no barcode list the first time it is seen; each entry
        // with barcodes for that number then adds one pair to its list.
        auto& pairs = readGroups_[number];
        if (entry.Barcodes()) {
            if (!pairs) pairs.emplace();
            // Narrowed to int16 to compare with the bc_forward and bc_reverse columns.
            pairs->emplace_back(static_cast<int16_t>(entry.Barcodes()->first),
                                static_cast<int16_t>(entry.Barcodes()->second));
        }
    }
}

bool ZqiReadGroupFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    // Every return below yields wantListed or its negation, so NOT_EQUAL is the exact inverse of
    // EQUAL.
    const bool wantListed = (kind_ == Compare::EQUAL);
    const int32_t number = index.BasicData().rgId.at(row);
    const auto found = readGroups_.find(number);
    // Number absent: EQUAL rejects the row and NOT_EQUAL accepts it.
    if (found == readGroups_.end()) return !wantListed;
    if (!found->second) return wantListed;

    const auto& barcodes = index.BarcodeData();
    // Barcode columns are read only for listed numbers that have pairs; at() throws
    // std::out_of_range when the index has no barcode rows.
    const int16_t forward = barcodes.bc_forward.at(row);
    for (const auto& pair : *found->second) {
        // Both halves must match: with the pair (1,2) listed, a row with bc_forward 1 and
        // bc_reverse 3 falls through, so EQUAL rejects it.
        if (pair.first == forward && pair.second == barcodes.bc_reverse.at(row)) {
            return wantListed;
        }
    }
    return !wantListed;
}

ZqiMovieNameFilter::ZqiMovieNameFilter(const std::string& movieName, const Compare::Type kind)
    : composite_{MovieComposite(movieName)}, kind_{kind}
{}

ZqiMovieNameFilter::ZqiMovieNameFilter(const std::vector<std::string>& movieNames,
                                       const Compare::Type kind)
    : composite_{ZqiFilter::UNION}, kind_{kind}
{
    // Each movie adds its own union, giving a union of unions that accepts a row of any named
    // movie.
    for (const auto& movieName : movieNames) composite_.Add(MovieComposite(movieName));
}

bool ZqiMovieNameFilter::Accepts(const ZqiRawData& index, const uint64_t row) const
{
    // The kind is not checked at construction, so an unsupported one throws only here, on the
    // first row tested.
    const bool accepted = composite_.Accepts(index, row);
    if (kind_ == Compare::EQUAL) return accepted;
    if (kind_ == Compare::NOT_EQUAL) return !accepted;
    throw std::runtime_error{"unsupported compare type on movie name filter"};
}

}  // namespace BAM
}  // namespace Zorvik
