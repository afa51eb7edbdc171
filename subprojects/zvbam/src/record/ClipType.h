/*
 * An int32-based enumeration of three clip modes, valued 0, 1 and 2.
 */
#ifndef ZVBAM_RECORD_CLIPTYPE_H
#define ZVBAM_RECORD_CLIPTYPE_H

#include <cstdint>

namespace Zorvik {
namespace BAM {

enum class ClipType : int32_t
{
    CLIP_NONE = 0, CLIP_TO_QUERY = 1, CLIP_TO_REFERENCE = 2
};

}  // namespace BAM
}  // namespace Zorvik

#endif
