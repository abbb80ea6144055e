// The system clock on Linux: the real-time clock through localtime_r, the monotonic clock for the tick.
#include "platform/timeclock_backend.h"

#include <time.h>

namespace platform::backend {

LocalTime SystemLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &parts);
    LocalTime local{};
    local.year = static_cast<uint16_t>(parts.tm_year + 1900);
    local.month = static_cast<uint16_t>(parts.tm_mon + 1);
    local.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    local.day = static_cast<uint16_t>(parts.tm_mday);
    local.hour = static_cast<uint16_t>(parts.tm_hour);
    local.minute = static_cast<uint16_t>(parts.tm_min);
    // A leap second shows as 59, as on Windows.
    local.second = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    local.milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
    return local;
}

uint64_t SystemTickMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec / 1000000);
}

}  // namespace platform::backend
