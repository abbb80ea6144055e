// C-string, Pascal-string, hex-text and raw-memory utilities. Every Pascal writer stops at 255 bytes, the
// most a length byte can count, so no length byte ever wraps.
#include "plist/StrUtil.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/heap.h"
#include "plist/NumberText.h"

bool SjisIsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

namespace {

bool IsSjisLead(uint8_t c) { return SjisIsLeadByte(c); }

uint32_t Smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Appends up to what fits in 255 bytes of the Pascal string; the text may lie inside the destination.
void PStrAppendBytes(uint8_t* pascal, const uint8_t* text, uint32_t length) {
    // A length byte is at most 255, so the subtraction cannot wrap. With 250 bytes present and 10
    // to append, count is 5 and the string ends up full.
    const uint32_t count = Smaller(length, kPStrMaxLength - pascal[0]);
    std::memmove(pascal + 1 + pascal[0], text, count);
    // The length byte changes last, because the move above uses its old value as the write offset.
    pascal[0] = static_cast<uint8_t>(pascal[0] + count);
}

int HexNibble(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The hex conversion of both forms; capacity is at least 1.
int16_t HexDecode(const char* text, uint8_t* out, size_t capacity) {
    // "4A7" goes through as 0x40, then 0x4A with the next byte cleared, then 0x70 in that byte.
    // With a capacity of 1, the same text stores 0x4A and fails at the 7.
    size_t index = 0;  // the current byte
    bool highHalf = true;
    // A text without digits thus still leaves one zero byte. The text must not start at out, since
    // this would erase its first character before it is read.
    out[0] = 0;
    for (; *text; ++text) {
        const int nibble = HexNibble(*text);
        if (nibble < 0) {
            // Skipping leaves highHalf alone, so "4 A" gives the same byte as "4A". It also comes
            // before the room check, so separators after the last byte that fits are no error.
            continue;
        }
        if (index >= capacity) {
            return -50;  // a digit without room for its byte
        }
        if (highHalf) {
            out[index] = static_cast<uint8_t>(nibble << 4);
        } else {
            out[index] = static_cast<uint8_t>(out[index] | nibble);
            if (++index < capacity) {
                out[index] = 0;
            }
        }
        highHalf = !highHalf;
    }
    return 0;
}

}  // namespace

// ---- Raw memory

int16_t MemCompare(const void* a, const void* b, int32_t length) {
    if (!a || !b || length < 1) {
        return -1;
    }
    const int result = std::memcmp(a, b, static_cast<size_t>(length));
    // memcmp promises only the sign of its result, so it is reduced to -1, 0 or 1 first; narrowing
    // a large value to 16 bits could change its sign or make it 0.
    return static_cast<int16_t>(result < 0 ? -1 : (result > 0 ? 1 : 0));
}

void MemZero(void* block, int32_t count) { MemFill(block, 0, count); }

void MemFill(void* block, uint8_t byte, int32_t count) {
    if (block && count > 0) {
        std::memset(block, byte, static_cast<size_t>(count));
    }
}

// ---- C strings

uint32_t CStrLength(const char* text) { return text ? static_cast<uint32_t>(std::strlen(text)) : 0; }

char* CStrCopy(char* destination, const char* source) {
    if (!destination || !source) {
        return destination;
    }
    // The length is taken before the move, which may overwrite the source's NUL when the two
    // overlap. CStrAppend can therefore append a string to itself.
    const size_t length = std::strlen(source);
    std::memmove(destination, source, length + 1);
    return destination + length;
}

char* CStrCopyN(char* destination, const char* source, int32_t n) {
    if (!destination) {
        return nullptr;
    }
    if (n < 1) {
        destination[0] = '\0';
        return destination;
    }
    const size_t budget = static_cast<size_t>(n);
    size_t length = 0;
    if (source) {
        // The budget is tested before the byte is read, so a source without a NUL is fine as long
        // as it has n bytes.
        while (length < budget && source[length] != '\0') {
            ++length;
        }
        std::memmove(destination, source, length);
    }
    // For "abc" and n = 5 this clears bytes 3 to 5, the last being the NUL. The address returned
    // is then byte 5, not the end of the text at byte 3.
    std::memset(destination + length, 0, budget - length + 1);
    return destination + budget;
}

char* CStrCopySjisN(char* destination, const char* source, int32_t n) {
    if (!destination) {
        return nullptr;
    }
    size_t out = 0;
    if (source && n >= 1) {
        // With n = 4, the bytes 41 83 41 83 42 (hex) give 41, then the pair 83 41, then a space,
        // since the second pair would need a fifth byte.
        int64_t budget = n;
        const auto* in = reinterpret_cast<const uint8_t*>(source);
        for (;;) {
            const uint8_t c = *in++;
            --budget;
            if (c == 0) {
                break;
            }
            if (!IsSjisLead(c)) {
                destination[out++] = static_cast<char>(c);
                if (budget < 1) {
                    break;
                }
                continue;
            }
            // This test precedes the look at the second byte, so nothing past the first n source
            // bytes is read. A lead byte in the last place becomes a space whatever follows it.
            if (--budget < 0) {
                destination[out++] = ' ';  // the character no longer fits
                break;
            }
            if (*in == 0) {
                break;  // a lead byte without its second byte
            }
            destination[out++] = static_cast<char>(c);
            // The second byte is taken here without a lead test, because it may itself lie in a
            // lead range and would otherwise be paired with the byte after it.
            destination[out++] = static_cast<char>(*in++);
            if (budget < 1) {
                break;
            }
        }
    }
    // Here out is at most n. Unlike CStrCopyN, the bytes after this NUL are left as they were.
    destination[out] = '\0';
    return destination;
}

char* CStrCopyModeN(char* destination, const char* source, int32_t n, int32_t mode) {
    // The two modes return different addresses: the start of the destination in mode 0, the final
    // NUL otherwise.
    return mode == 0 ? CStrCopySjisN(destination, source, n) : CStrCopyN(destination, source, n);
}

char* CStrAppend(char* destination, const char* source) {
    if (!destination) {
        return nullptr;
    }
    return CStrCopy(destination + std::strlen(destination), source);
}

char* CStrAppendN(char* destination, const char* source, int32_t n) {
    if (!destination) {
        return nullptr;
    }
    // The destination needs room for its present text plus n + 1 bytes even when the source is
    // shorter, because of the zero fill.
    return CStrCopyN(destination + std::strlen(destination), source, n);
}

int16_t CStrCompareN(const char* a, const char* b, int32_t n) {
    if (!a || !b || n < 1) {
        return -1;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            // Signed bytes put 0x80 and up before ASCII: 0x83 against 0x41 gives -125 - 65 = -190.
            // PStrCompare, with unsigned bytes, orders them the other way.
            return static_cast<int16_t>(static_cast<int8_t>(a[i]) - static_cast<int8_t>(b[i]));
        }
        if (a[i] == '\0') {
            break;
        }
    }
    return 0;
}

