// The system clock calls behind platform/timeclock.h; one implementation per target.
#pragma once

#include "platform/timeclock.h"

namespace platform::backend {

LocalTime SystemLocalTime();
uint64_t SystemTickMs();

}  // namespace platform::backend
