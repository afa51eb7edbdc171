#pragma once

namespace Zorvik {
namespace BAM {

// The dataset kinds, named by the element name of their root.
enum class DataSetType : int
{
    DATASET = 0,
    ALIGNMENT_SET = 1,
    BARCODE_SET = 2,
    CONSENSUS_ALIGNMENT_SET = 3,
    CONSENSUS_READ_SET = 4,
    CONTIG_SET = 5,
    HDF_SUBREAD_SET = 6,
    REFERENCE_SET = 7,
    SUBREAD_SET = 8,
    TRANSCRIPT_SET = 9,
    TRANSCRIPT_ALIGNMENT_SET = 10
};

}  // namespace BAM
}  // namespace Zorvik
