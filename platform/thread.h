// Thread services: joinable threads, events (auto- or manual-reset) with bounded waits, and the
// current thread's id.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace platform {

// A wait that never times out.
inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

namespace backend {

// What a new thread takes first thing: its entry and argument. It lives in the Thread, so a start takes
// no heap block; the new thread sets taken once it holds both and does not touch the block after.
struct StartBlock {
    void (*entry)(void* argument) = nullptr;
    void* argument = nullptr;
    std::atomic<uint32_t> taken{0};
};

}  // namespace backend

// One thread of the process. Start it once; then either Join it or Detach it before destruction.
class Thread {
public:
    using Entry = void (*)(void* argument);

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(argument) on a new thread; false when the system cannot make one (the heap's failure
    // seam counts a start as one allocation: the system takes memory for the thread). It returns once
    // the system has made the thread, without waiting for the thread to be scheduled.
    bool Start(Entry entry, void* argument);
    // Waits until the thread has ended; nothing when it was never started, or joined or detached already.
    void Join();
    // Lets the thread end on its own; its resources go back to the system when it does. The Thread may
    // be destroyed once this returns: a thread that has not yet taken its entry is waited for first.
    void Detach();
    // True when called on this thread; the answer holds once Start has returned.
    bool IsCurrent() const;

private:
    alignas(8) unsigned char storage_[32];
    backend::StartBlock start_;
    bool started_ = false;
};

// An event: Set wakes waiters; an auto-reset event lets exactly one wait through and clears itself, a
// manual-reset one stays set until Reset.
class Event {
public:
    explicit Event(bool manualReset);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // False when the system could not make the event; such an event never signals.
    bool Valid() const { return valid_; }
    void Set();
    void Reset();
    // True when the event was set within timeoutMs (kWaitForever: no limit), false on timeout. While the
    // test clock stands in, timeoutMs is virtual time: the wait ends when an advance reaches its deadline.
    bool Wait(uint32_t timeoutMs);
    // True when the event was set before the clock (NowMs) reached deadlineMs, false once it has. A
    // deadline rather than a duration, so that a clock that moves between reading it and waiting cannot
    // push the end of the wait further out.
    bool WaitUntil(uint64_t deadlineMs);

private:
    // The system's wait on real time, one implementation per target.
    bool WaitSystem(uint32_t timeoutMs);

    alignas(8) unsigned char storage_[160];
    bool valid_ = false;
};

// The id of the calling thread, unique among the threads that run at the same time.
uint64_t CurrentThreadId();

// Watches done() for up to watch before a caller sleeps on its event: what it waits for often comes
// within microseconds, and a wake-up from sleep costs more than that. The first looks use the processor's
// pause hint (no system call, the other thread keeps its core), later ones yield the processor. True when
// done() became true.
template <typename Done>
bool WatchBriefly(std::chrono::microseconds watch, Done done) {
    constexpr unsigned kPauseLooks = 2000;
    const auto until = std::chrono::steady_clock::now() + watch;
    for (unsigned look = 0; !done(); ++look) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
#if defined(__x86_64__) || defined(__i386__)
        if (look < kPauseLooks) {
            __builtin_ia32_pause();
            continue;
        }
#endif
        std::this_thread::yield();
    }
    return true;
}

}  // namespace platform
