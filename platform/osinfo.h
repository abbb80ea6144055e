// Operating-system facts: the platform kind (2: the Windows NT family, whose spooler functions the
// library calls) and the system's major and minor version.
#pragma once

#include <cstdint>

namespace platform {

struct OsInfo {
    uint32_t platformKind;
    uint32_t majorVersion;
    uint32_t minorVersion;
};

// False when the system does not answer. On Linux the platform kind is the setting KRV_PLATFORM_KIND
// (default 2, the spooler emulation is there); a value that is not a decimal number makes the query fail.
bool QueryOsInfo(OsInfo& info);

}  // namespace platform
