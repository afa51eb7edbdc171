#ifndef ZVBAM_RECORD_STRAND_H
#define ZVBAM_RECORD_STRAND_H

#include <cstdint>

namespace Zorvik {
namespace BAM {

enum class Strand : int32_t
{
    FORWARD = 0, REVERSE = 1
};

}  // namespace BAM
}  // namespace Zorvik

#endif
