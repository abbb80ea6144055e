// String objects: creation from C, Pascal and counted texts and from formats, the bounded copies out, the
// number readers and the ordering. The bytes are kept exactly as given.
#include "plist/StringObject.h"

#include <cstring>
#include <string_view>

#include "platform/format.h"
#include "platform/heap.h"
#include "plist/DataObject.h"
#include "plist/Lock.h"
#include "plist/NumberText.h"
#include "plist/ObjKinds.h"

namespace {

constexpr size_t kFormatMaxBytes = 399;
constexpr size_t kFormatOutputBytes = 1024;  // at most 1023 characters and the terminator
constexpr uint32_t kPascalMaxLength = 255;
// Texts up to this length are kept in the string's own block (the pool's largest slot holds the object and
// them).
constexpr uint32_t kInlineBytes = 96;

uint8_t* InlineBytes(StringObject* string) { return reinterpret_cast<uint8_t*>(string + 1); }

// The cast relies on the header being the first member of StringObject, and the type id is tested
// first because other kinds have other layouts behind the same header.
const StringObject* AsString(const ObjHeader* obj) {
    return obj && obj->typeId == kObjTypeString ? reinterpret_cast<const StringObject*>(obj) : nullptr;
}

// The view's size comes from the stored length, so embedded NULs count as text. A null string
// gives an empty view, which is why the number readers and StrCompare need no kind test.
std::string_view TextOf(const StringObject* string) {
    return string ? std::string_view(reinterpret_cast<const char*>(string->bytes), string->length)
                  : std::string_view();
}

// The bytes of a string or data object; false for other kinds.
bool ByteSpanOf(const ObjHeader* obj, const uint8_t** bytes, uint32_t* length) {
    if (const StringObject* string = AsString(obj)) {
        *bytes = string->bytes;
        *length = string->length;
        return true;
    }
    if (obj && obj->typeId == kObjTypeData) {
        const auto* data = reinterpret_cast<const DataObject*>(obj);
        *bytes = data->bytes;
        *length = data->length;
        return true;
    }
    // The outputs are left untouched here, so callers set them to null and 0 beforehand.
    return false;
}

}  // namespace

StrEncoding StrSystemEncoding() { return 0x500; }

ObjHeader* StrCreateWithBytes(ObjAllocator allocator, const void* bytes, uint32_t length, StrEncoding, bool) {
    if (!bytes && length > 0) {
        return nullptr;
    }
    ScopedLock guard(&ObjLock());
    // A short text lies in the object's own block, right after it: one block a string instead of two.
    const bool inlined = length <= kInlineBytes;
    ObjHeader* obj = ObjCreate(allocator, kObjTypeString, inlined ? length : 0);
    if (!obj) {
        return nullptr;
    }
    auto* string = reinterpret_cast<StringObject*>(obj);
    string->immutable = 1;
    if (length > 0) {
        string->bytes = inlined ? InlineBytes(string) : static_cast<uint8_t*>(platform::HeapAllocZeroed(length));
        if (!string->bytes) {
            ObjDiscard(obj);
            return nullptr;
        }
        std::memcpy(string->bytes, bytes, length);
        string->length = length;
    }
    return obj;
}

ObjHeader* StrCreateWithCString(ObjAllocator allocator, const char* text, StrEncoding encoding) {
    if (!text) {
        return nullptr;
    }
    const size_t length = std::strlen(text);
    // Where size_t has 64 bits, the cast below would otherwise cut a length of 4294967299 to 3 and
    // quietly store a shortened text.
    if (length > UINT32_MAX) {
        return nullptr;
    }
    return StrCreateWithBytes(allocator, text, static_cast<uint32_t>(length), encoding, false);
}

ObjHeader* StrCreateWithPString(ObjAllocator allocator, const uint8_t* pascal, StrEncoding encoding) {
    if (!pascal) {
        return nullptr;
    }
    // The length byte is at most 255 and is not part of the text: the bytes 3, 'a', 'b', 'c' give
    // "abc".
    return StrCreateWithBytes(allocator, pascal + 1, pascal[0], encoding, false);
}

ObjHeader* StrCreateCopy(ObjAllocator allocator, const ObjHeader* obj) {
    // Stays held while StrCreateWithBytes takes the same lock again, so the lock must allow nested
    // use by one thread. This keeps the source bytes in place until they are copied.
    ScopedLock guard(&ObjLock());
    const StringObject* string = AsString(obj);
    if (!string) {
        return nullptr;
    }
    return StrCreateWithBytes(allocator, string->bytes, string->length, StrSystemEncoding(), false);
}

ObjHeader* StrCreateWithFormatV(ObjAllocator allocator, const void*, const char* format, va_list args) {
    if (!format) {
        return nullptr;
    }
    const size_t formatLength = std::strlen(format);
    // 399 bytes pass and 400 are refused; the terminator is not counted.
    if (formatLength < 1 || formatLength > kFormatMaxBytes) {
        return nullptr;
    }
    char output[kFormatOutputBytes];
    platform::FormatTextWithRealsV(output, sizeof output, format, args);
    const size_t length = std::strlen(output);  // the output is a C text: a "%c" of 0 ends it
    if (length == 0) {
        return nullptr;
    }
    return StrCreateWithBytes(allocator, output, static_cast<uint32_t>(length), StrSystemEncoding(), false);
}

ObjHeader* StrCreateWithFormat(ObjAllocator allocator, const void* options, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ObjHeader* string = StrCreateWithFormatV(allocator, options, format, args);
    va_end(args);
    return string;
}

uint32_t StrGetLength(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    const StringObject* string = AsString(obj);
    return string ? string->length : 0;
}

