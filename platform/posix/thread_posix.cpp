// Threads and events on Linux: pthreads, and a mutex with a condition variable on the monotonic clock.
#include "platform/thread.h"
#include "platform/thread_backend.h"

#include <pthread.h>
#include <time.h>

#include <new>

namespace platform {
namespace {

// Keeps a pthread, or an event made of a flag, a mutex and a condition variable, in raw storage
// owned by the portable classes, and casts back to it on each call. A new thread enters through
// the trampoline, which hands its start block to RunStartBlock; that copies the entry and argument
// out and sets an event the starting thread is waiting for. Event waits sleep on the condition
// variable until the flag is set or a monotonic deadline passes.
struct ThreadState {
    pthread_t thread;
};

// Once the event is built, signalled is read and written only with mutex held, while manualReset
// never changes.
struct EventState {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool manualReset;
    bool signalled;
};

static_assert(sizeof(ThreadState) <= 32, "thread storage too small");
static_assert(sizeof(EventState) <= 160, "event storage too small");

void* ThreadTrampoline(void* block) {
    backend::RunStartBlock(static_cast<backend::StartBlock*>(block));
    return nullptr;
}

// The absolute monotonic time timeoutMs from now.
timespec DeadlineAfter(uint32_t timeoutMs) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds are summed in 64 bits and the excess carried, as a timed wait rejects a tv_nsec
    // of a full second or more. With 900000000 ns on the clock and 1250 ms to wait, the sum is
    // 1150000000: two seconds are added in all and 150000000 ns remain.
    const uint64_t nanos = static_cast<uint64_t>(now.tv_nsec) + static_cast<uint64_t>(timeoutMs % 1000) * 1000000u;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(timeoutMs / 1000) + static_cast<time_t>(nanos / 1000000000u);
    deadline.tv_nsec = static_cast<long>(nanos % 1000000000u);
    return deadline;
}

}  // namespace

namespace backend {

void ThreadStateInit(void* state) { new (state) ThreadState{}; }

bool ThreadStateStart(void* state, StartBlock* block) {
    return pthread_create(&static_cast<ThreadState*>(state)->thread, nullptr, ThreadTrampoline, block) == 0;
}

void ThreadStateJoin(void* state) { pthread_join(static_cast<ThreadState*>(state)->thread, nullptr); }

void ThreadStateDetach(void* state) { pthread_detach(static_cast<ThreadState*>(state)->thread); }

bool ThreadStateIsCurrent(const void* state) {
    return pthread_equal(static_cast<const ThreadState*>(state)->thread, pthread_self()) != 0;
}

}  // namespace backend

Event::Event(bool manualReset) {
    auto* state = new (storage_) EventState{};
    state->manualReset = manualReset;
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // This must be the clock DeadlineAfter reads; by default the condition variable would measure
    // the deadline against the real-time clock.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    const bool condMade = pthread_cond_init(&state->cond, &attr) == 0;
    pthread_condattr_destroy(&attr);
    const bool mutexMade = pthread_mutex_init(&state->mutex, nullptr) == 0;
    if (condMade && mutexMade) {
        valid_ = true;
        return;
    }
    // The destructor skips an event that is not valid, so whichever half was made has to be undone
    // here.
    if (condMade) {
        pthread_cond_destroy(&state->cond);
    }
    if (mutexMade) {
        pthread_mutex_destroy(&state->mutex);
    }
}

Event::~Event() {
    if (!valid_) {
        return;
    }
    auto* state = reinterpret_cast<EventState*>(storage_);
    pthread_cond_destroy(&state->cond);
    pthread_mutex_destroy(&state->mutex);
}

void Event::Set() {
    if (!valid_) {
        return;
    }
    auto* state = reinterpret_cast<EventState*>(storage_);
    pthread_mutex_lock(&state->mutex);
    state->signalled = true;
    // A manual-reset event stays set and lets all waiters through; otherwise the first waiter to
    // see the flag clears it, so waking one is enough.
    if (state->manualReset) {
        pthread_cond_broadcast(&state->cond);
    } else {
        pthread_cond_signal(&state->cond);
    }
    pthread_mutex_unlock(&state->mutex);
}

void Event::Reset() {
    if (!valid_) {
        return;
    }
    auto* state = reinterpret_cast<EventState*>(storage_);
    pthread_mutex_lock(&state->mutex);
    state->signalled = false;
    pthread_mutex_unlock(&state->mutex);
}

bool Event::WaitSystem(uint32_t timeoutMs) {
    if (!valid_) {
        return false;
    }
    auto* state = reinterpret_cast<EventState*>(storage_);
    const timespec deadline = DeadlineAfter(timeoutMs == kWaitForever ? 0 : timeoutMs);
    pthread_mutex_lock(&state->mutex);
    // The flag is tested before sleeping, so a set event succeeds even with a timeout of 0. It is
    // tested again after each wake, since wakes can be spurious or another waiter may have taken
    // the signal; the absolute deadline keeps such rounds from extending the wait.
    while (!state->signalled) {
        if (timeoutMs == kWaitForever) {
            pthread_cond_wait(&state->cond, &state->mutex);
        } else if (pthread_cond_timedwait(&state->cond, &state->mutex, &deadline) != 0) {
            break;
        }
    }
    // The flag decides, not the wait's return code, so a Set that lands just as the time runs out
    // still counts.
    const bool signalled = state->signalled;
    // Clearing the flag under the same lock that read it gives each signal to one waiter only.
    if (signalled && !state->manualReset) {
        state->signalled = false;
    }
    pthread_mutex_unlock(&state->mutex);
    return signalled;
}

uint64_t CurrentThreadId() { return static_cast<uint64_t>(pthread_self()); }

}  // namespace platform
