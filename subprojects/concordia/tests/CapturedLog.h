#ifndef CONCORDIA_TESTS_CAPTUREDLOG_H
#define CONCORDIA_TESTS_CAPTUREDLOG_H

// The lines logged at a level and above while it lives; the default logger
// comes back when the text is taken (or at the end).

#include <iostream>
#include <sstream>
#include <string>

#include "logging/Logging.h"

namespace concordia_test {

class CapturedLog
{
public:
    explicit CapturedLog(Zorvik::Logging::LogLevel level)
    {
        Zorvik::Logging::Logger::Current(new Zorvik::Logging::Logger{text_, level});
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    ~CapturedLog() { Text(); }

    /// Restores the default logger (the capturing one writes out every
    /// queued line as it stops) and returns what was logged.
    std::string Text()
    {
        if (capturing_) {
            Zorvik::Logging::Logger::Current(
                new Zorvik::Logging::Logger{std::cerr, Zorvik::Logging::LogLevel::INFO});
            capturing_ = false;
        }
        return text_.str();
    }

private:
    std::ostringstream text_;
    bool capturing_ = true;
};

}  // namespace concordia_test

#endif  // CONCORDIA_TESTS_CAPTUREDLOG_H