int16_t CStrCompare(const char* a, const char* b) { return CStrCompareN(a, b, INT32_MAX); }

const char* CStrFind(const char* haystack, const char* needle) {
    if (!haystack || !needle) {
        return nullptr;
    }
    if (*needle == '\0') {
        return haystack;
    }
    return *haystack == '\0' ? nullptr : std::strstr(haystack, needle);
}

// ---- Pascal strings

uint8_t* PStrCopy(uint8_t* destination, const uint8_t* source) {
    if (destination && source) {
        std::memmove(destination, source, static_cast<size_t>(source[0]) + 1);
    }
    return destination;
}

uint8_t* PStrAppend(uint8_t* destination, const uint8_t* source) {
    if (destination && source) {
        // The source length is passed by value, so appending a string to itself works: 200 bytes
        // gain 55 more.
        PStrAppendBytes(destination, source + 1, source[0]);
    }
    return destination;
}

int16_t PStrCompare(const uint8_t* a, const uint8_t* b) {
    if (!a || !b) {
        return 0;
    }
    // Index 0 compares the lengths, so a shorter string sorts first whatever its text. Past that
    // point the lengths are equal, and b is not read beyond its text.
    for (size_t i = 0; i <= a[0]; ++i) {
        if (a[i] != b[i]) {
            return static_cast<int16_t>(a[i] - b[i]);
        }
    }
    return 0;
}

int16_t PStrCompareBytes(const uint8_t* a, const uint8_t* b) { return PStrCompare(a, b); }

int16_t PStrCopyCounted(const uint8_t* source, uint8_t* destination) {
    if (!source || !destination) {
        return 0;
    }
    PStrCopy(destination, source);
    return static_cast<int16_t>(destination[0] + 1);
}

int16_t PStrAppendCounted(const uint8_t* source, uint8_t* destination) {
    if (!source || !destination) {
        return 0;
    }
    PStrAppend(destination, source);
    return static_cast<int16_t>(destination[0] + 1);
}

