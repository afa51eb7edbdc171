/*
 * Writes three INFO lines through the current logger: wall time since the timer started, process
 * CPU time and peak resident memory.
 */
#include "RunStatistics.h"

#include <cstdint>
#include <sstream>
#include <string>

#include "PeakRss.h"
#include "logging/Logging.h"

namespace Zorvik {
namespace Utility {

void LogRunStatistics(const Stopwatch& timer, const char* function)
{
    const auto log = [function](const std::string& text) {
        Logging::LogMessage message{__FILE__, function, __LINE__, Logging::LogLevel::INFO,
                                    Logging::Logger::Current()};
        message << text;
    };
    log("Run Time: " + timer.ElapsedTime());
    // CpuTime() is multiplied by 10^9 and truncated to a whole int64_t before FormatDuration.
    log("CPU Time: " +
        Stopwatch::FormatDuration(static_cast<int64_t>(Stopwatch::CpuTime() * 1000000000)));
    std::ostringstream peak;
    // Bytes are divided by 1024 three times, so 2147483648 bytes prints as "2 GB".
    peak << "Peak RSS: " << (static_cast<double>(PeakRss()) / 1024 / 1024 / 1024) << " GB";
    log(peak.str());
}

}  // namespace Utility
}  // namespace Zorvik
