// Key handlers that both plug-ins' GetInfo tables share: a tri-state key answered with its getter's
// byte, and an SInt32 key answered with its getter's two flags. Each probes its key first, asks the
// device only when the key is there, and folds its result.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"
#include "plugin_common/Fold.h"
#include "plugin_common/TicketKeys.h"

namespace plugin {

// Two flags as one answer: 1 for the first, 2 for the second.
inline int32_t FlagPair(uint8_t first, uint8_t second) { return (first ? 1 : 0) | (second ? 2 : 0); }

template <class Session, const char* Key, int32_t (*Get)(Session*, uint8_t*)>
intptr_t TriStateKeyHandler(Session* session, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = ProbeKey(request, Key, KeyType::kTriState);
    if (result == 0) {
        uint8_t value = 0;
        result = Get(session, &value);
        if (result == 0) {
            result = WriteTriStateByte(answer, Key, value);
        }
    }
    return FoldResult(result);
}

template <class Session, const char* Key, int32_t (*Get)(Session*, uint8_t*, uint8_t*)>
intptr_t FlagPairKeyHandler(Session* session, ObjHeader* request, ObjHeader* answer) {
    intptr_t result = ProbeKey(request, Key, KeyType::kSInt32);
    if (result == 0) {
        uint8_t first = 0;
        uint8_t second = 0;
        result = Get(session, &first, &second);
        if (result == 0) {
            result = WriteSInt32(answer, Key, FlagPair(first, second));
        }
    }
    return FoldResult(result);
}

}  // namespace plugin
