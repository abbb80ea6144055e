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
    bool zoneSet = false;
    int32_t zoneMinutes = 0;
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
    clock.zoneSet = false;
    clock.lock.Unlock();
}

bool TestClockOn() { return ReadTestClock().on; }

void TestClockSetZone(int32_t offsetMinutes) {
    TestClock& clock = Clock();
    clock.lock.Lock();
    clock.zoneSet = true;
    clock.zoneMinutes = offsetMinutes;
    clock.lock.Unlock();
}

namespace {

constexpr uint16_t kFirstYear = 1601;  // the range both targets' conversions accept
constexpr uint16_t kLastYear = 30827;

bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(const LocalTime& t) {
    return t.year >= kFirstYear && t.year <= kLastYear && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysInMonth(t.year, t.month) && t.hour < 24 && t.minute < 60 && t.second < 60 &&
           t.milliseconds < 1000;
}

// Days since 1970-01-01 of a civil date, and back (the proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* year, int64_t* month, int64_t* day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *day = doy - (153 * mp + 2) / 5 + 1;
    *month = mp + (mp < 10 ? 3 : -9);
    *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

// The time moved by offset minutes, in plain calendar arithmetic.
bool Shift(const LocalTime& from, int32_t offsetMinutes, LocalTime* out) {
    const int64_t minutes = (DaysFromCivil(from.year, from.month, from.day) * 24 + from.hour) * 60 + from.minute +
                            offsetMinutes;
    const int64_t days = minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440;
    const int64_t ofDay = minutes - days * 1440;
    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
    CivilFromDays(days, &year, &month, &day);
    if (year < kFirstYear || year > kLastYear) {
        return false;
    }
    LocalTime shifted = from;
    shifted.year = static_cast<uint16_t>(year);
    shifted.month = static_cast<uint16_t>(month);
    shifted.day = static_cast<uint16_t>(day);
    shifted.hour = static_cast<uint16_t>(ofDay / 60);
    shifted.minute = static_cast<uint16_t>(ofDay % 60);
    // 1970-01-01 was a Thursday.
    shifted.dayOfWeek = static_cast<uint16_t>(((days % 7) + 7 + 4) % 7);
    *out = shifted;
    return true;
}

// The test zone's offset, when the test clock is set with one.
bool TestZone(int32_t* offsetMinutes) {
    TestClock& clock = Clock();
    clock.lock.Lock();
    const bool set = clock.on && clock.zoneSet;
    *offsetMinutes = clock.zoneMinutes;
    clock.lock.Unlock();
    return set;
}

}  // namespace

bool UtcToLocal(const LocalTime& utc, LocalTime* out) {
    if (!out || !IsValidDate(utc)) {
        return false;
    }
    int32_t offset = 0;
    return TestZone(&offset) ? Shift(utc, offset, out) : backend::SystemUtcToLocal(utc, out);
}

bool LocalToUtc(const LocalTime& local, LocalTime* out) {
    if (!out || !IsValidDate(local)) {
        return false;
    }
    int32_t offset = 0;
    return TestZone(&offset) ? Shift(local, -offset, out) : backend::SystemLocalToUtc(local, out);
}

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
