/*
 * Builds one log line as values are streamed into it and hands it to its logger when it goes out
 * of scope. The constructor writes the header only when the logger writes that level, so an
 * inactive message keeps a null entry and its destructor sends nothing.
 */
#include "logging/LogMessage.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <thread>

namespace Zorvik {
namespace Logging {

LogMessage::LogMessage(const char* /*file*/, const char* function, unsigned int /*line*/,
                       LogLevel level, Logger& logger)
    : logger_{logger}
{
    // Returning before the allocation leaves entry_ null, and every later step then does nothing.
    if (!logger.Writes(level)) return;
    entry_ = std::make_unique<internal::LogEntry>(level);

    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const std::time_t seconds = static_cast<std::time_t>(ns / 1000000000);
    // For ns = 5123456789 this gives seconds = 5 and milliseconds = 123.
    const int64_t milliseconds = (ns % 1000000000) / 1000000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[20] = {};
    // The format yields 18 characters plus the terminator and ends in a dot, so the zero-padded
    // milliseconds follow as ".007".
    std::strftime(stamp, sizeof(stamp), "%Y%m%d %T.", &utc);

    auto& text = entry_->Text;
    // The thread id is printed in hex with a base prefix, and both flags are then reset so that
    // numbers the caller streams afterwards print in decimal.
    text << ">|> " << stamp << std::setfill('0') << std::setw(3) << milliseconds << " -|- "
         << level.PaddedName() << " -|- " << function << " -|- " << std::hex << std::showbase
         << std::this_thread::get_id() << std::dec << std::noshowbase << "||"
         << " -|- ";
}

LogMessage::~LogMessage()
{
    if (!entry_) return;
    try {
        logger_.Enqueue(std::move(entry_));
    } catch (...) {
        // A message to a stopped logger (e.g. during a crash shutdown) is dropped.
    }
}

}  // namespace Logging
}  // namespace Zorvik
