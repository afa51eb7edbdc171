#ifndef ZVCORE_LOGGING_LOGGER_H
#define ZVCORE_LOGGING_LOGGER_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

#include "logging/LogLevel.h"

namespace Zorvik {
namespace Logging {

namespace internal {

/// One message on its way to the output: its level and the whole line
/// without the final newline.
struct LogEntry
{
    explicit LogEntry(LogLevel level) : Level{level} {}
    LogLevel Level;
    std::ostringstream Text;
};

}  // namespace internal

/// A logger with its own writer thread. Callers format their messages on
/// their own threads; only the writer thread writes to the streams.
class Logger
{
public:
    /// Writes messages of `level` and above to `out`, which the caller keeps
    /// open until the logger has stopped. TRACE is refused.
    Logger(std::ostream& out, const LogLevel& level);

    /// The same on a stream that the logger owns and closes after its
    /// writer has written every queued line.
    Logger(std::unique_ptr<std::ostream> out, const LogLevel& level);

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    /// Writes every entry queued before, then stops and joins the writer.
    ~Logger();

    /// Queues the entry for the writer; throws std::runtime_error
    /// "this logger is dead!" once the logger has stopped (the entry then
    /// stays with the caller).
    Logger& Enqueue(std::unique_ptr<internal::LogEntry>&& entry);

    /// Whether messages of this level are written at all.
    bool Writes(LogLevel level) const;

    /// Stops the logger the way the destructor does; later calls do nothing.
    void Stop();

    /// The file descriptor behind the logger's stream when it is known (the
    /// standard streams), else -1. The crash handlers write their last line
    /// there without going through the queue.
    int RawDescriptor() const noexcept { return rawFd_; }

    /// Sets that descriptor; an owned one is closed with the logger.
    void SetRawDescriptor(int fd, bool owned = false) noexcept;

    /// Counters for a bounded drain from a signal handler: entries queued and
    /// entries written so far.
    uint64_t EnqueuedCount() const noexcept { return enqueued_.load(); }
    uint64_t WrittenCount() const noexcept { return written_.load(); }
    bool IsRunning() const noexcept { return running_.load(); }

    /// The process's current logger. The first call creates the default
    /// logger (standard error, INFO); a non-null argument becomes current and
    /// the previous logger is deleted at once. The logger current at process
    /// exit is stopped then, so its queued lines are written; a message that
    /// comes later (from a static destructor, say) is dropped.
    static Logger& Current(Logger* logger = nullptr);

    void WriteMessages();

private:
    void Start();

    std::map<uint8_t, std::vector<std::ostream*>> streams_;
    std::unique_ptr<std::ostream> ownedStream_;
    std::mutex mutex_;
    std::condition_variable popped_;
    std::condition_variable pushed_;
    std::deque<std::unique_ptr<internal::LogEntry>> queue_;
    std::thread writer_;
    std::mutex stopMutex_;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> enqueued_{0};
    std::atomic<uint64_t> written_{0};
    int rawFd_ = -1;
    bool ownsRawFd_ = false;
};

}  // namespace Logging
}  // namespace Zorvik

#endif  // ZVCORE_LOGGING_LOGGER_H
