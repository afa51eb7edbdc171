#ifndef ZVBAM_HEADER_READGROUPID_H
#define ZVBAM_HEADER_READGROUPID_H

#include <cstdint>
#include <string>

namespace Zorvik {
namespace BAM {

/// MD5 of the text as 32 lower-case hex digits.
std::string Md5HexDigest(const std::string& text);

/// First eight hex digits of MD5(movieName + "//" + readType).
std::string ComputeReadGroupId(const std::string& movieName, const std::string& readType);

/// The 32-bit pattern of the number as eight lower-case hex digits.
std::string ReadGroupIdFromNumber(int32_t number);

}  // namespace BAM
}  // namespace Zorvik

#endif
