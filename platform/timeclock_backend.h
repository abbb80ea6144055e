// The system clock calls behind platform/timeclock.h; one implementation per target.
#pragma once

#include "platform/timeclock.h"

namespace platform::backend {

LocalTime SystemLocalTime();
uint64_t SystemTickMs();
// The system's own conversions, for fields already checked to be a valid date.
bool SystemUtcToLocal(const LocalTime& utc, LocalTime* out);
bool SystemLocalToUtc(const LocalTime& local, LocalTime* out);

}  // namespace platform::backend
