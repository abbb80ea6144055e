// String objects: immutable 8-bit texts (Shift-JIS or the system code page, never converted), the element
// names, keys and texts of tickets. Every call takes ObjLock; a null object or another kind is "not a string".
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string_view>

#include "platform/format.h"
#include "plist/ObjRuntime.h"

// The layout behind a string (type id 16); read it through the calls below.
struct StringObject {
    ObjHeader header;
    uint8_t* bytes;  // owned, or right after the object for a short text; not NUL-terminated; null when empty
    uint32_t length;
    uint8_t immutable;  // 1 from every creator
};

using StrEncoding = uint32_t;

// A range of bytes of a string: a start and a count, both from 0.
struct StrRange {
    int32_t location;
    int32_t length;
};

// The encoding code callers pass for 8-bit text (0x500). Encodings are accepted and ignored throughout.
StrEncoding StrSystemEncoding();

// Creators: each returns a new string with one reference, which the caller owns and releases with
// ObjRelease, or null when the input is refused or memory is exhausted.
// The bytes of a C string up to its NUL; null text gives null.
ObjHeader* StrCreateWithCString(ObjAllocator allocator, const char* text, StrEncoding encoding);
// The bytes of a Pascal string (a length byte, then that many bytes); null gives null.
ObjHeader* StrCreateWithPString(ObjAllocator allocator, const uint8_t* pascal, StrEncoding encoding);
// length bytes from the address, which may be null only when length is 0. The external flag is ignored.
ObjHeader* StrCreateWithBytes(ObjAllocator allocator, const void* bytes, uint32_t length, StrEncoding encoding,
                              bool external);
// A copy of a string's bytes; null when the argument is not a string.
ObjHeader* StrCreateCopy(ObjAllocator allocator, const ObjHeader* string);
// printf-style formatting without the C library's locale (platform::FormatTextWithReals: "%d", "%u", "%e"
// as "1.500000e+00", ...). The format must have 1 to 399 bytes and the output is cut at 1023 bytes; a format
// outside those bounds or an empty output gives null. The options are ignored.
ObjHeader* StrCreateWithFormat(ObjAllocator allocator, const void* options, const char* format, ...)
    KRV_PRINTF_LIKE(3, 4);
ObjHeader* StrCreateWithFormatV(ObjAllocator allocator, const void* options, const char* format, va_list args);

// The byte count; 0 when not a string.
uint32_t StrGetLength(const ObjHeader* string);
// Copies the string as a Pascal string into buffer (size bytes): all of it when it fits, else the first
// size - 1 bytes; never more than 255 bytes, the most a length byte holds. False, writing nothing, when not
// a string, the buffer is null or size is below 1.
bool StrGetPString(const ObjHeader* string, uint8_t* buffer, int32_t size, StrEncoding encoding);
// Copies all bytes and a NUL when size is greater than the length; otherwise false and nothing is written.
bool StrGetCString(const ObjHeader* string, char* buffer, int32_t size, StrEncoding encoding);
// Copies the bytes of a range that lies wholly inside the string, at most bufferSize of them when a buffer
// is given, and returns the count (also stored through used when given). Without a buffer it returns the
// range's byte count. A range that starts outside the string, runs past its end or has a negative part, or
// a negative buffer size, gives 0 and writes nothing. The loss byte and external flag are ignored.
int32_t StrGetBytes(const ObjHeader* string, StrRange range, StrEncoding encoding, uint8_t lossByte, bool external,
                    uint8_t* buffer, int32_t bufferSize, int32_t* used);
// C atoi of the text (NumTextToInt32): a value beyond 32 bits gives INT32_MAX or INT32_MIN; 0 when not a string.
int32_t StrGetIntValue(const ObjHeader* string);
// C atof of the text (NumTextToDouble); 0.0 when not a string.
double StrGetDoubleValue(const ObjHeader* string);
// Orders by length first (the shorter is less, whatever its bytes), then by bytes; -1, 0 or 1. Non-strings
// count as empty. The options are ignored.
int32_t StrCompare(const ObjHeader* a, const ObjHeader* b, uint32_t options);

// The bytes of a string without taking ObjLock (the caller holds it; valid while the string lives); empty
// when not a string.
std::string_view StrTextUnlocked(const ObjHeader* string);
// The length of a string or data object without taking ObjLock (the caller holds it); 0 otherwise.
uint32_t ObjGetLengthUnlocked(const ObjHeader* obj);
// Two strings, or two data objects, of the same length and bytes; false for null or mixed kinds.
bool ObjBytesEqual(const ObjHeader* a, const ObjHeader* b);
// The same without null or kind tests: both must be strings or both data objects.
bool ObjBytesEqualUnchecked(const ObjHeader* a, const ObjHeader* b);