uint8_t* PStrToCStrInPlace(uint8_t* buffer) {
    if (buffer) {
        // The length is saved first because the move overwrites byte 0. The result takes the same
        // length + 1 bytes as before.
        const uint8_t length = buffer[0];
        std::memmove(buffer, buffer + 1, length);
        buffer[length] = 0;
    }
    return buffer;
}

uint8_t* CStrToPStrInPlace(uint8_t* buffer) {
    if (buffer) {
        // The length is measured before the move destroys the NUL. The length byte takes over the
        // NUL's room, so the buffer need not grow.
        const uint32_t length = Smaller(CStrLength(reinterpret_cast<const char*>(buffer)), kPStrMaxLength);
        std::memmove(buffer + 1, buffer, length);
        buffer[0] = static_cast<uint8_t>(length);
    }
    return buffer;
}

int16_t CStrToPStr(const char* text, uint8_t* pascal) {
    if (!text || !pascal) {
        return 0;
    }
    // Emptying the string turns the append into a copy. The text must therefore not start at
    // pascal; CStrToPStrInPlace handles that case.
    pascal[0] = 0;
    return CStrAppendToPStr(text, pascal);
}

int16_t CStrAppendToPStr(const char* text, uint8_t* pascal) {
    if (!text || !pascal) {
        return 0;
    }
    PStrAppendBytes(pascal, reinterpret_cast<const uint8_t*>(text), CStrLength(text));
    return static_cast<int16_t>(pascal[0] + 1);
}

void PStrToInt(const uint8_t* pascal, uint32_t* out) {
    if (!out) {
        return;
    }
    *out = 0;
    if (!pascal) {
        return;
    }
    // atoi of a terminated copy: the text ends at the length byte's count or at a NUL inside it.
    std::string_view text(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
    // Without a NUL, find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    *out = static_cast<uint32_t>(NumTextToInt32(text));
}

void IntToPStr(uint32_t value, uint8_t* pascal) {
    if (!pascal) {
        return;
    }
    // The longest result, "-2147483648", has 11 characters, so the conversion cannot run out of
    // room.
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<int32_t>(value));
    const auto length = static_cast<uint8_t>(result.ptr - text);
    std::memcpy(pascal + 1, text, length);
    pascal[0] = length;
}

bool StrToPStr(const ObjHeader* string, uint8_t* pascal, int32_t capacity, StrEncoding encoding) {
    if (!string || !pascal || capacity < 1) {
        return false;
    }
    pascal[0] = 0;
    // This call passes no buffer; its result only sizes the work copy.
    const int32_t length = StrGetBytes(string, StrRange{0, static_cast<int32_t>(StrGetLength(string))}, encoding,
                                       0, false, nullptr, 0, nullptr);
    if (length <= 0) {
        return false;
    }
    // A terminated work copy: the copies below stop at its NUL.
    auto* work = static_cast<char*>(platform::HeapAllocZeroed(static_cast<size_t>(length) + 1));
    if (!work) {
        return false;
    }
    bool copied = StrGetCString(string, work, length + 1, encoding);
    if (copied) {
        // With capacity 32 and a 40-byte text, count is 31. As count never exceeds the work text's
        // length, the copy meets no NUL early, and a cut double-byte character becomes one space.
        // Exactly count bytes are written in either mode, so count can serve as the length byte.
        const uint32_t count = Smaller(Smaller(static_cast<uint32_t>(capacity - 1), CStrLength(work)), kPStrMaxLength);
        auto* text = reinterpret_cast<char*>(pascal + 1);
        CStrCopyModeN(text, work, static_cast<int32_t>(count), encoding == 0 ? 0 : 1);
        pascal[0] = static_cast<uint8_t>(count);
    }
    platform::HeapFree(work);
    return copied;
}

// ---- Hex text

int16_t HexStrToBytes(const char* text, uint8_t* out) {
    if (!text || !out) {
        return -50;
    }
    // SIZE_MAX switches the room check off, so the caller must size the output.
    return HexDecode(text, out, SIZE_MAX);
}

int16_t HexStrToBytesN(const char* text, uint8_t* out, int32_t capacity) {
    // HexDecode clears the first byte unconditionally, so a capacity below 1 has to be refused
    // here.
    if (!text || !out || capacity < 1) {
        return -50;
    }
    return HexDecode(text, out, static_cast<size_t>(capacity));
}
