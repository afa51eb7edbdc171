#ifndef TAVRIN3_PEAKRSS_H
#define TAVRIN3_PEAKRSS_H

#include <cstdint>

namespace Zorvik {
namespace Utility {

/// Peak resident memory of this process so far, in bytes.
int64_t PeakRss();

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_PEAKRSS_H
