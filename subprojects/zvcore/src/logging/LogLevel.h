#ifndef ZVCORE_LOGGING_LOGLEVEL_H
#define ZVCORE_LOGGING_LOGLEVEL_H

#include <cstdint>
#include <string>

namespace Zorvik {
namespace Logging {

/// Severity of a log message, TRACE (0) to FATAL (7).
class LogLevel
{
public:
    enum : uint8_t
    {
        TRACE = 0,
        DEBUG = 1,
        INFO = 2,
        NOTICE = 3,
        WARN = 4,
        ERROR = 5,
        CRITICAL = 6,
        FATAL = 7
    };

    constexpr LogLevel(uint8_t value) noexcept : value_{value} {}

    /// "TRACE" ... "FATAL", "WARNING" for WARN; exact and case-sensitive.
    /// Throws std::invalid_argument "invalid log level" for any other text.
    explicit LogLevel(const std::string& text);

    constexpr operator uint8_t() const noexcept { return value_; }

    /// The level's name padded with blanks to ten characters ("OTHER     "
    /// for a value outside the eight levels).
    const char* PaddedName() const noexcept;

    /// The level's plain name ("OTHER" outside the eight levels).
    std::string Name() const;

private:
    uint8_t value_;
};

}  // namespace Logging
}  // namespace Zorvik

#endif  // ZVCORE_LOGGING_LOGLEVEL_H
