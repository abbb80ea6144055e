// The test clock in front of both targets' system clock.
#include "platform/timeclock.h"
#include "platform/timeclock_backend.h"
#include "platform/sync.h"

namespace platform {
namespace {

struct TestClock {
    struct Reading {
        bool on;
        uint64_t tickMs;
        LocalTime local;
    };
    RecursiveMutex lock;
    bool on = false;
    uint64_t tickMs = 0;
    LocalTime local{};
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

}  // namespace platform
