#ifndef ZVCORE_LOGGING_LOGGING_H
#define ZVCORE_LOGGING_LOGGING_H

// One include for everything a tool needs to log.

#include "logging/CrashHandlers.h"
#include "logging/LogLevel.h"
#include "logging/LogMessage.h"
#include "logging/Logger.h"

/// A log statement to a given logger: ZV_LOG_TO(logger, INFO) << "text";
#define ZV_LOG_TO(logger, level)                                                        \
    ::Zorvik::Logging::LogMessage(__FILE__, __func__, __LINE__,                         \
                                  ::Zorvik::Logging::LogLevel::level, (logger))

/// A log statement to the current logger: ZV_LOG(WARN) << "text";
#define ZV_LOG(level) ZV_LOG_TO(::Zorvik::Logging::Logger::Current(), level)

#define ZV_LOG_TRACE ZV_LOG(TRACE)
#define ZV_LOG_DEBUG ZV_LOG(DEBUG)
#define ZV_LOG_INFO ZV_LOG(INFO)
#define ZV_LOG_NOTICE ZV_LOG(NOTICE)
#define ZV_LOG_WARN ZV_LOG(WARN)
#define ZV_LOG_ERROR ZV_LOG(ERROR)
#define ZV_LOG_CRITICAL ZV_LOG(CRITICAL)
#define ZV_LOG_FATAL ZV_LOG(FATAL)

#endif  // ZVCORE_LOGGING_LOGGING_H
