// Ticket values as text: the hex form of data, the hex digit helpers and the decimal digit sum.
#include "plist/TicketValues.h"

#include <algorithm>
#include <memory>

#include "platform/heap.h"
#include "plist/DataObject.h"
#include "plist/StringObject.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Text is read out of a string in pieces of this many bytes (an even count, so pairs never split).
constexpr int32_t kTextChunk = 256;

struct HeapBlockFree {
    void operator()(void* block) const { platform::HeapFree(block); }
};
using HeapBlock = std::unique_ptr<uint8_t, HeapBlockFree>;

HeapBlock HeapBytes(size_t size) { return HeapBlock(static_cast<uint8_t*>(platform::HeapAllocZeroed(size))); }

}  // namespace

char HexDigitChar(uint8_t nibble) { return kHexDigits[nibble & 0x0F]; }

uint8_t HexCharValue(char c) {
    const auto u = static_cast<uint8_t>(c);
    return static_cast<uint8_t>(c >= '0' && c <= '9' ? u - 48 : u - 55);
}

bool HexCharToNibble(char c, uint8_t* nibble) {
    uint8_t value = 0;
    if (c >= '0' && c <= '9') {
        value = static_cast<uint8_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
        value = static_cast<uint8_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
        value = static_cast<uint8_t>(c - 'a' + 10);
    } else {
        return false;
    }
    if (nibble) {
        *nibble = value;
    }
    return true;
}

uint32_t PStrDecimalToUInt(const uint8_t* pascal) {
    if (!pascal) {
        return 0;
    }
    uint32_t sum = 0;
    uint32_t weight = 1;
    for (int32_t i = pascal[0]; i >= 1; --i) {
        const uint8_t c = pascal[i];
        const uint32_t digit = c >= '0' && c <= '9' ? c - '0' : 0;
        sum += digit * weight;  // unsigned arithmetic: modulo 2^32
        weight *= 10;
    }
    return sum;
}

TicketStatus HexTextToData(const ObjHeader* text, ObjHeader** data) {
    if (!data || ObjGetTypeId(text) != StrTypeId()) {
        return kTicketBadParameter;
    }
    const uint32_t count = StrGetLength(text) / 2;
    HeapBlock bytes = HeapBytes(count);
    if (!bytes) {
        return kTicketOutOfMemory;
    }
    char chunk[kTextChunk];
    for (uint32_t done = 0; done < count;) {
        const uint32_t pairs = std::min<uint32_t>(count - done, kTextChunk / 2);
        const StrRange range{static_cast<int32_t>(done * 2), static_cast<int32_t>(pairs * 2)};
        if (StrGetBytes(text, range, StrSystemEncoding(), 0, false, reinterpret_cast<uint8_t*>(chunk), kTextChunk,
                        nullptr) != range.length) {
            return kTicketBadParameter;
        }
        for (uint32_t i = 0; i < pairs; ++i) {
            bytes.get()[done + i] =
                static_cast<uint8_t>(HexCharValue(chunk[2 * i]) * 16 + HexCharValue(chunk[2 * i + 1]));
        }
        done += pairs;
    }
    ObjHeader* made = DataCreate(ObjDefaultAllocator(), count ? bytes.get() : nullptr, count);
    if (!made) {
        return kTicketOutOfMemory;
    }
    *data = made;
    return kTicketOk;
}

TicketStatus DataToHexText(const uint8_t* bytes, uint32_t length, ObjHeader** text) {
    if (!text || (!bytes && length > 0)) {
        return kTicketBadParameter;
    }
    if (length > UINT32_MAX / 2) {
        return kTicketOutOfMemory;
    }
    const uint32_t textLength = length * 2;
    HeapBlock hex = HeapBytes(textLength);
    if (!hex) {
        return kTicketOutOfMemory;
    }
    for (uint32_t i = 0; i < length; ++i) {
        hex.get()[2 * i] = static_cast<uint8_t>(HexDigitChar(bytes[i] >> 4));
        hex.get()[2 * i + 1] = static_cast<uint8_t>(HexDigitChar(bytes[i]));
    }
    ObjHeader* made =
        StrCreateWithBytes(ObjDefaultAllocator(), textLength ? hex.get() : nullptr, textLength, StrSystemEncoding(), false);
    if (!made) {
        return kTicketOutOfMemory;
    }
    *text = made;
    return kTicketOk;
}
