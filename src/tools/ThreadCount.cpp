/*
 * Reads the online processor count and turns a requested thread count into the count actually
 * used.
 */
#include "ThreadCount.h"

#include <unistd.h>

#include <algorithm>

namespace Zorvik {
namespace Utility {

size_t ProcessorCount()
{
    const long reported = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf reports -1 on failure, which becomes 0.
    return reported < 0 ? 0 : static_cast<size_t>(reported);
}

size_t ThreadCountFor(long long requested, size_t processors)
{
    const long long p = static_cast<long long>(processors);
    // For example, -2 on 8 processors gives 6, and -10 gives 1.
    if (requested <= 0) return static_cast<size_t>(std::max(1LL, requested + p));
    return static_cast<size_t>(std::min(requested, p));
}

}  // namespace Utility
}  // namespace Zorvik
