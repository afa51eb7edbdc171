/*
 * Turns frame codecs into their description words, in both directions.
 */
#include "header/FrameCodec.h"

#include <stdexcept>

namespace Zorvik {
namespace BAM {

const std::map<std::string, FrameCodec> FrameCodecByName{
    {"Frames", FrameCodec::Frames},
    {"CodecV1", FrameCodec::CodecV1},
};

std::string FrameCodecName(const FrameCodec codec)
{
    switch (codec) {
        case FrameCodec::Frames: return "Frames";
        case FrameCodec::CodecV1: return "CodecV1";
    }
    // Reached only for a value outside the two enumerators, such as static_cast<FrameCodec>(2).
    throw std::runtime_error{"unrecognized frame codec"};
}

}  // namespace BAM
}  // namespace Zorvik
