#include "logging/Logger.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "logging/CrashHandlers.h"

namespace Zorvik {
namespace Logging {

namespace {

int DescriptorOf(const std::ostream& out)
{
    if (&out == &std::cerr || &out == &std::clog) return 2;
    if (&out == &std::cout) return 1;
    return -1;
}

std::atomic<Logger*> CurrentLogger{nullptr};

// At process exit the current logger writes what is queued and stops. It is
// not deleted: a static object's destructor or a thread that is still running
// may log after this, and such a message must find a logger that drops it
// rather than one that is gone.
void StopCurrentLoggerAtExit()
{
    if (Logger* logger = CurrentLogger.load()) logger->Stop();
}

}  // namespace

Logger::Logger(std::ostream& out, const LogLevel& level)
{
    for (int l = level; l <= LogLevel::FATAL; ++l)
        streams_[static_cast<uint8_t>(l)].push_back(&out);
    if (level == LogLevel::TRACE)
        throw std::invalid_argument{"one cannot simply log TRACE messages in release builds!"};
    rawFd_ = DescriptorOf(out);
    Start();
}

Logger::Logger(std::unique_ptr<std::ostream> out, const LogLevel& level)
    : Logger{*out, level}
{
    ownedStream_ = std::move(out);
}

void Logger::Start()
{
    writer_ = std::thread{&Logger::WriteMessages, this};
    running_ = true;
}

Logger::~Logger()
{
    internal::ForgetCrashLogger(this);
    Stop();
    if (ownsRawFd_ && rawFd_ >= 0) close(rawFd_);
}

void Logger::SetRawDescriptor(int fd, bool owned) noexcept
{
    if (ownsRawFd_ && rawFd_ >= 0 && rawFd_ != fd) close(rawFd_);
    rawFd_ = fd;
    ownsRawFd_ = owned;
}

void Logger::Stop()
{
    std::lock_guard<std::mutex> stopping{stopMutex_};
    if (!writer_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock{mutex_};
        queue_.push_back(nullptr);
    }
    pushed_.notify_all();
    writer_.join();
    running_ = false;
}

Logger& Logger::Enqueue(std::unique_ptr<internal::LogEntry>&& entry)
{
    if (!running_) throw std::runtime_error{"this logger is dead!"};
    {
        std::lock_guard<std::mutex> lock{mutex_};
        queue_.push_back(std::move(entry));
        ++enqueued_;
    }
    pushed_.notify_all();
    return *this;
}

bool Logger::Writes(LogLevel level) const
{
    const auto found = streams_.find(level);
    return found != streams_.end() && !found->second.empty();
}

void Logger::WriteMessages()
{
    while (true) {
        std::unique_ptr<internal::LogEntry> entry;
        {
            std::unique_lock<std::mutex> lock{mutex_};
            pushed_.wait(lock, [this] { return !queue_.empty(); });
            entry = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!entry) {
            popped_.notify_all();
            return;
        }
        // An entry that cannot be written (a stream that throws, memory
        // running out while the text is copied) is lost, but the writer must
        // live on: without it every later line, the crash handlers' drain and
        // the destructor's join would be lost or stalled too.
        try {
            const auto found = streams_.find(entry->Level);
            if (found != streams_.end()) {
                const std::string line = entry->Text.str();
                for (std::ostream* out : found->second) {
                    *out << line << '\n';
                    out->flush();
                }
            }
        } catch (...) {
        }
        ++written_;
        popped_.notify_all();
    }
}

Logger& Logger::Current(Logger* logger)
{
    static std::once_flag created;
    std::call_once(created, [] {
        CurrentLogger = new Logger{std::cerr, LogLevel::INFO};
        std::atexit(StopCurrentLoggerAtExit);
    });
    if (logger != nullptr) {
        Logger* previous = CurrentLogger.exchange(logger);
        if (previous != logger) delete previous;
    }
    return *CurrentLogger.load();
}

}  // namespace Logging
}  // namespace Zorvik
