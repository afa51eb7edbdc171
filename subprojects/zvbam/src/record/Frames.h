#ifndef ZVBAM_RECORD_FRAMES_H
#define ZVBAM_RECORD_FRAMES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "record/FrameEncodingType.h"

namespace Zorvik {
namespace BAM {

/// Kinetic frame counts, with the 8-bit lossy code ("CodecV1") of the
/// frame tags.
class Frames
{
public:
    static std::vector<uint8_t> Encode(const std::vector<uint16_t>& frames);
    static Frames Decode(const std::vector<uint8_t>& codedData);

    Frames() = default;
    Frames(std::vector<uint16_t> frames);

    const std::vector<uint16_t>& Data() const;
    std::vector<uint16_t>& DataRaw();
    Frames& Data(std::vector<uint16_t> frames);

    std::vector<uint8_t> Encode() const;

    size_t size() const;
    bool empty() const;
    std::vector<uint16_t>::const_iterator begin() const;
    std::vector<uint16_t>::const_iterator end() const;
    uint16_t operator[](size_t i) const;

    bool operator==(const Frames& other) const;
    bool operator!=(const Frames& other) const;

private:
    /// Builds the code tables once; safe to call from many threads.
    static void InitCodecTables();

    std::vector<uint16_t> data_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
