// The result folding both plug-ins apply before a handler returns, and the widening of the 16-bit
// statuses of the wrapper and the request layers into pointer-sized results.
#pragma once

#include <cstdint>

namespace plugin {

// The request ticket lacks the handler's key.
inline constexpr intptr_t kKeyAbsent = -9589;
// The protocol's result 12 and the code it is handed on as.
inline constexpr intptr_t kProtocolResult12 = 12;
inline constexpr intptr_t kProtocol12Folded = 15834;

// A benign protocol result: the low 16 bits of the code are 0 to 11, 13 to 19 or 21 to 33. These are the
// protocol's own status values (1 success, 4 more data, 7 not supported, 9 unknown attribute and their
// neighbours), which a handler swallows.
constexpr bool IsBenignResult(intptr_t code) {
    const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(code) & 0xFFFFu);
    return low <= 11 || (low >= 13 && low <= 19) || (low >= 21 && low <= 33);
}

// A handler's result as it leaves the handler: an absent key and benign protocol results become 0, 12
// becomes 15834, and every other code (20, 15831, 15832, the negative codes of the ticket engine ...) is
// returned unchanged.
constexpr intptr_t FoldResult(intptr_t code) {
    if (code == kKeyAbsent || IsBenignResult(code)) {
        return 0;
    }
    return code == kProtocolResult12 ? kProtocol12Folded : code;
}

// A 16-bit status of the wrapper or a request layer as a pointer-sized result, widened with its sign:
// 0xFFCE is -50 and 0xFF94 is -108, as the service core knows them, and the client's 0x8009 is -32759.
constexpr intptr_t WidenStatus(uint16_t status) { return static_cast<int16_t>(status); }

}  // namespace plugin
