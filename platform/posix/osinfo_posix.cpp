// Operating-system facts on Linux: the kernel release from uname, the platform kind from a setting, so
// that both the spooler path and the port-library path of printer enumeration can run.
#include "platform/osinfo.h"

#include <sys/utsname.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr uint32_t kDefaultPlatformKind = 2;

// The whole of text as a u32; false for anything else.
bool ParseU32(const char* text, uint32_t& value) {
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    return error == std::errc() && rest == end && rest != text;
}

// The leading number of text, and the rest after it.
uint32_t LeadingNumber(const char*& text) {
    uint32_t value = 0;
    const auto [rest, error] = std::from_chars(text, text + std::strlen(text), value);
    text = rest;
    return error == std::errc() ? value : 0;
}

}  // namespace

bool QueryOsInfo(OsInfo& info) {
    info = OsInfo{};
    info.platformKind = kDefaultPlatformKind;
    if (const char* setting = std::getenv("KRV_PLATFORM_KIND")) {
        if (!ParseU32(setting, info.platformKind)) {
            return false;
        }
    }
    utsname names{};
    if (uname(&names) != 0) {
        return false;
    }
    const char* release = names.release;
    info.majorVersion = LeadingNumber(release);
    if (*release == '.') {
        ++release;
        info.minorVersion = LeadingNumber(release);
    }
    return true;
}

}  // namespace platform
