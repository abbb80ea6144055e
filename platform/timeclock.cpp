// The test clock in front of both targets' system clock, and the table of timed waits pending on it.
#include "platform/timeclock.h"
#include "platform/timeclock_backend.h"
#include "platform/sync.h"
#include "platform/thread.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

struct TestClock {
    struct Reading {
        bool on;
        uint64_t tickMs;
        LocalTime local;
    };
    // A pending timed wait; a slot with token 0 is free. Fixed slots, so that registering a wait never
    // allocates (the heap counts of the leak checks stay exact).
    struct Wait {
        uint64_t token;
        uint64_t deadlineMs;
        uint64_t threadId;
    };
    RecursiveMutex lock;
    bool on = false;
    uint64_t tickMs = 0;
    LocalTime local{};
    uint64_t lastToken = 0;
    std::array<Wait, 128> waits{};
};

TestClock& Clock() {
    static TestClock clock;
    return clock;
}

// A copy of the test clock, taken under its lock; `on` tells whether it stands in.
TestClock::Reading ReadTestClock() {
    TestClock& clock = Clock();
    clock.lock.Lock();
    const TestClock::Reading reading{clock.on, clock.tickMs, clock.local};
    clock.lock.Unlock();
    return reading;
}

}  // namespace

LocalTime LocalTimeNow() {
    const TestClock::Reading reading = ReadTestClock();
    return reading.on ? reading.local : backend::SystemLocalTime();
}

uint64_t TickMs() {
    const TestClock::Reading reading = ReadTestClock();
    return reading.on ? reading.tickMs : backend::SystemTickMs();
}

void TestClockSet(uint64_t tickMs, const LocalTime& local) {
    TestClock& clock = Clock();
    clock.lock.Lock();
    clock.on = true;
    clock.tickMs = tickMs;
    clock.local = local;
    clock.lock.Unlock();
}

void TestClockAdvance(uint64_t ms) {
    TestClock& clock = Clock();
    clock.lock.Lock();
    clock.tickMs += ms;
    clock.lock.Unlock();
}

void TestClockOff() {
    TestClock& clock = Clock();
    clock.lock.Lock();
    clock.on = false;
    clock.lock.Unlock();
}

bool TestClockOn() { return ReadTestClock().on; }

size_t TestClockWaiters(ClockWaiter* waiters, size_t capacity) {
    TestClock& clock = Clock();
    std::array<ClockWaiter, std::tuple_size_v<decltype(TestClock::waits)>> pending{};
    size_t count = 0;
    clock.lock.Lock();
    for (const TestClock::Wait& wait : clock.waits) {
        if (wait.token != 0) {
            pending[count++] = ClockWaiter{wait.deadlineMs, wait.threadId};
        }
    }
    clock.lock.Unlock();
    std::sort(pending.begin(), pending.begin() + count,
              [](const ClockWaiter& a, const ClockWaiter& b) { return a.deadlineMs < b.deadlineMs; });
    if (waiters) {
        std::copy_n(pending.begin(), std::min(count, capacity), waiters);
    }
    return count;
}

bool TestClockAwaitWaiters(size_t n, uint32_t realTimeoutMs) {
    const uint64_t start = backend::SystemTickMs();
    for (;;) {
        if (TestClockWaiters(nullptr, 0) >= n) {
            return true;
        }
        if (backend::SystemTickMs() - start >= realTimeoutMs) {
            return false;
        }
        SleepMs(1);
    }
}

uint64_t ClockWaitBegin(uint64_t deadlineMs) {
    TestClock& clock = Clock();
    uint64_t token = 0;
    clock.lock.Lock();
    if (clock.on) {
        for (TestClock::Wait& wait : clock.waits) {
            if (wait.token == 0) {
                token = ++clock.lastToken;
                wait = TestClock::Wait{token, deadlineMs, CurrentThreadId()};
                break;
            }
        }
    }
    clock.lock.Unlock();
    return token;
}

// Due once the virtual time reached the deadline, or once the test clock went away (the wait then
// ends as a timeout instead of waiting for an advance that will not come).
bool ClockWaitDue(uint64_t token) {
    TestClock& clock = Clock();
    bool due = true;
    clock.lock.Lock();
    for (const TestClock::Wait& wait : clock.waits) {
        if (wait.token == token) {
            due = !clock.on || clock.tickMs >= wait.deadlineMs;
            break;
        }
    }
    clock.lock.Unlock();
    return due;
}

void ClockWaitEnd(uint64_t token) {
    TestClock& clock = Clock();
    clock.lock.Lock();
    for (TestClock::Wait& wait : clock.waits) {
        if (wait.token == token) {
            wait = TestClock::Wait{};
            break;
        }
    }
    clock.lock.Unlock();
}

}  // namespace platform
