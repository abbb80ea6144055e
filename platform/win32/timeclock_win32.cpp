// The system clock on Windows: GetLocalTime and GetTickCount64.
#include "platform/timeclock_backend.h"

#include <windows.h>

namespace platform::backend {

// Supplies wall-clock time in the local time zone, copied field by field from SYSTEMTIME, and a
// separate millisecond tick count.
LocalTime SystemLocalTime() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    LocalTime local{};
    local.year = now.wYear;
    local.month = now.wMonth;
    local.dayOfWeek = now.wDayOfWeek;
    local.day = now.wDay;
    local.hour = now.wHour;
    local.minute = now.wMinute;
    local.second = now.wSecond;
    local.milliseconds = now.wMilliseconds;
    return local;
}

// Counts from system start; 64 bits avoid the 32-bit counter's wrap after about 49.7 days.
uint64_t SystemTickMs() { return GetTickCount64(); }

}  // namespace platform::backend
