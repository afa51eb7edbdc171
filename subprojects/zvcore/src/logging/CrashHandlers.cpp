#include "logging/CrashHandlers.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "logging/LogMessage.h"
#include "utility/TemporaryFiles.h"

namespace Zorvik {
namespace Logging {

namespace {

std::atomic<Logger*> CrashLogger{nullptr};
std::once_flag CrashLoggerSet;
// Held by the termination watcher while it uses the crash logger and by a
// logger that is going away, so that the watcher never logs to a logger that
// is being deleted (a SIGTERM during the process's exit). The handlers of
// SIGSEGV and SIGABRT cannot lock; they only read the pointer.
std::mutex CrashLoggerInUse;
int WakePipe[2] = {-1, -1};

// How long a signal handler waits for the writer thread to write what was
// queued before the crash. The interrupted thread may hold the queue's lock,
// so the wait has to be bounded.
constexpr int DrainPollMilliseconds = 1;
constexpr int DrainPolls = 2000;

const char* SignalText(int sig)
{
    switch (sig) {
        case SIGABRT:
            return "caught SIGABRT";
        case SIGINT:
            return "caught SIGINT";
        case SIGSEGV:
            return "caught SIGSEGV";
        case SIGTERM:
            return "caught SIGTERM";
        case SIGHUP:
            return "caught SIGHUP";
        case SIGPIPE:
            return "caught SIGPIPE";
        case SIGQUIT:
            return "caught SIGQUIT";
        case SIGUSR1:
            return "caught SIGUSR1";
        case SIGUSR2:
            return "caught SIGUSR2";
        case SIGALRM:
            return "caught SIGALRM";
        case SIGXCPU:
            return "caught SIGXCPU";
        default:
            return "caught signal";
    }
}

void LogFatal(Logger& logger, const std::string& text)
{
    // The handlers log under the function name "operator()".
    [&logger, &text]() { LogMessage(__FILE__, __func__, __LINE__, LogLevel::FATAL, logger) << text; }();
}

void ReraiseWithDefaultAction(int sig)
{
    signal(sig, SIG_DFL);
    raise(sig);
}

void BoundedDrain(const Logger& logger) noexcept
{
    const uint64_t target = logger.EnqueuedCount();
    const timespec pause{0, DrainPollMilliseconds * 1000000L};
    for (int i = 0; i < DrainPolls; ++i) {
        if (!logger.IsRunning() || logger.WrittenCount() >= target) return;
        nanosleep(&pause, nullptr);
    }
}

void WriteAll(int fd, const char* data, size_t size) noexcept
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// A thread that must not go on and must not end the process: another
// thread is handling a crash and will end it.
[[noreturn]] void WaitForTheEnd() noexcept
{
    while (true)
        pause();
}

// SIGSEGV and SIGABRT: the interrupted thread may be anywhere, so nothing here
// allocates or locks. The line is formatted on the stack and written directly
// after the queue has had a bounded chance to drain.
//
// One thread handles a crash at a time. A second thread that crashes
// meanwhile (workers often overflow their stacks together) waits until the
// first has logged, removed the temporaries and ended the process; should
// it end the process itself, it would cut the first one short. Only a crash
// inside the handler, on the thread already handling, ends it at once.
void CrashSignalHandler(int sig)
{
    static std::atomic<pid_t> handlingThread{0};
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t none = 0;
    if (!handlingThread.compare_exchange_strong(none, self)) {
        if (none != self) WaitForTheEnd();
        ReraiseWithDefaultAction(sig);
        return;
    }
    const int savedErrno = errno;
    Logger* logger = CrashLogger.load();
    int fd = 2;
    if (logger != nullptr) {
        BoundedDrain(*logger);
        if (logger->RawDescriptor() >= 0) fd = logger->RawDescriptor();
    }
    char line[256];
    const size_t length = internal::FormatRawLine(line, sizeof(line), SignalText(sig));
    WriteAll(fd, line, length);
    Utility::RemoveTemporaryFilesAsTheProcessEnds();
    errno = savedErrno;
    ReraiseWithDefaultAction(sig);
}

// The signals whose default action ends the process that a terminal or a
// job system sends besides SIGINT and SIGTERM: a hang-up, a log stream whose
// reader has gone, a quit from the keyboard, the user signals, a timer and
// the CPU-time limit. They take the path of SIGTERM, so that a run ended by
// one of them removes its temporary files too.
constexpr int OtherEndingSignals[] = {SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU};

// SIGINT, SIGTERM and the signals above: only wake the watcher thread, which
// may log, drain and join like any other thread.
void WakeSignalHandler(int sig)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (write(WakePipe[1], &byte, 1) < 0) {
        // The pipe is gone or full: end the process the default way.
        Utility::RemoveTemporaryFilesAsTheProcessEnds();
        ReraiseWithDefaultAction(sig);
    }
    errno = savedErrno;
}

// Only the handlers above write to the pipe, and only these numbers.
bool IsWatchedSignal(const int sig)
{
    if (sig == SIGINT || sig == SIGTERM) return true;
    for (const int other : OtherEndingSignals)
        if (sig == other) return true;
    return false;
}

void WatchTerminationSignals()
{
    unsigned char byte = 0;
    while (true) {
        const ssize_t n = read(WakePipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        const int sig = byte;
        // Anything else reached the pipe by mistake (text written to a
        // descriptor the pipe once shared a number with): it ends nothing.
        if (!IsWatchedSignal(sig)) continue;
        {
            std::lock_guard<std::mutex> inUse{CrashLoggerInUse};
            Logger* logger = CrashLogger.load();
            if (logger != nullptr) {
                try {
                    LogFatal(*logger, SignalText(sig));
                    logger->Stop();
                } catch (...) {
                }
            }
        }
        // Files of the interrupted run go before the process does.
        Utility::RemoveTemporaryFilesAsTheProcessEnds();
        signal(sig, SIG_DFL);
        kill(getpid(), sig);
        // The default action ends the process; should it not, do it here.
        sleep(1);
        _exit(128 + sig);
    }
}

void TerminateHandler()
{
    Logger* logger = CrashLogger.load();
    if (logger != nullptr) {
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                try {
                    std::rethrow_exception(current);
                } catch (const std::exception& e) {
                    LogFatal(*logger, std::string{"caught exception: \""} + e.what() + "\"");
                } catch (...) {
                    LogFatal(*logger, "caught unknown exception type");
                }
            } catch (...) {
            }
        }
    }
    std::abort();
}

// Room for a crash handler: its line buffer, the drain loop and the system
// calls it makes, with a wide margin.
constexpr size_t AlternateStackSize = 64 * 1024;

// One thread's alternate signal stack, mapped on first use and released
// when the thread ends.
class AlternateStack
{
public:
    AlternateStack() noexcept
    {
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
        void* memory = mmap(nullptr, AlternateStackSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return;
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = AlternateStackSize;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(memory, AlternateStackSize);
            return;
        }
        memory_ = memory;
    }
    ~AlternateStack()
    {
        if (memory_ == nullptr) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        // Never unmap a stack that the system may still switch to.
        if (sigaltstack(&off, nullptr) == 0) munmap(memory_, AlternateStackSize);
    }
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

private:
    void* memory_ = nullptr;
};

void InstallSignal(int sig, void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, sig);
    // On the thread's alternate stack where it has one: a stack overflow
    // leaves no room on the thread's own stack for the handler.
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    sigaction(sig, &action, nullptr);
}

