// Clock services: the local date and time, and the 64-bit millisecond tick. A test clock can stand in
// for both, so that time stamps and timers are exact in tests.
#pragma once

#include <cstdint>

namespace platform {

// A local date and time, as the system's local-time call gives it.
struct LocalTime {
    uint16_t year;
    uint16_t month;       // 1 to 12
    uint16_t dayOfWeek;   // 0 Sunday to 6 Saturday
    uint16_t day;         // 1 to 31
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};

// The local date and time now (the test clock's when one is set).
LocalTime LocalTimeNow();

// Milliseconds since an arbitrary start, never wrapping (the test clock's tick when one is set).
uint64_t TickMs();

// Test clock: while set, LocalTimeNow answers `local` and TickMs answers `tickMs`, moved on by
// TestClockAdvance. TestClockOff goes back to the system clock.
void TestClockSet(uint64_t tickMs, const LocalTime& local);
void TestClockAdvance(uint64_t ms);
void TestClockOff();

}  // namespace platform
