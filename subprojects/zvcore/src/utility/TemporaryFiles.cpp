#include "utility/TemporaryFiles.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace Zorvik {
namespace Utility {

namespace {

constexpr int SlotsPerChunk = 64;
constexpr size_t MaxPathLength = 4096;

// A slot is taken by registration (FREE -> FILLING -> REGISTERED) and given
// back either by its owner (REGISTERED -> FREE) or by the removal
// (REGISTERED -> REMOVING -> FREE). The compare-and-swap on the state decides
// who owns the name, so a name is never removed while it is being rewritten.
enum SlotState : int
{
    FREE = 0,
    FILLING = 1,
    REGISTERED = 2,
    REMOVING = 3
};

struct Slot
{
    std::atomic<int> State{FREE};
    char Path[MaxPathLength]{};
};

// Chunks are linked once and never freed, so a signal handler can walk them
// at any moment without locking.
struct Chunk
{
    Slot Slots[SlotsPerChunk];
    std::atomic<Chunk*> Next{nullptr};
};

Chunk FirstChunk;
std::mutex RegistrationMutex;
bool ExitCleanupInstalled = false;
// Set when a signal is ending the process and its temporary files are being
// removed. The other threads go on until the process is gone; a file that one
// of them registers from then on is removed at once, never left behind.
std::atomic<bool> Ending{false};

// FileCreationScopes open in the process, and those of this thread.
std::atomic<int> OpenScopes{0};
thread_local int ScopesOfThisThread = 0;

// How long the clean-up waits for the scopes of other threads: a scope holds
// a few system calls, but a thread may be stuck in one for good (a lock held
// by a thread that crashed), and the process must end all the same.
constexpr long ScopePollNanoseconds = 1000000;
constexpr int ScopePolls = 5000;

// Waits until no other thread holds a scope. The thread running the
// clean-up may hold scopes itself (a crash inside one): those never end.
// Async-signal-safe: the thread-local counter lives in the executable's
// static TLS block, and nanosleep may be called in a signal handler.
void WaitForScopesOfOtherThreads() noexcept
{
    const int own = ScopesOfThisThread;
    const timespec pause{0, ScopePollNanoseconds};
    for (int i = 0; i < ScopePolls && OpenScopes.load() > own; ++i)
        nanosleep(&pause, nullptr);
}

[[noreturn]] void WaitForTheEnd() noexcept
{
    while (true)
        ::pause();
}

void RemoveAtExit()
{
    WaitForScopesOfOtherThreads();
    RemoveRegisteredTemporaryFiles();
}

// Takes the slot from its owner and removes its file, unless the removal or
// the owner got there first.
void RemoveSlot(Slot& slot) noexcept
{
    int expected = REGISTERED;
    if (!slot.State.compare_exchange_strong(expected, REMOVING)) return;
    ::unlink(slot.Path);
    slot.State.store(FREE, std::memory_order_release);
}

Slot* SlotAt(int index) noexcept
{
    Chunk* chunk = &FirstChunk;
    for (int i = index / SlotsPerChunk; i > 0 && chunk != nullptr; --i)
        chunk = chunk->Next.load(std::memory_order_acquire);
    return chunk == nullptr ? nullptr : &chunk->Slots[index % SlotsPerChunk];
}

int Register(const std::string& path)
{
    if (path.empty() || path.size() >= MaxPathLength) return -1;
    std::lock_guard<std::mutex> lock{RegistrationMutex};
    if (!ExitCleanupInstalled) {
        // exit() skips the destructors of the objects that own temporary
        // files, so whatever is still registered then belongs to a run that
        // did not finish.
        std::atexit(RemoveAtExit);
        ExitCleanupInstalled = true;
    }
    Chunk* chunk = &FirstChunk;
    int base = 0;
    while (true) {
        for (int i = 0; i < SlotsPerChunk; ++i) {
            Slot& slot = chunk->Slots[i];
            int expected = FREE;
            if (!slot.State.compare_exchange_strong(expected, FILLING)) continue;
            std::memcpy(slot.Path, path.c_str(), path.size() + 1);
            // Sequentially consistent, as is the removal's flag: either the
            // removal sees this name, or this thread sees the flag.
            slot.State.store(REGISTERED);
            return base + i;
        }
        Chunk* next = chunk->Next.load(std::memory_order_acquire);
        if (next == nullptr) {
            next = new (std::nothrow) Chunk;
            if (next == nullptr) return -1;
            chunk->Next.store(next, std::memory_order_release);
        }
        chunk = next;
        base += SlotsPerChunk;
    }
}

}  // namespace

FileCreationScope::FileCreationScope() noexcept
{
    // Sequentially consistent, as is the clean-up's flag and its reading of
    // the count: either the clean-up sees this scope and waits for it, or
    // this thread sees the flag and makes nothing.
    OpenScopes.fetch_add(1);
    ++ScopesOfThisThread;
    if (ScopesOfThisThread > 1 || !Ending.load()) return;
    --ScopesOfThisThread;
    OpenScopes.fetch_sub(1);
    WaitForTheEnd();
}

FileCreationScope::~FileCreationScope()
{
    --ScopesOfThisThread;
    OpenScopes.fetch_sub(1);
    // A signal's clean-up waited for this scope: the thread goes no further,
    // so the run neither makes files after the clean-up nor ends as though
    // it had succeeded.
    if (ScopesOfThisThread == 0 && Ending.load()) WaitForTheEnd();
}

TemporaryFileRegistration::TemporaryFileRegistration(const std::string& path)
    : slot_{Register(path)}
{
    // Inside a scope the clean-up waits for this thread, so it sees the name.
    if (!Ending.load() || ScopesOfThisThread > 0) return;
    // The process is ending and its clean-up may already have passed: the
    // file goes now, and this thread goes no further.
    Slot* slot = slot_ >= 0 ? SlotAt(slot_) : nullptr;
    if (slot != nullptr)
        RemoveSlot(*slot);
    else
        ::unlink(path.c_str());
    WaitForTheEnd();
}

TemporaryFileRegistration::~TemporaryFileRegistration() { Release(); }

TemporaryFileRegistration::TemporaryFileRegistration(TemporaryFileRegistration&& other) noexcept
    : slot_{other.slot_}
{
    other.slot_ = -1;
}

TemporaryFileRegistration& TemporaryFileRegistration::operator=(
    TemporaryFileRegistration&& other) noexcept
{
    if (this != &other) {
        Release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

void TemporaryFileRegistration::Release() noexcept
{
    if (slot_ < 0) return;
    if (Slot* slot = SlotAt(slot_)) {
        // When the removal has taken the slot, it also gives it back.
        int expected = REGISTERED;
        slot->State.compare_exchange_strong(expected, FREE);
    }
    slot_ = -1;
}

void RemoveRegisteredTemporaryFiles() noexcept
{
    for (Chunk* chunk = &FirstChunk; chunk != nullptr;
         chunk = chunk->Next.load(std::memory_order_acquire)) {
        for (Slot& slot : chunk->Slots)
            RemoveSlot(slot);
    }
}

void RemoveTemporaryFilesAsTheProcessEnds() noexcept
{
    Ending.store(true);
    WaitForScopesOfOtherThreads();
    RemoveRegisteredTemporaryFiles();
}

int NumRegisteredTemporaryFiles() noexcept
{
    int count = 0;
    for (Chunk* chunk = &FirstChunk; chunk != nullptr;
         chunk = chunk->Next.load(std::memory_order_acquire))
        for (const Slot& slot : chunk->Slots)
            if (slot.State.load(std::memory_order_acquire) == REGISTERED) ++count;
    return count;
}

}  // namespace Utility
}  // namespace Zorvik
