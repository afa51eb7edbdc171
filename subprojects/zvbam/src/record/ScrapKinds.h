#ifndef ZVBAM_RECORD_SCRAPKINDS_H
#define ZVBAM_RECORD_SCRAPKINDS_H

#include <cstdint>
#include <map>

namespace Zorvik {
namespace BAM {

/// Region code of a scrap record ("sc" tag).
enum class ScrapRegionKind : int32_t
{
    UNKNOWN = 0,
    ADAPTER_BEFORE = 'A',
    BARCODE = 'B',
    HQREGION = 'H',
    FILTERED = 'F',
    LQREGION = 'L'
};

/// ZMW code of a scrap record ("sz" tag).
enum class ScrapZmwKind : uint8_t
{
    UNKNOWN = 0,
    CONTROL = 'C',
    MALFORMED = 'M',
    NORMAL = 'N',
    SENTINEL = 'S'
};

extern const std::map<signed char, ScrapRegionKind> ScrapRegionTypeByChar;
extern const std::map<signed char, ScrapZmwKind> ScrapZmwTypeByChar;

}  // namespace BAM
}  // namespace Zorvik

#endif
