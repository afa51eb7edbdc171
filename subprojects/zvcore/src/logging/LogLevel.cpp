/*
 * Converts between the numeric severities and their text. Text is parsed by exact match against a
 * fixed table, and a number indexes a table of blank-padded names from which the plain name is
 * cut.
 */
#include "logging/LogLevel.h"

#include <stdexcept>
#include <utility>

namespace Zorvik {
namespace Logging {

namespace {

constexpr const char* PaddedNames[] = {"TRACE     ", "DEBUG     ", "INFO      ", "NOTICE    ",
                                       "WARN      ", "ERROR     ", "CRITICAL  ", "FATAL     "};

uint8_t ParseLevel(const std::string& text)
{
    // "WARNING" is a second spelling that also parses to WARN (4); matching is exact, so "info" or
    // "Warn " throws.
    static const std::pair<const char*, uint8_t> Levels[] = {
        {"TRACE", LogLevel::TRACE}, {"DEBUG", LogLevel::DEBUG},       {"INFO", LogLevel::INFO},
        {"NOTICE", LogLevel::NOTICE}, {"ERROR", LogLevel::ERROR},     {"CRITICAL", LogLevel::CRITICAL},
        {"FATAL", LogLevel::FATAL},   {"WARN", LogLevel::WARN},       {"WARNING", LogLevel::WARN}};
    for (const auto& level : Levels) {
        if (text == level.first) return level.second;
    }
    throw std::invalid_argument{"invalid log level"};
}

}  // namespace

LogLevel::LogLevel(const std::string& text) : value_{ParseLevel(text)} {}

const char* LogLevel::PaddedName() const noexcept
{
    // Values 0 to 7 index the table directly, while 9, for example, gives "OTHER     ".
    if (value_ <= FATAL) return PaddedNames[value_];
    return "OTHER     ";
}

std::string LogLevel::Name() const
{
    std::string name{PaddedName()};
    // Cutting at the first blank turns "WARN      " into "WARN"; no name has an inner blank.
    return name.substr(0, name.find(' '));
}

}  // namespace Logging
}  // namespace Zorvik
