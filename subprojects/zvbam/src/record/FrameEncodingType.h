#ifndef ZVBAM_RECORD_FRAMEENCODINGTYPE_H
#define ZVBAM_RECORD_FRAMEENCODINGTYPE_H

#include <cstdint>

namespace Zorvik {
namespace BAM {

/// How a frame tag is written: 8-bit codes or 16-bit counts.
enum class FrameEncodingType : int32_t
{
    LOSSY = 0,
    LOSSLESS = 1
};

}  // namespace BAM
}  // namespace Zorvik

#endif
