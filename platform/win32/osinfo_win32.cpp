// Operating-system facts on Windows: GetVersionExA.
#include "platform/osinfo.h"

#include <windows.h>

namespace platform {

// Resets info before asking, so a failed query leaves no stale version behind; the structure's
// size must be filled in first, or GetVersionExA refuses it.
bool QueryOsInfo(OsInfo& info) {
    info = OsInfo{};
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version)) {
        return false;
    }
    info.platformKind = version.dwPlatformId;
    info.majorVersion = version.dwMajorVersion;
    info.minorVersion = version.dwMinorVersion;
    return true;
}

}  // namespace platform
