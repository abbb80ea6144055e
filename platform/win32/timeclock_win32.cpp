// The system clock on Windows: GetLocalTime and GetTickCount64, and the zone conversions through file
// times.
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

namespace {

SYSTEMTIME SystemOf(const LocalTime& t) {
    SYSTEMTIME s{};
    s.wYear = t.year;
    s.wMonth = t.month;
    s.wDayOfWeek = t.dayOfWeek;
    s.wDay = t.day;
    s.wHour = t.hour;
    s.wMinute = t.minute;
    s.wSecond = t.second;
    s.wMilliseconds = t.milliseconds;
    return s;
}

LocalTime TimeOf(const SYSTEMTIME& s) {
    return LocalTime{s.wYear, s.wMonth, s.wDayOfWeek, s.wDay, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds};
}

// The time through its file time, moved by the conversion between them.
template <class Move>
bool Convert(const LocalTime& from, LocalTime* out, Move move) {
    const SYSTEMTIME in = SystemOf(from);
    FILETIME file{};
    FILETIME moved{};
    SYSTEMTIME result{};
    if (!SystemTimeToFileTime(&in, &file) || !move(&file, &moved) || !FileTimeToSystemTime(&moved, &result)) {
        return false;
    }
    *out = TimeOf(result);
    return true;
}

}  // namespace

bool SystemUtcToLocal(const LocalTime& utc, LocalTime* out) {
    return Convert(utc, out, [](const FILETIME* in, FILETIME* moved) { return FileTimeToLocalFileTime(in, moved) != 0; });
}

bool SystemLocalToUtc(const LocalTime& local, LocalTime* out) {
    return Convert(local, out, [](const FILETIME* in, FILETIME* moved) { return LocalFileTimeToFileTime(in, moved) != 0; });
}

}  // namespace platform::backend
