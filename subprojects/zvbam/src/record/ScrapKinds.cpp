/*
 * Provides lookup tables from a scrap code letter to its region or ZMW kind. Each enumerator's
 * value equals its letter, and a letter not listed has no entry in the map.
 */
#include "record/ScrapKinds.h"

namespace Zorvik {
namespace BAM {

const std::map<signed char, ScrapRegionKind> ScrapRegionTypeByChar = {
    {'A', ScrapRegionKind::ADAPTER_BEFORE}, {'B', ScrapRegionKind::BARCODE},
    {'H', ScrapRegionKind::HQREGION},       {'F', ScrapRegionKind::FILTERED},
    {'L', ScrapRegionKind::LQREGION}};

const std::map<signed char, ScrapZmwKind> ScrapZmwTypeByChar = {
    {'C', ScrapZmwKind::CONTROL},
    {'M', ScrapZmwKind::MALFORMED},
    {'N', ScrapZmwKind::NORMAL},
    {'S', ScrapZmwKind::SENTINEL}};

}  // namespace BAM
}  // namespace Zorvik
