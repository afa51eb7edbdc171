#ifndef TAVRIN3_RUNSTATISTICS_H
#define TAVRIN3_RUNSTATISTICS_H

#include "utility/Stopwatch.h"

namespace Zorvik {
namespace Utility {

/// The closing lines of a tool run, at INFO under the given function name:
/// run time since `timer` started, process CPU time and peak memory.
void LogRunStatistics(const Stopwatch& timer, const char* function);

}  // namespace Utility
}  // namespace Zorvik

#endif  // TAVRIN3_RUNSTATISTICS_H
