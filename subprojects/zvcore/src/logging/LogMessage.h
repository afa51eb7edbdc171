#ifndef ZVCORE_LOGGING_LOGMESSAGE_H
#define ZVCORE_LOGGING_LOGMESSAGE_H

#include <memory>

#include "logging/LogLevel.h"
#include "logging/Logger.h"

namespace Zorvik {
namespace Logging {

/// One log message, handed to its logger when it is destroyed. A message
/// whose level the logger does not write allocates nothing and formats
/// nothing.
class LogMessage
{
public:
    LogMessage(const char* file, const char* function, unsigned int line, LogLevel level,
               Logger& logger);
    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    /// Never throws: a message to a stopped logger is dropped.
    ~LogMessage();

    template <typename T>
    LogMessage& operator<<(const T& value)
    {
        if (entry_) entry_->Text << value;
        return *this;
    }

    bool IsActive() const { return entry_ != nullptr; }

private:
    std::unique_ptr<internal::LogEntry> entry_;
    Logger& logger_;
};

}  // namespace Logging
}  // namespace Zorvik

#endif  // ZVCORE_LOGGING_LOGMESSAGE_H
