/*
 * Implements the 8-bit lossy code for frame counts using two tables built lazily under a mutex.
 * CodeToFrames gives the count for each code, and FramesToCode gives the nearest code for each
 * count up to MaxFramesCodable. Encode and Decode each call InitCodecTables first, so the tables
 * exist before either one is indexed.
 */
#include "record/Frames.h"

#include <algorithm>
#include <mutex>

namespace Zorvik {
namespace BAM {
namespace {

std::mutex CodecMutex;
std::vector<uint16_t> CodeToFrames;  // 256 entries
std::vector<uint8_t> FramesToCode;   // one per count 0..MaxFramesCodable
uint16_t MaxFramesCodable = 0;

}  // namespace

void Frames::InitCodecTables()
{
    std::lock_guard<std::mutex> lock{CodecMutex};
    if (!CodeToFrames.empty()) return;

    std::vector<uint16_t> codes(256);
    double base = 0;
    // There are four segments of 64 codes with steps of 1, 2, 4 and 8. Codes 0-63 stand for 0-63,
    // codes 64-127 for 64-190, codes 128-191 for 192-444, and codes 192-255 for 448-952.
    for (int segment = 0; segment < 4; ++segment) {
        const int step = 1 << segment;
        for (int k = 0; k < 64; ++k)
            codes[segment * 64 + k] = static_cast<uint16_t>(base + step * k);
        base = codes[segment * 64 + 63] + step;
    }

    const uint16_t maxCount = codes.back();
    std::vector<uint8_t> counts(maxCount + 1, 0);
    for (int c = 0; c < 255; ++c) {
        const int lo = codes[c];
        const int hi = codes[c + 1];
        if (hi == lo + 1) {
            counts[lo] = static_cast<uint8_t>(c);
        } else {
            // A count between two codes goes to the nearer code, with ties going upward. For lo
            // 192 and hi 196, counts 192 and 193 get code 128, and counts 194 and 195 get code
            // 129.
            const int mid = (lo + hi) / 2;
            for (int v = lo; v < mid; ++v)
                counts[v] = static_cast<uint8_t>(c);
            for (int v = mid; v < hi; ++v)
                counts[v] = static_cast<uint8_t>(c + 1);
        }
    }
    // The loop fills entries only up to codes[255] exclusive, so the top count, 952, needs its own
    // entry.
    counts[maxCount] = 255;

    FramesToCode = std::move(counts);
    MaxFramesCodable = maxCount;
    // Filled last: other threads test this table to see whether all exist.
    CodeToFrames = std::move(codes);
}

std::vector<uint8_t> Frames::Encode(const std::vector<uint16_t>& frames)
{
    InitCodecTables();
    std::vector<uint8_t> result;
    result.reserve(frames.size());
    for (const auto count : frames)
        result.push_back(FramesToCode[std::min(count, MaxFramesCodable)]);
    return result;
}

Frames Frames::Decode(const std::vector<uint8_t>& codedData)
{
    InitCodecTables();
    std::vector<uint16_t> result;
    result.reserve(codedData.size());
    for (const auto code : codedData)
        result.push_back(CodeToFrames[code]);
    return Frames{std::move(result)};
}

Frames::Frames(std::vector<uint16_t> frames) : data_{std::move(frames)} {}

const std::vector<uint16_t>& Frames::Data() const { return data_; }

std::vector<uint16_t>& Frames::DataRaw() { return data_; }

Frames& Frames::Data(std::vector<uint16_t> frames)
{
    data_ = std::move(frames);
    return *this;
}

std::vector<uint8_t> Frames::Encode() const { return Encode(data_); }

size_t Frames::size() const { return data_.size(); }
bool Frames::empty() const { return data_.empty(); }
std::vector<uint16_t>::const_iterator Frames::begin() const { return data_.begin(); }
std::vector<uint16_t>::const_iterator Frames::end() const { return data_.end(); }
uint16_t Frames::operator[](size_t i) const { return data_[i]; }

bool Frames::operator==(const Frames& other) const { return data_ == other.data_; }
bool Frames::operator!=(const Frames& other) const { return !(*this == other); }

}  // namespace BAM
}  // namespace Zorvik
