#ifndef ZVBAM_RECORD_BAMRECORDTAGS_H
#define ZVBAM_RECORD_BAMRECORDTAGS_H

#include <string>

#include "record/BamRecordTag.h"

namespace Zorvik {
namespace BAM {

/// The label and pulse flag of every BamRecordTag.
class BamRecordTags
{
public:
    /// The two-letter label; std::out_of_range for a value outside the enum.
    static std::string LabelFor(BamRecordTag tag);

    /// Whether the field holds one value per pulse rather than per base.
    static bool IsPulse(BamRecordTag tag);
};

}  // namespace BAM
}  // namespace Zorvik

#endif
