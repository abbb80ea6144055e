// Clock services: the local date and time, the 64-bit millisecond tick, and the turning of universal
// time into local time and back. A test clock can stand in for the first two, and a fixed zone offset
// beside it for the third, so that time stamps, timers and conversions are exact in tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A date and time in the field order of the Windows SYSTEMTIME, local unless a name says otherwise.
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
static_assert(sizeof(LocalTime) == 16);

// The local date and time now (the test clock's when one is set).
LocalTime LocalTimeNow();

// Milliseconds since an arbitrary start, never wrapping (the test clock's tick when one is set).
uint64_t TickMs();

// The clock every timer and due time of the library reads: the same tick as TickMs.
inline uint64_t NowMs() { return TickMs(); }

// Test clock: while set, LocalTimeNow answers `local` and TickMs answers `tickMs`, moved on by
// TestClockAdvance. TestClockOff goes back to the system clock. While it is set, the timed waits of
// platform::Event run on its virtual time: a wait ends at its virtual deadline, once an advance has reached
// it, and never by real time.
void TestClockSet(uint64_t tickMs, const LocalTime& local);
void TestClockAdvance(uint64_t ms);
void TestClockOff();
// True while the test clock stands in.
bool TestClockOn();
// A fixed zone for the conversions below while the test clock is set: local time is universal time plus
// offsetMinutes, with no daylight saving, on both targets alike. TestClockOff drops it.
void TestClockSetZone(int32_t offsetMinutes);

// Universal time to local time and back, in the system's zone (the test zone while one is set). The day
// of the week is computed, the input's is not read; milliseconds pass unchanged. False, with *out
// untouched, for a date the system cannot convert: a field out of range, a day past its month's end,
// or a year before 1601 or after 30827.
bool UtcToLocal(const LocalTime& utc, LocalTime* out);
bool LocalToUtc(const LocalTime& local, LocalTime* out);

// One timed wait pending on the test clock: its virtual deadline and the waiting thread.
struct ClockWaiter {
    uint64_t deadlineMs;
    uint64_t threadId;
};
// Copies up to `capacity` pending waits, earliest deadline first, and returns how many are pending.
size_t TestClockWaiters(ClockWaiter* waiters, size_t capacity);
// Blocks until at least n timed waits are pending on the test clock; false when realTimeoutMs of real
// time pass first (a guard, so that a test that waits in vain fails instead of hanging).
bool TestClockAwaitWaiters(size_t n, uint32_t realTimeoutMs);

// For the timed waits of the platform layer: registers a wait until the virtual deadline and returns its
// token (0 when the test clock is off); ClockWaitEnd removes it. Waits poll ClockWaitDue between slices.
uint64_t ClockWaitBegin(uint64_t deadlineMs);
bool ClockWaitDue(uint64_t token);
void ClockWaitEnd(uint64_t token);

}  // namespace platform
