#ifndef ZVBAM_RECORD_BAMRECORDTAG_H
#define ZVBAM_RECORD_BAMRECORDTAG_H

#include <cstdint>

namespace Zorvik {
namespace BAM {

/// The tag-backed fields of a record. The numbering is fixed; QUAL and SEQ
/// name the record's own fields, not tags.
enum class BamRecordTag : int32_t
{
    ALT_LABEL_QV = 0,
    ALT_LABEL_TAG,
    BARCODE_QUALITY,
    BARCODES,
    CONTEXT_FLAGS,
    DELETION_QV,
    DELETION_TAG,
    HOLE_NUMBER,
    INSERTION_QV,
    IPD,
    LABEL_QV,
    LONG_CIGAR,
    MERGE_QV,
    NUM_PASSES,
    PKMEAN,
    PKMEAN_2,
    PKMID,
    PKMID_2,
    PRE_PULSE_FRAMES,
    PULSE_CALL,
    PULSE_CALL_WIDTH,
    PULSE_EXCLUSION,
    PULSE_MERGE_QV,
    PULSE_WIDTH,
    QUERY_END,
    QUERY_START,
    READ_ACCURACY,
    READ_GROUP,
    SCRAP_REGION_TYPE,
    SCRAP_ZMW_TYPE,
    SIGNAL_TO_NOISE,
    START_FRAME,
    SUBSTITUTION_QV,
    SUBSTITUTION_TAG,
    QUAL,
    SEQ
};

}  // namespace BAM
}  // namespace Zorvik

#endif
