// Ticket values: conversion between value elements and value objects, the hex form of data, the hex digit
// helpers and the decimal digit sum.
#include "plist/TicketValues.h"

#include <algorithm>
#include <memory>

#include "platform/heap.h"
#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/Lock.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/TicketTree.h"
#include "plist/TreeNode.h"
#include "plist/ValueUtil.h"
#include "plist/XmlNode.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Text is read out of a string in pieces of this many bytes (an even count, so pairs never split).
constexpr int32_t kTextChunk = 256;

struct HeapBlockFree {
    void operator()(void* block) const { platform::HeapFree(block); }
};
using HeapBlock = std::unique_ptr<uint8_t, HeapBlockFree>;

HeapBlock HeapBytes(size_t size) { return HeapBlock(static_cast<uint8_t*>(platform::HeapAllocZeroed(size))); }

// Values nest at most this many containers deep. A deeper value, or a container that holds itself, is
// refused instead of recursing without end. The XML text of a ticket carries twice this nesting, so every
// value that is written can also be copied.
constexpr int kMaxValueDepth = 128;

// Number types written as "integer" (read as a 32-bit integer) and as "real" (read as a double).
constexpr NumberType kIntegerTypes[] = {kNumSInt8, kNumSInt16, kNumSInt32, kNumChar, kNumShort, kNumInt, kNumLong,
                                        kNumIndex};
constexpr NumberType kRealTypes[] = {kNumSInt64, kNumFloat32, kNumFloat64, kNumLongLong, kNumFloat, kNumDouble};

bool IsOneOf(NumberType type, const NumberType* begin, const NumberType* end) {
    return std::find(begin, end, type) != end;
}

// Whether the keys of a dictionary being built carry a reference of their own besides the dictionary's.
// They do, except below a list: the deep release of a list releases the dictionaries inside it without
// their keys, so there a key is held by its dictionary alone.
enum class KeyRefs : bool { kDictOnly = false, kHandedOver = true };

uint8_t ReleaseKeysFor(KeyRefs keyRefs) { return keyRefs == KeyRefs::kHandedOver ? 1 : 0; }

// Releases a value handed over with one reference (ValueReleaseDeep): containers built from elements
// deeply (their elements carry two references), booleans not at all, anything else once.
void ReleaseValue(ObjHeader* value, KeyRefs keyRefs) { ValueReleaseDeep(value, ReleaseKeysFor(keyRefs)); }

// Detaches the children from position mark on: what a failed write had appended.
void RemoveChildrenFrom(ObjHeader* element, uint32_t mark) { TreeRemoveChildrenFrom(element, mark); }

uint32_t ChildCount(const ObjHeader* element) { return TreeChildCountUnlocked(element); }

TicketStatus Convert(const ObjHeader* element, int depth, KeyRefs keyRefs, ObjHeader** value);

TicketStatus ConvertArray(const ObjHeader* element, int depth, ObjHeader** value) {
    ObjHeader* array = ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks);
    if (!array) {
        return kTicketOutOfMemory;
    }
    for (ObjHeader* child = TreeFirstChildUnlocked(element); child; child = TreeNextSiblingUnlocked(child)) {
        ObjHeader* item = nullptr;
        TicketStatus status = Convert(child, depth + 1, KeyRefs::kDictOnly, &item);
        if (status == kTicketOk && item && !ArrayAppend(array, item)) {
            ReleaseValue(item, KeyRefs::kDictOnly);
            status = kTicketOutOfMemory;
        }
        if (status != kTicketOk) {
            ArrayReleaseDeep(array);
            return status;
        }
        // The array retained the item; the creation reference stays with it as the second one.
    }
    *value = array;
    return kTicketOk;
}

