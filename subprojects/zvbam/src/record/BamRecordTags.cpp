/*
 * Maps each BamRecordTag value to a two-character label and a pulse flag, held in one table that
 * Table builds on its first call. The table is keyed by the enum's int32_t value, so an integer
 * cast to BamRecordTag that names no member has no row. LabelFor and IsPulse both read through
 * Lookup, which throws std::out_of_range for a missing row. A namespace-scope reference makes the
 * first Table call during static initialisation.
 */
#include "record/BamRecordTags.h"

#include <stdexcept>
#include <unordered_map>

namespace Zorvik {
namespace BAM {
namespace {

// One table row: label is the text LabelFor returns and isPulse is the flag IsPulse returns.
struct TagInfo
{
    std::string label;
    bool isPulse;
};

using TagTable = std::unordered_map<int32_t, TagInfo>;

const TagTable& Table()
{
    // Filled once by an immediately invoked lambda; every later call returns the same const table.
    static const TagTable table = [] {
        TagTable t;
        // emplace leaves an existing key untouched, so a second add for the same tag would keep
        // the first label and flag.
        auto add = [&t](BamRecordTag tag, const char* label, bool pulse) {
            t.emplace(static_cast<int32_t>(tag), TagInfo{label, pulse});
        };
        add(BamRecordTag::ALT_LABEL_QV, "pv", true);
        add(BamRecordTag::ALT_LABEL_TAG, "pt", true);
        add(BamRecordTag::BARCODE_QUALITY, "bq", false);
        add(BamRecordTag::BARCODES, "bc", false);
        add(BamRecordTag::CONTEXT_FLAGS, "cx", false);
        add(BamRecordTag::DELETION_QV, "dq", false);
        add(BamRecordTag::DELETION_TAG, "dt", false);
        add(BamRecordTag::HOLE_NUMBER, "zm", false);
        add(BamRecordTag::INSERTION_QV, "iq", false);
        add(BamRecordTag::IPD, "ip", false);
        add(BamRecordTag::LABEL_QV, "pq", true);
        add(BamRecordTag::LONG_CIGAR, "CG", false);
        add(BamRecordTag::MERGE_QV, "mq", false);
        add(BamRecordTag::NUM_PASSES, "np", false);
        add(BamRecordTag::PKMEAN, "pa", true);
        add(BamRecordTag::PKMEAN_2, "ps", true);
        add(BamRecordTag::PKMID, "pm", true);
        add(BamRecordTag::PKMID_2, "pi", true);
        add(BamRecordTag::PRE_PULSE_FRAMES, "pd", true);
        add(BamRecordTag::PULSE_CALL, "pc", true);
        add(BamRecordTag::PULSE_CALL_WIDTH, "px", true);
        add(BamRecordTag::PULSE_EXCLUSION, "pe", true);
        add(BamRecordTag::PULSE_MERGE_QV, "pg", true);
        add(BamRecordTag::PULSE_WIDTH, "pw", false);
        add(BamRecordTag::QUERY_END, "qe", false);
        add(BamRecordTag::QUERY_START, "qs", false);
        add(BamRecordTag::READ_ACCURACY, "rq", false);
        add(BamRecordTag::READ_GROUP, "RG", false);
        add(BamRecordTag::SCRAP_REGION_TYPE, "sc", false);
        add(BamRecordTag::SCRAP_ZMW_TYPE, "sz", false);
        add(BamRecordTag::SIGNAL_TO_NOISE, "sn", false);
        add(BamRecordTag::START_FRAME, "sf", true);
        add(BamRecordTag::SUBSTITUTION_QV, "sq", false);
        add(BamRecordTag::SUBSTITUTION_TAG, "st", false);
        // QUAL and SEQ get a label of two spaces rather than a tag name, so every enum member
        // still has a row.
        add(BamRecordTag::QUAL, "  ", false);
        add(BamRecordTag::SEQ, "  ", false);
        return t;
    }();
    return table;
}

// Built before main so that lookups from many threads only ever read it.
const TagTable& BuiltAtStartUp = Table();

}  // namespace

namespace {

// Shared by LabelFor and IsPulse; for example, static_cast<BamRecordTag>(99) finds no row and
// throws before any field is read.
const TagInfo& Lookup(BamRecordTag tag)
{
    const auto& table = Table();
    const auto found = table.find(static_cast<int32_t>(tag));
    // The message of the standard map lookup, fixed across library versions.
    if (found == table.end()) throw std::out_of_range{"_Map_base::at"};
    return found->second;
}

}  // namespace

// Returns a copy of the stored label, for example "RG" for READ_GROUP.
std::string BamRecordTags::LabelFor(BamRecordTag tag) { return Lookup(tag).label; }

// Throws the same std::out_of_range as LabelFor for a value that has no row.
bool BamRecordTags::IsPulse(BamRecordTag tag) { return Lookup(tag).isPulse; }

}  // namespace BAM
}  // namespace Zorvik
