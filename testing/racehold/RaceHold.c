/*
 * Preloaded into a tavrin3 run (LD_PRELOAD) by tests, this library sends the
 * process a signal at one chosen moment of making or publishing a file and
 * holds the thread there, so that the signal's clean-up meets exactly that
 * moment on every run instead of once in a while.
 *
 *   RACE_HOLD=create:N   after the N-th exclusive creation of a "*.tmp" file:
 *                        the file exists and nothing has registered it yet
 *   RACE_HOLD=remake:N   before the N-th step that would make a "*.tmp" name
 *                        again: an open with O_CREAT but not O_EXCL (a writer
 *                        opening a temporary by name), or a rename onto such
 *                        a name; waits until the clean-up has removed the
 *                        name, then goes on as asked
 *   RACE_HOLD=publish:N  after the N-th rename of a "*.tmp" file to a name
 *                        that is not one: an output has just moved into place
 *   RACE_HOLD_SIGNAL=S   the signal's number (SIGTERM when not given)
 *
 * For remake, the removal of the awaited name pauses the removing thread
 * briefly, so that a file made again after its removal is there to be seen
 * before the process ends.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum Point { NONE, CREATE, REMAKE, PUBLISH };

static enum Point point = NONE;
static int wantedCount = 1;
static int signalNumber = SIGTERM;
static atomic_int seen = 0;
static char awaited[4096];
static atomic_int awaiting = 0;

/* How long the thread stays inside the step: far longer than a signal's
 * clean-up takes to run when it does not wait for the step. */
static const long HoldMilliseconds = 500;
static const long RemovalPauseMilliseconds = 200;
static const long RemovalWaitMilliseconds = 1000;

__attribute__((constructor)) static void ReadSettings(void)
{
    const char* setting = getenv("RACE_HOLD");
    if (setting == NULL) return;
    if (strncmp(setting, "create:", 7) == 0) point = CREATE;
    else if (strncmp(setting, "remake:", 7) == 0) point = REMAKE;
    else if (strncmp(setting, "publish:", 8) == 0) point = PUBLISH;
    const char* count = strchr(setting, ':');
    if (count != NULL && atoi(count + 1) > 0) wantedCount = atoi(count + 1);
    const char* sig = getenv("RACE_HOLD_SIGNAL");
    if (sig != NULL && atoi(sig) > 0) signalNumber = atoi(sig);
}

static void SleepMilliseconds(long ms)
{
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

static int IsTemporaryName(const char* path)
{
    static const char suffix[] = ".tmp";
    const size_t suffixLength = sizeof(suffix) - 1;
    const size_t length = strlen(path);
    return length >= suffixLength && strcmp(path + length - suffixLength, suffix) == 0;
}

/* Whether this event is the chosen one; each event of the point counts. */
static int IsTheMoment(enum Point happening)
{
    if (point != happening) return 0;
    return atomic_fetch_add(&seen, 1) + 1 == wantedCount;
}

static void SendSignal(void) { kill(getpid(), signalNumber); }

static int CallOpen(const char* name, const char* path, int flags, mode_t mode)
{
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, name);
    return real(path, flags, mode);
}

/* Sends the signal and waits until the clean-up has removed `path`, or
 * for a while when it does not. */
static void SignalAndAwaitRemoval(const char* path)
{
    snprintf(awaited, sizeof(awaited), "%s", path);
    atomic_store(&awaiting, 1);
    SendSignal();
    struct stat info;
    for (long i = 0; i < RemovalWaitMilliseconds && stat(path, &info) == 0; ++i)
        SleepMilliseconds(1);
}

static int HeldOpen(const char* name, const char* path, int flags, mode_t mode)
{
    const int creates = (flags & O_CREAT) != 0;
    const int exclusive = (flags & O_EXCL) != 0;
    if (creates && !exclusive && IsTemporaryName(path) && IsTheMoment(REMAKE))
        SignalAndAwaitRemoval(path);
    const int fd = CallOpen(name, path, flags, mode);
    if (fd >= 0 && creates && exclusive && IsTemporaryName(path) && IsTheMoment(CREATE)) {
        SendSignal();
        SleepMilliseconds(HoldMilliseconds);
    }
    return fd;
}

static mode_t ModeOf(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return HeldOpen("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return HeldOpen("open64", path, flags, mode);
}

int rename(const char* from, const char* to)
{
    int (*real)(const char*, const char*) =
        (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (IsTemporaryName(from) && IsTemporaryName(to) && IsTheMoment(REMAKE))
        SignalAndAwaitRemoval(to);
    const int result = real(from, to);
    if (result == 0 && IsTemporaryName(from) && !IsTemporaryName(to) && IsTheMoment(PUBLISH)) {
        SendSignal();
        SleepMilliseconds(HoldMilliseconds);
    }
    return result;
}

int unlink(const char* path)
{
    int (*real)(const char*) = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    const int result = real(path);
    if (result == 0 && atomic_load(&awaiting) && strcmp(path, awaited) == 0)
        SleepMilliseconds(RemovalPauseMilliseconds);
    return result;
}
