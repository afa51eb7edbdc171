#ifndef ZVBAM_HEADER_FRAMECODEC_H
#define ZVBAM_HEADER_FRAMECODEC_H

#include <cstdint>
#include <map>
#include <string>

namespace Zorvik {
namespace BAM {

/// How a read group stores a frame-count feature (IPD, pulse width).
enum class FrameCodec : int32_t
{
    Frames = 0,   ///< raw 16-bit frame counts
    CodecV1 = 1,  ///< 8-bit lossy codes
};

/// Description words of the codecs ("Frames", "CodecV1").
extern const std::map<std::string, FrameCodec> FrameCodecByName;

/// The description word of a codec; std::runtime_error "unrecognized frame
/// codec" for a value outside the enumeration.
std::string FrameCodecName(FrameCodec codec);

}  // namespace BAM
}  // namespace Zorvik

#endif