// A signal that was ignored when the process started stays ignored: a run
// started under nohup must not end with its terminal.
void InstallUnlessIgnored(int sig, void (*handler)(int))
{
    struct sigaction current{};
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    InstallSignal(sig, handler);
}

// A descriptor numbered above the standard ones: a pipe end that took the
// number of a closed standard stream would receive what the process prints.
int AboveStandardDescriptors(const int fd)
{
    if (fd > STDERR_FILENO) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    if (moved < 0) throw std::runtime_error{"could not create the signal pipe"};
    return moved;
}

void StartWatcher()
{
    if (pipe2(WakePipe, O_CLOEXEC) != 0) throw std::runtime_error{"could not create the signal pipe"};
    WakePipe[0] = AboveStandardDescriptors(WakePipe[0]);
    WakePipe[1] = AboveStandardDescriptors(WakePipe[1]);
    fcntl(WakePipe[1], F_SETFL, O_NONBLOCK);
    std::thread{WatchTerminationSignals}.detach();
}

char* AppendText(char* out, char* end, const char* text) noexcept
{
    while (*text != '\0' && out < end)
        *out++ = *text++;
    return out;
}

char* AppendNumber(char* out, char* end, unsigned long long value, int width, int base) noexcept
{
    char digits[32];
    int count = 0;
    do {
        const int digit = static_cast<int>(value % static_cast<unsigned>(base));
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= static_cast<unsigned>(base);
    } while (value != 0 && count < 32);
    while (count < width && count < 32)
        digits[count++] = '0';
    while (count > 0 && out < end)
        *out++ = digits[--count];
    return out;
}

// Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(long long days, long long& year, unsigned& month, unsigned& day) noexcept
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<long long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

namespace internal {

int SignalPipeWriteDescriptor() noexcept { return WakePipe[1]; }

void ForgetCrashLogger(const Logger* logger) noexcept
{
    Logger* expected = const_cast<Logger*>(logger);
    if (CrashLogger.load() != expected) return;
    try {
        std::lock_guard<std::mutex> inUse{CrashLoggerInUse};
        CrashLogger.compare_exchange_strong(expected, nullptr);
    } catch (...) {
        // The lock itself failed: forget the logger all the same.
        CrashLogger.compare_exchange_strong(expected, nullptr);
    }
}

size_t FormatRawLine(char* buffer, size_t size, const char* text) noexcept
{
    if (size == 0) return 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = now.tv_sec;
    long long days = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    long long year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);

    char* out = buffer;
    char* end = buffer + size - 1;  // room for the newline
    out = AppendText(out, end, ">|> ");
    out = AppendNumber(out, end, static_cast<unsigned long long>(year), 4, 10);
    out = AppendNumber(out, end, month, 2, 10);
    out = AppendNumber(out, end, day, 2, 10);
    out = AppendText(out, end, " ");
    out = AppendNumber(out, end, static_cast<unsigned long long>(secondOfDay / 3600), 2, 10);
    out = AppendText(out, end, ":");
    out = AppendNumber(out, end, static_cast<unsigned long long>(secondOfDay / 60 % 60), 2, 10);
    out = AppendText(out, end, ":");
    out = AppendNumber(out, end, static_cast<unsigned long long>(secondOfDay % 60), 2, 10);
    out = AppendText(out, end, ".");
    out = AppendNumber(out, end, static_cast<unsigned long long>(now.tv_nsec / 1000000), 3, 10);
    out = AppendText(out, end, " -|- ");
    out = AppendText(out, end, LogLevel{LogLevel::FATAL}.PaddedName());
    out = AppendText(out, end, " -|- operator() -|- 0x");
    out = AppendNumber(out, end, static_cast<unsigned long long>(pthread_self()), 1, 16);
    out = AppendText(out, end, "|| -|- ");
    out = AppendText(out, end, text);
    *out++ = '\n';
    return static_cast<size_t>(out - buffer);
}

}  // namespace internal

void UseAlternateSignalStack() noexcept
{
    thread_local const AlternateStack stack;
    (void)stack;
}

void InstallCrashHandlers(Logger& logger)
{
    UseAlternateSignalStack();
    std::call_once(CrashLoggerSet, [&logger] {
        CrashLogger = &logger;
        StartWatcher();
    });
    std::set_terminate(TerminateHandler);
    InstallSignal(SIGABRT, CrashSignalHandler);
    InstallSignal(SIGINT, WakeSignalHandler);
    InstallSignal(SIGSEGV, CrashSignalHandler);
    InstallSignal(SIGTERM, WakeSignalHandler);
    for (const int sig : OtherEndingSignals)
        InstallUnlessIgnored(sig, WakeSignalHandler);
    // A write beyond the file-size limit (ulimit -f) then fails like one on
    // a full disk: the run reports it and removes its temporary files,
    // instead of being killed with a half-written file left behind.
    signal(SIGXFSZ, SIG_IGN);
}

}  // namespace Logging
}  // namespace Zorvik
