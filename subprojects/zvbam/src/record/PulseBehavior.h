/*
 * An int32-based enumeration with two values, BASECALLS_ONLY (0) and ALL (1).
 */
#ifndef ZVBAM_RECORD_PULSEBEHAVIOR_H
#define ZVBAM_RECORD_PULSEBEHAVIOR_H

#include <cstdint>

namespace Zorvik {
namespace BAM {

enum class PulseBehavior : int32_t
{
    BASECALLS_ONLY = 0, ALL = 1
};

}  // namespace BAM
}  // namespace Zorvik

#endif
