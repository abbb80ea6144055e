// The platform query and the IPX endpoint hook of the sibling system library.
#include "siblings/krvrsc6/krvrsc6.h"

#include "platform/osinfo.h"

#include <atomic>

namespace {
// Passes the system's platform data on to callers and keeps the hook's call count and last value
// in two process-wide atomics, so threads need no lock.
std::atomic<uint32_t> gHookCalls{0};
std::atomic<uint32_t> gHookLastValue{0};
}  // namespace

int32_t RscGetPlatform(uint32_t* kind, uint32_t* majorVersion, uint32_t* minorVersion) {
    if (!kind) {
        return -1;
    }
    platform::OsInfo info{};
    if (!platform::QueryOsInfo(info)) {
        return -1;
    }
    *kind = info.platformKind;
    if (majorVersion) {
        *majorVersion = info.majorVersion;
    }
    if (minorVersion) {
        *minorVersion = info.minorVersion;
    }
    return 0;
}

void RscIpxEndpointHook(uint32_t value) {
    // Stored before the count rises: a reader that sees the new count then reads this value or a
    // later one.
    gHookLastValue.store(value);
    gHookCalls.fetch_add(1);
}

uint32_t RscIpxEndpointHookCalls() { return gHookCalls.load(); }

uint32_t RscIpxEndpointHookLastValue() { return gHookLastValue.load(); }
