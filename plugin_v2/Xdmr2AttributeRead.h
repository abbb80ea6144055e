// The one-attribute read the version-2 getters and tables share: an answer handle, the read, the decoder
// over the bytes the read gave, the handle disposed on every path.
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"

// One attribute of the object read into a zero-filled answer handle of handleSize bytes (0: the session's
// packet size), decode(bytes, size) run over what the read gave. -108 when the handle cannot be made, the
// read's status, 9 for an answer without entries (the attribute left out), else what decode returns.
template <class Decode>
int32_t xdmr2ReadAttribute(Xdmr2Session* session, uint32_t object, uint16_t id, Decode&& decode,
                           uint32_t handleSize = 0) {
    Handle handle = HandleNewClear(handleSize != 0 ? handleSize : xdmr2GetPacketSize(session->binding));
    if (!handle) {
        return kMemFull;
    }
    uint32_t size = 0;
    uint32_t count = 0;
    int32_t result = xdmr2GetAttributes(session, object, 1, &id, handle, &size, &count);
    if (result == 0) {
        result = count == 0 || size == 0 ? kXdmr2NotRead : decode(static_cast<const uint8_t*>(*handle), size);
    }
    HandleDispose(handle);
    return result;
}
