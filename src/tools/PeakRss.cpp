#include "PeakRss.h"

#include <sys/resource.h>

namespace Zorvik {
namespace Utility {

int64_t PeakRss()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes.
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace Utility
}  // namespace Zorvik
