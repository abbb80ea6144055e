// The system clock on Linux: the real-time clock through localtime_r, the monotonic clock for the tick,
// and the zone conversions through timegm, localtime_r, mktime and gmtime_r.
#include "platform/timeclock_backend.h"

#include <time.h>

namespace platform::backend {
namespace {

tm PartsOf(const LocalTime& t) {
    tm parts{};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    return parts;
}

LocalTime TimeOf(const tm& parts, uint16_t milliseconds) {
    LocalTime t{};
    t.year = static_cast<uint16_t>(parts.tm_year + 1900);
    t.month = static_cast<uint16_t>(parts.tm_mon + 1);
    t.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    t.day = static_cast<uint16_t>(parts.tm_mday);
    t.hour = static_cast<uint16_t>(parts.tm_hour);
    t.minute = static_cast<uint16_t>(parts.tm_min);
    t.second = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    t.milliseconds = milliseconds;
    return t;
}

}  // namespace

bool SystemUtcToLocal(const LocalTime& utc, LocalTime* out) {
    tm parts = PartsOf(utc);
    const time_t seconds = timegm(&parts);
    tm local{};
    if (!localtime_r(&seconds, &local)) {
        return false;
    }
    *out = TimeOf(local, utc.milliseconds);
    return true;
}

bool SystemLocalToUtc(const LocalTime& local, LocalTime* out) {
    tm parts = PartsOf(local);
    parts.tm_isdst = -1;  // the zone's own rule decides
    const time_t seconds = mktime(&parts);
    tm utc{};
    if (seconds == static_cast<time_t>(-1) || !gmtime_r(&seconds, &utc)) {
        return false;
    }
    *out = TimeOf(utc, local.milliseconds);
    return true;
}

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
