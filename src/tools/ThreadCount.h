#ifndef TAVRIN3_THREADCOUNT_H
#define TAVRIN3_THREADCOUNT_H

#include <cstddef>

namespace Zorvik {
namespace Utility {

/// The processors the system reports (0 when it reports none).
size_t ProcessorCount();

/// The thread count for a requested count n on p processors: n <= 0 means
/// all processors but |n|, at least 1; n > 0 is capped at p.
size_t ThreadCountFor(long long requested, size_t processors);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_THREADCOUNT_H