TicketStatus ConvertDict(const ObjHeader* element, int depth, KeyRefs keyRefs, ObjHeader** value) {
    ObjHeader* dict = DictCreateMutable(ObjDefaultAllocator(), 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
    if (!dict) {
        return kTicketOutOfMemory;
    }
    ObjHeader* valueChild = nullptr;
    for (ObjHeader* keyChild = TreeFirstChildUnlocked(element); keyChild;
         keyChild = valueChild ? TreeNextSiblingUnlocked(valueChild) : nullptr) {
        valueChild = TreeNextSiblingUnlocked(keyChild);
        ObjHeader* key = TreeElementTextUnlocked(keyChild);
        ObjHeader* item = nullptr;
        TicketStatus status = Convert(valueChild, depth + 1, keyRefs, &item);
        if (status == kTicketOk && key && item && !DictContainsKey(dict, key)) {
            if (DictAddValue(dict, key, item)) {
                if (keyRefs == KeyRefs::kHandedOver) {
                    ObjRetain(key);  // handed over with the dictionary, beside the dictionary's own reference
                }
                continue;
            }
            status = kTicketOutOfMemory;
        }
        ReleaseValue(item, keyRefs);  // a pair without a key, or a key already present: the first pair wins
        if (status != kTicketOk) {
            DictReleaseDeep(dict, ReleaseKeysFor(keyRefs));
            return status;
        }
    }
    *value = dict;
    return kTicketOk;
}

// Converts one value element; 0 with a null value when the element holds no value.
TicketStatus Convert(const ObjHeader* element, int depth, KeyRefs keyRefs, ObjHeader** value) {
    *value = nullptr;
    if (!element) {
        return kTicketOk;
    }
    if (depth > kMaxValueDepth) {
        return kTicketBadParameter;
    }
    if (TreeElementIs(element, "array")) {
        return ConvertArray(element, depth, value);
    }
    if (TreeElementIs(element, "dict")) {
        return ConvertDict(element, depth, keyRefs, value);
    }
    if (TreeElementIs(element, "true") || TreeElementIs(element, "false")) {
        *value = ObjRetain(TreeElementIs(element, "true") ? BoolTrue() : BoolFalse());
        return kTicketOk;
    }
    ObjHeader* text = TreeGetElementText(element);
    if (!text) {
        return kTicketOk;
    }
    if (TreeElementIs(element, "string")) {
        *value = ObjRetain(text);
        return kTicketOk;
    }
    if (TreeElementIs(element, "data")) {
        return HexTextToData(text, value);
    }
    if (TreeElementIs(element, "integer")) {
        const int32_t number = StrGetIntValue(text);
        *value = NumCreate(ObjDefaultAllocator(), kNumSInt32, &number);
        return *value ? kTicketOk : kTicketOutOfMemory;
    }
    if (TreeElementIs(element, "real")) {
        const double number = StrGetDoubleValue(text);
        *value = NumCreate(ObjDefaultAllocator(), kNumDouble, &number);
        return *value ? kTicketOk : kTicketOutOfMemory;
    }
    return kTicketOk;
}

// A detached element of the name holding text (or empty, for a null text), through *element.
TicketStatus MakeLeaf(const char* name, const ObjHeader* text, uint32_t textKind, ObjHeader** element) {
    return TreeAppendElement(nullptr, element, ObjConstString(name), text, textKind) ? kTicketOk
                                                                                      : kTicketOutOfMemory;
}

// A leaf whose text is a number formatted by format.
template <class T>
TicketStatus MakeNumberLeaf(const char* name, const char* format, T number, ObjHeader** element) {
    ObjHeader* text = StrCreateWithFormat(ObjDefaultAllocator(), nullptr, format, number);
    if (!text) {
        return kTicketOutOfMemory;
    }
    const TicketStatus status = MakeLeaf(name, text, kXmlText, element);
    ObjRelease(text);
    return status;
}

TicketStatus WriteArray(ObjHeader* element, const ObjHeader* array, int depth);
TicketStatus WriteDict(ObjHeader* element, const ObjHeader* dict, int depth);

// The detached element of a value through *element (one reference, for the caller); 0 with a null
// element when the value is not written.
TicketStatus MakeValueElement(const ObjHeader* value, int depth, ObjHeader** element) {
    *element = nullptr;
    if (depth > kMaxValueDepth) {
        return kTicketBadParameter;
    }
    const uint32_t type = ObjGetTypeId(value);
    if (type == StrTypeId()) {
        return MakeLeaf("string", value, kXmlSetterText, element);
    }
    if (type == BoolTypeId()) {
        return MakeLeaf(BoolGetValue(value) ? "true" : "false", nullptr, 0, element);
    }
    if (type == DataTypeId()) {
        ObjHeader* hex = nullptr;
        const TicketStatus status = DataToHexText(DataGetBytePtr(value), DataGetLength(value), &hex);
        if (status != kTicketOk) {
            return status;
        }
        const TicketStatus made = MakeLeaf("data", hex, kXmlText, element);
        ObjRelease(hex);
        return made;
    }
    if (type == ArrayTypeId() || type == DictTypeId()) {
        const bool isArray = type == ArrayTypeId();
        TicketStatus status = MakeLeaf(isArray ? "array" : "dict", nullptr, 0, element);
        if (status == kTicketOk) {
            status = isArray ? WriteArray(*element, value, depth + 1) : WriteDict(*element, value, depth + 1);
        }
        if (status != kTicketOk) {
            ObjRelease(*element);
            *element = nullptr;
        }
        return status;
    }
    if (type == NumTypeId()) {
        const NumberType numberType = NumGetType(value);
        if (IsOneOf(numberType, std::begin(kIntegerTypes), std::end(kIntegerTypes))) {
            int32_t number = 0;
            return NumGetValue(value, kNumSInt32, &number) ? MakeNumberLeaf("integer", "%d", number, element)
                                                           : kTicketOk;
        }
        if (IsOneOf(numberType, std::begin(kRealTypes), std::end(kRealTypes))) {
            double number = 0;
            return NumGetValue(value, kNumDouble, &number) ? MakeNumberLeaf("real", "%e", number, element)
                                                           : kTicketOk;
        }
    }
    return kTicketOk;
}

// Appends a detached element made for element's content; its one reference passes to element.
TicketStatus Adopt(ObjHeader* element, ObjHeader* child) {
    const bool linked = TreeAppendChild(element, child);
    ObjRelease(child);
    return linked ? kTicketOk : kTicketOutOfMemory;
}

TicketStatus WriteArray(ObjHeader* element, const ObjHeader* array, int depth) {
    ScopedLock guard(&ObjLock());  // the elements are read without references
    if (!element || ObjGetTypeId(array) != ArrayTypeId()) {
        return kTicketBadParameter;
    }
    const uint32_t mark = ChildCount(element);
    const uint32_t count = ArrayGetCount(array);
    for (uint32_t i = 0; i < count; ++i) {
        ObjHeader* item = ArrayGetValueAt(array, static_cast<int32_t>(i));
        ObjHeader* itemElement = nullptr;
        TicketStatus status = item ? MakeValueElement(item, depth, &itemElement) : kTicketOk;
        if (status == kTicketOk && itemElement) {
            status = Adopt(element, itemElement);
        }
        if (status != kTicketOk) {
            RemoveChildrenFrom(element, mark);
            return status;
        }
    }
    return kTicketOk;
}

TicketStatus WriteDict(ObjHeader* element, const ObjHeader* dict, int depth) {
    // The pairs are read in the dictionary's own storage, without references: nothing below changes it.
    ScopedLock guard(&ObjLock());
    if (!element || ObjGetTypeId(dict) != DictTypeId()) {
        return kTicketBadParameter;
    }
    const auto* pairs = reinterpret_cast<const DictObject*>(dict);
    const uint32_t mark = ChildCount(element);
    for (uint32_t i = 0; i < pairs->count; ++i) {
        const ObjHeader* key = pairs->pairs[i].key;
        const ObjHeader* value = pairs->pairs[i].value;
        if (!value || ObjGetTypeId(key) != StrTypeId()) {
            continue;
        }
        // The value's element is made first: a pair whose value writes nothing gets no key either, so
        // the pairs of the element stay aligned.
        ObjHeader* valueElement = nullptr;
        ObjHeader* keyElement = nullptr;
        TicketStatus status = MakeValueElement(value, depth, &valueElement);
        if (status == kTicketOk && valueElement) {
            status = MakeLeaf("key", key, kXmlText, &keyElement);
            if (status == kTicketOk) {
                status = Adopt(element, keyElement);
            }
            if (status == kTicketOk) {
                status = Adopt(element, valueElement);
            } else {
                ObjRelease(valueElement);
            }
        }
        if (status != kTicketOk) {
            RemoveChildrenFrom(element, mark);
            return status;
        }
    }
    return kTicketOk;
}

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

ObjHeader* ValueFromElement(ObjAllocator, const ObjHeader* element) {
    ScopedLock guard(&ObjLock());
    ObjHeader* value = nullptr;
    return Convert(element, 0, KeyRefs::kHandedOver, &value) == kTicketOk ? value : nullptr;
}

ObjHeader* ArrayFromElement(const ObjHeader* element) {
    ScopedLock guard(&ObjLock());
    ObjHeader* value = nullptr;
    return element && ConvertArray(element, 0, &value) == kTicketOk ? value : nullptr;
}

ObjHeader* DictFromElement(const ObjHeader* element) {
    ScopedLock guard(&ObjLock());
    ObjHeader* value = nullptr;
    return element && ConvertDict(element, 0, KeyRefs::kHandedOver, &value) == kTicketOk ? value : nullptr;
}

TicketStatus ValueWriteElement(ObjHeader* parent, const ObjHeader* value) {
    ScopedLock guard(&ObjLock());
    if (!parent) {
        return kTicketBadParameter;
    }
    ObjHeader* element = nullptr;
    const TicketStatus status = MakeValueElement(value, 0, &element);
    return status == kTicketOk && element ? Adopt(parent, element) : status;
}

TicketStatus ArrayWriteElements(ObjHeader* element, const ObjHeader* array) { return WriteArray(element, array, 1); }

TicketStatus DictWriteElements(ObjHeader* element, const ObjHeader* dict) { return WriteDict(element, dict, 1); }
