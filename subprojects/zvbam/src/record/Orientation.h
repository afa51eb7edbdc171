/*
 * An int32-based enumeration with two values, NATIVE (0) and GENOMIC (1).
 */
#ifndef ZVBAM_RECORD_ORIENTATION_H
#define ZVBAM_RECORD_ORIENTATION_H

#include <cstdint>

namespace Zorvik {
namespace BAM {

enum class Orientation : int32_t
{
    NATIVE = 0, GENOMIC = 1
};

}  // namespace BAM
}  // namespace Zorvik

#endif
