#ifndef TAVRIN3_TANGO_TANGOLOG_H
#define TAVRIN3_TANGO_TANGOLOG_H

#include "logging/Logging.h"

// A log record of the polish tool under the given function name: the
// runner's steps log as "Runner" or "ParsePositionalArgs", the cluster task,
// the windows and the progress thread as "operator()".
#define TANGO_LOG(level, function)                                    \
    ::Zorvik::Logging::LogMessage(__FILE__, function, __LINE__,       \
                                  ::Zorvik::Logging::LogLevel::level, \
                                  ::Zorvik::Logging::Logger::Current())

#endif  // TAVRIN3_TANGO_TANGOLOG_H