bool StrGetPString(const ObjHeader* obj, uint8_t* buffer, int32_t size, StrEncoding) {
    ScopedLock guard(&ObjLock());
    const StringObject* string = AsString(obj);
    if (!string || !buffer || size < 1) {
        return false;
    }
    // All of it when it fits, else size - 1 bytes; a length byte never holds more than 255.
    uint32_t count = string->length;
    // The length byte takes one place in the buffer: 4 bytes of text need size 5, and with size 4
    // only 3 are copied. With size 1 a non-empty text becomes an empty Pascal string and the call
    // still succeeds.
    if (static_cast<int64_t>(size) <= count) {
        count = static_cast<uint32_t>(size - 1);
    }
    // A 300-byte text in a 400-byte buffer passes the test above but is cut to 255 here; without
    // this the length byte would wrap to 44.
    if (count > kPascalMaxLength) {
        count = kPascalMaxLength;
    }
    buffer[0] = static_cast<uint8_t>(count);
    // An empty string has no text block, so memcpy is not given its null pointer.
    if (count > 0) {
        std::memcpy(buffer + 1, string->bytes, count);
    }
    return true;
}

bool StrGetCString(const ObjHeader* obj, char* buffer, int32_t size, StrEncoding) {
    ScopedLock guard(&ObjLock());
    const StringObject* string = AsString(obj);
    // The cast keeps the sign: compared as unsigned, a size of -1 would become 4294967295 and
    // pass. A 3-byte text needs size 4, for the NUL.
    if (!string || !buffer || static_cast<int64_t>(size) <= string->length) {
        return false;
    }
    if (string->length > 0) {
        std::memcpy(buffer, string->bytes, string->length);
    }
    buffer[string->length] = '\0';
    return true;
}

int32_t StrGetBytes(const ObjHeader* obj, StrRange range, StrEncoding, uint8_t, bool, uint8_t* buffer,
                    int32_t bufferSize, int32_t* used) {
    ScopedLock guard(&ObjLock());
    const StringObject* string = AsString(obj);
    if (!string || range.location < 0 || range.length < 0 || (buffer && bufferSize < 0)) {
        return 0;
    }
    // 64-bit sums: a location and a length near the 32-bit limit cannot wrap into the string.
    const int64_t location = range.location;
    // In a 5-byte string, location 2 with length 3 is accepted because the sum is 5, while
    // location 5 is refused even with length 0. An empty string therefore refuses every range, and
    // a refusal leaves used unwritten.
    if (location >= string->length || location + range.length > string->length) {
        return 0;
    }
    int32_t count = range.length;
    if (buffer) {
        // A short buffer shortens the copy without failing: a range of 10 with room for 4 copies
        // and returns 4.
        if (count > bufferSize) {
            count = bufferSize;
        }
        if (count > 0) {
            std::memcpy(buffer, string->bytes + location, static_cast<size_t>(count));
        }
    }
    if (used) {
        *used = count;
    }
    return count;
}

int32_t StrGetIntValue(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    // Reading stops at the first byte that is not part of the number, an embedded NUL included, which is
    // what a parse of a terminated copy gives; no copy is needed.
    return NumTextToInt32(TextOf(AsString(obj)));
}

double StrGetDoubleValue(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    return NumTextToDouble(TextOf(AsString(obj)));
}

int32_t StrCompare(const ObjHeader* a, const ObjHeader* b, uint32_t) {
    ScopedLock guard(&ObjLock());
    const std::string_view textA = TextOf(AsString(a));
    const std::string_view textB = TextOf(AsString(b));
    if (textA.size() != textB.size()) {
        return textA.size() < textB.size() ? -1 : 1;
    }
    // Both sizes are equal here, so one count serves both texts, and testing one for emptiness
    // covers both.
    const int order = textA.empty() ? 0 : std::memcmp(textA.data(), textB.data(), textA.size());
    // memcmp promises only a sign, so the result is reduced to -1, 0 or 1.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The view points at the object's own bytes. KeyChildren uses such views as table keys, so those
// text objects must outlive its table.
std::string_view StrTextUnlocked(const ObjHeader* obj) { return TextOf(AsString(obj)); }

uint32_t ObjGetLengthUnlocked(const ObjHeader* obj) {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    return ByteSpanOf(obj, &bytes, &length) ? length : 0;
}

bool ObjBytesEqualUnchecked(const ObjHeader* a, const ObjHeader* b) {
    const uint8_t* bytesA = nullptr;
    const uint8_t* bytesB = nullptr;
    uint32_t lengthA = 0;
    uint32_t lengthB = 0;
    // The results can be ignored because a refused object keeps length 0. Two objects of other
    // kinds would thus compare equal, which is why ObjBytesEqual tests the kind first.
    ByteSpanOf(a, &bytesA, &lengthA);
    ByteSpanOf(b, &bytesB, &lengthB);
    return lengthA == lengthB && (lengthA == 0 || std::memcmp(bytesA, bytesB, lengthA) == 0);
}

bool ObjBytesEqual(const ObjHeader* a, const ObjHeader* b) {
    ScopedLock guard(&ObjLock());
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    // Testing the span of a alone is enough, since b has the same type id by then.
    if (!a || !b || a->typeId != b->typeId || !ByteSpanOf(a, &bytes, &length)) {
        return false;
    }
    return ObjBytesEqualUnchecked(a, b);
}

void StrKindDeallocate(ObjHeader* obj) {
    auto* string = reinterpret_cast<StringObject*>(obj);
    if (string->bytes != InlineBytes(string)) {
        platform::HeapFree(string->bytes);
    }
    string->bytes = nullptr;
    string->length = 0;
}
