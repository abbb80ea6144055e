// The ticket and array exports: the host builds request tickets and reads answer tickets and their lists
// through these thin calls over the ticket engine and the "Quellan.krvagent" item accessors. They work in
// every initialisation state; tickets and arrays are the objects themselves, not registered handles.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "KRVSRVC/Status.h"
#include "krvsrvc/krvsrvc.h"
#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/NumberObject.h"
#include "plist/ObjRuntime.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketAnswers.h"
#include "plist/ValueUtil.h"

namespace {

constexpr char kTrueText[] = "true";
// The data copies' answer when the caller's buffer cannot take the data (the code also means "not started").
constexpr intptr_t kBufferTooSmall = KRV_ERR_NOT_INITIALIZED;

// A reference held for the length of one call.
struct ObjReleaser {
    void operator()(ObjHeader* obj) const { ObjRelease(obj); }
};
using ObjPtr = std::unique_ptr<ObjHeader, ObjReleaser>;

// The string object of a caller's key, class key or text, in the system encoding; null when memory is
// exhausted.
ObjPtr MakeString(const char* text) {
    return ObjPtr(StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()));
}

ObjHeader* AsObject(void* handle) { return static_cast<ObjHeader*>(handle); }

// Copies a text into the caller's buffer of size bytes (size at least 1): every byte is zeroed, then the
// first min(length, size - 1) bytes of the text follow, cut at a NUL inside the text, so the buffer always
// ends in a terminator. The copy is direct, so texts longer than a Pascal string arrive whole. A null
// string (a value of another kind) leaves the buffer all zero.
void CopyTextOut(const ObjHeader* string, char* buffer, uint32_t size) {
    std::memset(buffer, 0, size);
    const uint32_t count = std::min({StrGetLength(string), size - 1, static_cast<uint32_t>(INT32_MAX)});
    if (count == 0) {
        return;
    }
    const int32_t wanted = static_cast<int32_t>(count);
    StrGetBytes(string, StrRange{0, wanted}, StrSystemEncoding(), 0, false, reinterpret_cast<uint8_t*>(buffer),
                wanted, nullptr);
    if (char* nul = static_cast<char*>(std::memchr(buffer, 0, count))) {
        std::memset(nul, 0, count - static_cast<uint32_t>(nul - buffer));
    }
}

// When nothing could be copied: an error only when there was a buffer to copy into, so that a call with a
// null buffer can ask for the size.
intptr_t NothingCopied(const void* buffer) { return buffer ? kBufferTooSmall : intptr_t{KRV_OK}; }

// The data-copy rule for a data object of n bytes (null counts as empty), a buffer and a size pointer.
// Without a size pointer nothing is copied. Otherwise *size becomes n in every case; when the size given on
// entry is smaller than n nothing is copied, else the bytes are copied into the buffer when there is one.
// The result is -1 whenever nothing could be copied into a given buffer, else 0.
intptr_t CopyDataOut(const ObjHeader* data, void* buffer, int32_t* size) {
    if (!size) {
        return NothingCopied(buffer);
    }
    const uint32_t length = DataGetLength(data);
    const int64_t room = *size;
    *size = static_cast<int32_t>(length);
    if (room < static_cast<int64_t>(length)) {
        return NothingCopied(buffer);
    }
    if (buffer && length > 0) {
        std::memcpy(buffer, DataGetBytePtr(data), length);
    }
    return KRV_OK;
}

// ---- Single items

// The setters refuse an empty key (or class key) as the getters do: an item under it could never be read.

intptr_t SetUnknown(void* ticket, const char* key, uint32_t typeCode) {
    if (!ticket || !key || !*key) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ObjPtr keyString = MakeString(key);
    if (!keyString) {
        return KRV_ERR_NO_MEMORY;
    }
    return TicketSetUnknown(AsObject(ticket), keyString.get(), typeCode);
}

intptr_t SetText(void* ticket, const char* key, const char* value) {
    if (!ticket || !key || !*key || !value) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ObjPtr keyString = MakeString(key);
    const ObjPtr valueString = keyString ? MakeString(value) : nullptr;
    if (!valueString) {
        return KRV_ERR_NO_MEMORY;
    }
    return TicketSetString(AsObject(ticket), keyString.get(), valueString.get());
}

intptr_t SetInteger(void* ticket, const char* key, int32_t value) {
    if (!ticket || !key || !*key) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ObjPtr keyString = MakeString(key);
    if (!keyString) {
        return KRV_ERR_NO_MEMORY;
    }
    return TicketSetSInt32(AsObject(ticket), keyString.get(), value);
}

intptr_t SetData(void* ticket, const char* key, const void* bytes, uint32_t length) {
    if (!ticket || !key || !*key || !bytes) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ObjPtr keyString = MakeString(key);
    const ObjPtr data =
        keyString ? ObjPtr(DataCreate(ObjDefaultAllocator(), static_cast<const uint8_t*>(bytes), length)) : nullptr;
    if (!data) {
        return KRV_ERR_NO_MEMORY;
    }
    return TicketSetData(AsObject(ticket), keyString.get(), data.get());
}

intptr_t SetIntegerList(void* ticket, const char* key, const int32_t* values, uint32_t count) {
    if (!ticket || !key || !*key || !values || count == 0) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ObjPtr keyString = MakeString(key);
    if (!keyString) {
        return KRV_ERR_NO_MEMORY;
    }
    return TicketSetSInt32Array(AsObject(ticket), keyString.get(), values, count);
}

intptr_t GetText(void* ticket, const char* key, char* buffer, uint32_t size) {
    if (!ticket || !key || !buffer || size == 0) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ObjPtr keyString = MakeString(key);
    if (!keyString) {
        return KRV_ERR_NO_MEMORY;
    }
    ObjHeader* text = nullptr;  // the ticket's own string: no reference
    const TicketStatus status = TicketGetString(AsObject(ticket), keyString.get(), &text);
    if (status != kTicketOk) {
        return status;
    }
    CopyTextOut(text, buffer, size);
    return KRV_OK;
}

intptr_t GetInteger(void* ticket, const char* key, int32_t* outValue) {
    if (!ticket || !key || !outValue) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ObjPtr keyString = MakeString(key);
    if (!keyString) {
        return KRV_ERR_NO_MEMORY;
    }
    return TicketGetSInt32(AsObject(ticket), keyString.get(), outValue);
}

intptr_t GetBoolean(void* ticket, const char* key, uint8_t* outValue) {
    if (!ticket || !key || !outValue) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ObjPtr keyString = MakeString(key);
    if (!keyString) {
        return KRV_ERR_NO_MEMORY;
    }
    TriState value = kTriFailure;
    const TicketStatus status = TicketGetTriBool(AsObject(ticket), keyString.get(), &value);
    if (status == kTicketOk) {
        *outValue = static_cast<uint8_t>(value & 0xFF);
    }
    return status;
}

intptr_t GetData(void* ticket, const char* key, void* buffer, int32_t* size) {
    if (!ticket || !key) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ObjPtr keyString = MakeString(key);
    if (!keyString) {
        return KRV_ERR_NO_MEMORY;
    }
    ObjHeader* data = nullptr;
    const TicketStatus status = TicketGetData(AsObject(ticket), keyString.get(), &data);
    if (status != kTicketOk) {
        return status;
    }
    const ObjPtr copy(data);
    return CopyDataOut(copy.get(), buffer, size);
}

intptr_t GetList(void* ticket, const char* key, KRV_ARRAY* outArray) {
    if (!ticket || !key || !outArray) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ObjPtr keyString = MakeString(key);
    if (!keyString) {
        return KRV_ERR_NO_MEMORY;
    }
    ObjHeader* array = static_cast<ObjHeader*>(*outArray);
    const TicketStatus status = TicketGetArray(AsObject(ticket), keyString.get(), &array);
    *outArray = array;
    return status;
}

// ---- Values inside a class item

// The string objects of a class key and a key; false when either cannot be made.
struct ClassKeys {
    ClassKeys(const char* classKey, const char* key)
        : classKey(MakeString(classKey)), key(this->classKey ? MakeString(key) : nullptr) {}
    bool Made() const { return classKey && key; }
    ObjPtr classKey;
    ObjPtr key;
};

intptr_t SetClassUnknown(void* ticket, const char* classKey, const char* key, uint32_t typeCode) {
    if (!ticket || !classKey || !*classKey || !key) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ClassKeys keys(classKey, key);
    if (!keys.Made()) {
        return KRV_ERR_NO_MEMORY;
    }
    return TicketSet2ClassUnknown(AsObject(ticket), keys.classKey.get(), keys.key.get(), typeCode);
}

intptr_t GetClassText(void* ticket, const char* classKey, const char* key, char* buffer, uint32_t size) {
    if (!ticket || !classKey || !key || !buffer || size == 0) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ClassKeys keys(classKey, key);
    if (!keys.Made()) {
        return KRV_ERR_NO_MEMORY;
    }
    ObjHeader* text = nullptr;
    const TicketStatus status = TicketGet2ClassString(AsObject(ticket), keys.classKey.get(), keys.key.get(), &text);
    const ObjPtr copy(text);
    if (status != kTicketOk) {
        return status;
    }
    CopyTextOut(copy.get(), buffer, size);
    return KRV_OK;
}

intptr_t GetClassInteger(void* ticket, const char* classKey, const char* key, int32_t* outValue) {
    if (!ticket || !classKey || !key || !outValue) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ClassKeys keys(classKey, key);
    if (!keys.Made()) {
        return KRV_ERR_NO_MEMORY;
    }
    return TicketGet2ClassSInt32(AsObject(ticket), keys.classKey.get(), keys.key.get(), outValue);
}

intptr_t GetClassBoolean(void* ticket, const char* classKey, const char* key, uint8_t* outValue) {
    if (!ticket || !classKey || !key || !outValue) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ClassKeys keys(classKey, key);
    if (!keys.Made()) {
        return KRV_ERR_NO_MEMORY;
    }
    TriState value = kTriFailure;
    const TicketStatus status = TicketGet2ClassTriBool(AsObject(ticket), keys.classKey.get(), keys.key.get(), &value);
    if (status == kTicketOk) {
        *outValue = static_cast<uint8_t>(value & 0xFF);
    }
    return status;
}

intptr_t GetClassData(void* ticket, const char* classKey, const char* key, void* buffer, int32_t* size) {
    if (!ticket || !classKey || !key) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ClassKeys keys(classKey, key);
    if (!keys.Made()) {
        return KRV_ERR_NO_MEMORY;
    }
    ObjHeader* data = nullptr;
    const TicketStatus status = TicketGet2ClassData(AsObject(ticket), keys.classKey.get(), keys.key.get(), &data);
    const ObjPtr copy(data);
    if (status != kTicketOk) {
        return status;
    }
    return CopyDataOut(copy.get(), buffer, size);
}

intptr_t GetClassList(void* ticket, const char* classKey, const char* key, KRV_ARRAY* outArray) {
    if (!ticket || !classKey || !key || !outArray) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    const ClassKeys keys(classKey, key);
    if (!keys.Made()) {
        return KRV_ERR_NO_MEMORY;
    }
    ObjHeader* array = static_cast<ObjHeader*>(*outArray);
    const TicketStatus status = TicketGet2ClassArray(AsObject(ticket), keys.classKey.get(), keys.key.get(), &array);
    *outArray = array;
    return status;
}

// ---- Array elements

// The element at index, or null when the index is at or past the count (the array keeps its reference).
// The count of anything that is not an array is 0, so every index is then out of range.
bool ElementAt(void* array, uint32_t index, ObjHeader** element) {
    if (index >= ArrayGetCount(AsObject(array)) || index > static_cast<uint32_t>(INT32_MAX)) {
        return false;
    }
    *element = ArrayGetValueAt(AsObject(array), static_cast<int32_t>(index));
    return true;
}

intptr_t ElementText(void* array, uint32_t index, char* buffer, uint32_t size) {
    if (buffer && size > 0) {
        buffer[0] = 0;
    }
    ObjHeader* element = nullptr;
    if (!array || !buffer || size == 0 || !ElementAt(array, index, &element)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    if (ObjGetTypeId(element) == StrTypeId()) {
        CopyTextOut(element, buffer, size);
    }
    return KRV_OK;
}

intptr_t ElementInteger(void* array, uint32_t index, int32_t* outValue) {
    if (outValue) {
        *outValue = 0;
    }
    ObjHeader* element = nullptr;
    if (!array || !outValue || !ElementAt(array, index, &element)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    if (ObjGetTypeId(element) == NumTypeId()) {
        NumGetValue(element, kNumSInt32, outValue);
    }
    return KRV_OK;
}

intptr_t ElementBoolean(void* array, uint32_t index, uint8_t* outValue) {
    if (outValue) {
        *outValue = 0;
    }
    ObjHeader* element = nullptr;
    if (!array || !outValue || !ElementAt(array, index, &element)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    // StrCompare counts a null string as empty: without the constant an empty element would match.
    ObjHeader* trueText = ObjConstString(kTrueText);
    if (!trueText) {
        return KRV_ERR_NO_MEMORY;
    }
    if (ObjGetTypeId(element) == StrTypeId() && StrCompare(element, trueText, 0) == 0) {
        *outValue = 1;
    }
    return KRV_OK;
}

intptr_t ElementData(void* array, uint32_t index, void* buffer, int32_t* size) {
    ObjHeader* element = nullptr;
    if (!array || !ElementAt(array, index, &element)) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    if (ObjGetTypeId(element) != DataTypeId()) {
        return KRV_OK;
    }
    return CopyDataOut(element, buffer, size);
}

}  // namespace

extern "C" {

/*
 * KRV_TicketCreate: makes an empty job ticket (type "com.apple.print.JobTicket"). 0 and *outTicket = the
 * ticket, which the host gives back to KRV_TicketDispose; 10554 when its type text cannot be made and the
 * engine's code when the ticket cannot be, both with *outTicket = null; 10553 for a null outTicket.
 */
KRV_STATUS KRV_TicketCreate(KRV_TICKET* outTicket) noexcept {
    if (!outTicket) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    *outTicket = nullptr;
    const ObjPtr type = MakeString(kTicketJobTicketType);
    if (!type) {
        return KRV_ERR_NO_MEMORY;
    }
    ObjHeader* ticket = nullptr;
    const TicketStatus status = TicketCreate(ObjDefaultAllocator(), type.get(), &ticket);
    if (status == kTicketOk) {
        *outTicket = ticket;
    }
    return krvMapStatus(status);
}

/* KRV_TicketDispose: frees a ticket with everything in it; null is ignored. */
void KRV_TicketDispose(KRV_TICKET ticket) noexcept {
    if (ticket) {
        TicketDispose(AsObject(ticket));
    }
}

/*
 * KRV_TicketSetAttribute: writes the "UNKNOWN" answer of a value type under key (1 text, 2 integer,
 * 4 tri-state, 8 data, 257/258/260/264 a list of one such element). 0; 10553 for a null ticket or key or
 * an unknown type code; 10554 when the key cannot be made.
 */
KRV_STATUS KRV_TicketSetAttribute(KRV_TICKET ticket, const char* key, uint32_t typeCode) noexcept {
    return krvMapStatus(SetUnknown(ticket, key, typeCode));
}

/*
 * KRV_TicketSetCString: writes a text item. 0; 10553 for a null argument; 10554 when the key or the
 * text's copy cannot be made; the engine's code when the item cannot be written.
 */
KRV_STATUS KRV_TicketSetCString(KRV_TICKET ticket, const char* key, const char* value) noexcept {
    return krvMapStatus(SetText(ticket, key, value));
}

/* KRV_TicketSetSInt32: writes an integer item. 0; 10553 for a null ticket or key; 10554 for the key. */
KRV_STATUS KRV_TicketSetSInt32(KRV_TICKET ticket, const char* key, int32_t value) noexcept {
    return krvMapStatus(SetInteger(ticket, key, value));
}

/*
 * KRV_TicketSetData: writes a data item of length bytes (a copy; the host keeps its bytes). 0; 10553 for a
 * null ticket, key or bytes; 10554 when the key or the copy cannot be made.
 */
KRV_STATUS KRV_TicketSetData(KRV_TICKET ticket, const char* key, const void* bytes, uint32_t length) noexcept {
    return krvMapStatus(SetData(ticket, key, bytes, length));
}

/*
 * KRV_TicketSetSInt32Array: writes a list of count integers. 0; 10553 for a null argument or a count of 0;
 * 10554 for the key.
 */
KRV_STATUS KRV_TicketSetSInt32Array(KRV_TICKET ticket, const char* key, const int32_t* values,
                                    uint32_t count) noexcept {
    return krvMapStatus(SetIntegerList(ticket, key, values, count));
}

/*
 * KRV_TicketGetCString: copies a text item into buffer (size bytes): the whole buffer is zeroed, then the
 * first min(length, size - 1) bytes of the text follow, so the result is always terminated (a longer text
 * is cut, possibly inside a double-byte character). 0; 10553 for a null ticket, key or buffer or a size of
 * 0 (nothing written); 10554 for the key; -9589 for an absent key and -9591 for a value of another kind,
 * with the buffer untouched.
 */
KRV_STATUS KRV_TicketGetCString(KRV_TICKET ticket, const char* key, char* buffer, uint32_t size) noexcept {
    return krvMapStatus(GetText(ticket, key, buffer, size));
}

/* KRV_TicketGetSInt32: reads an integer item. 0; 10553; 10554; -9589 / -9591 with *outValue unchanged. */
KRV_STATUS KRV_TicketGetSInt32(KRV_TICKET ticket, const char* key, int32_t* outValue) noexcept {
    return krvMapStatus(GetInteger(ticket, key, outValue));
}

/*
 * KRV_TicketGetBoolean: reads a tri-state item and stores the low byte of its value: "true" 1, "false" 0,
 * "UNKNOWN" 0, any other text ("FAILURE" among them) 1. 0; 10553; 10554; -9589 / -9591 with *outValue
 * unchanged.
 */
KRV_STATUS KRV_TicketGetBoolean(KRV_TICKET ticket, const char* key, uint8_t* outValue) noexcept {
    return krvMapStatus(GetBoolean(ticket, key, outValue));
}

/*
 * KRV_TicketGetData: reads a data item by the data-copy rule: *size (when given) becomes the data's length;
 * the bytes are copied only when the size given fits them. 0; -1 when a buffer was given but nothing could
 * be copied into it; 0 with a null buffer (the way to ask for the size); 10553 for a null ticket or key;
 * 10554 for the key; the engine's code when the item is absent or of another kind.
 */
KRV_STATUS KRV_TicketGetData(KRV_TICKET ticket, const char* key, void* buffer, int32_t* size) noexcept {
    return krvMapStatus(GetData(ticket, key, buffer, size));
}

/*
 * KRV_TicketGetArray: reads a list item. 0 and *outArray = a new array, which the host gives back to
 * KRV_ArrayDispose; 10553; 10554; -9589 / -9591 with *outArray unchanged.
 */
KRV_STATUS KRV_TicketGetArray(KRV_TICKET ticket, const char* key, KRV_ARRAY* outArray) noexcept {
    return krvMapStatus(GetList(ticket, key, outArray));
}

/*
 * KRV_TicketSet2ClassAttribute: writes the "UNKNOWN" answer of a value type under key inside the class item
 * classKey, keeping the class's other values. 0; 10553 for a null argument or an unknown type code; 10554.
 */
KRV_STATUS KRV_TicketSet2ClassAttribute(KRV_TICKET ticket, const char* classKey, const char* key,
                                        uint32_t typeCode) noexcept {
    return krvMapStatus(SetClassUnknown(ticket, classKey, key, typeCode));
}

/*
 * KRV_TicketGet2ClassCString: copies the text under key inside the class item classKey into buffer as
 * KRV_TicketGetCString does; a value of another kind gives an empty text. 0; 10553 (size 0 included);
 * 10554; -9589 for an absent class or key, with the buffer untouched.
 */
KRV_STATUS KRV_TicketGet2ClassCString(KRV_TICKET ticket, const char* classKey, const char* key, char* buffer,
                                      uint32_t size) noexcept {
    return krvMapStatus(GetClassText(ticket, classKey, key, buffer, size));
}

/*
 * KRV_TicketGet2ClassSInt32: reads the integer under key inside a class item. 0; 10553; 10554; -9589 for
 * an absent class or key, with *outValue = 0x80000001 when the class exists.
 */
KRV_STATUS KRV_TicketGet2ClassSInt32(KRV_TICKET ticket, const char* classKey, const char* key,
                                     int32_t* outValue) noexcept {
    return krvMapStatus(GetClassInteger(ticket, classKey, key, outValue));
}

/*
 * KRV_TicketGet2ClassBoolean: reads the tri-state under key inside a class item and stores its low byte, as
 * KRV_TicketGetBoolean does. 0; 10553; 10554; -9589 with *outValue unchanged.
 */
KRV_STATUS KRV_TicketGet2ClassBoolean(KRV_TICKET ticket, const char* classKey, const char* key,
                                      uint8_t* outValue) noexcept {
    return krvMapStatus(GetClassBoolean(ticket, classKey, key, outValue));
}

/*
 * KRV_TicketGet2ClassData: reads the data under key inside a class item by the data-copy rule of
 * KRV_TicketGetData; a value of another kind counts as empty data.
 */
KRV_STATUS KRV_TicketGet2ClassData(KRV_TICKET ticket, const char* classKey, const char* key, void* buffer,
                                   int32_t* size) noexcept {
    return krvMapStatus(GetClassData(ticket, classKey, key, buffer, size));
}

/*
 * KRV_TicketGet2ClassArray: reads the list under key inside a class item. 0 and *outArray = a new array for
 * KRV_ArrayDispose (null when the value is not a list); 10553; 10554; -9589 with *outArray = null.
 */
KRV_STATUS KRV_TicketGet2ClassArray(KRV_TICKET ticket, const char* classKey, const char* key,
                                    KRV_ARRAY* outArray) noexcept {
    return krvMapStatus(GetClassList(ticket, classKey, key, outArray));
}

/* KRV_ArrayGetCount: the element count; 0 for null. */
uint32_t KRV_ArrayGetCount(KRV_ARRAY array) noexcept {
    return array ? ArrayGetCount(AsObject(array)) : 0;
}

/*
 * KRV_ArrayGetCString: copies the text element at index as KRV_TicketGetCString does. The buffer's first
 * byte is cleared first; an element that is not a text leaves an empty text. 0; 10553 for a null array or
 * buffer, a size of 0 (nothing written) or an index at or past the count.
 */
KRV_STATUS KRV_ArrayGetCString(KRV_ARRAY array, uint32_t index, char* buffer, uint32_t size) noexcept {
    return krvMapStatus(ElementText(array, index, buffer, size));
}

/*
 * KRV_ArrayGetSInt32: reads the number element at index as a 32-bit integer. *outValue is cleared first;
 * an element that is not a number leaves 0. 0; 10553 for a null argument or an index out of range.
 */
KRV_STATUS KRV_ArrayGetSInt32(KRV_ARRAY array, uint32_t index, int32_t* outValue) noexcept {
    return krvMapStatus(ElementInteger(array, index, outValue));
}

/*
 * KRV_ArrayGetBoolean: *outValue = 1 when the element at index is the text "true", else 0 (cleared first).
 * 0; 10553 for a null argument or an index out of range.
 */
KRV_STATUS KRV_ArrayGetBoolean(KRV_ARRAY array, uint32_t index, uint8_t* outValue) noexcept {
    return krvMapStatus(ElementBoolean(array, index, outValue));
}

/*
 * KRV_ArrayGetData: reads the data element at index by the data-copy rule of KRV_TicketGetData; an element
 * that is not data answers 0 and writes nothing. 10553 for a null array or an index out of range.
 */
KRV_STATUS KRV_ArrayGetData(KRV_ARRAY array, uint32_t index, void* buffer, int32_t* size) noexcept {
    return krvMapStatus(ElementData(array, index, buffer, size));
}

/* KRV_ArrayDispose: frees an array from KRV_TicketGetArray or KRV_TicketGet2ClassArray; null is ignored. */
void KRV_ArrayDispose(KRV_ARRAY array) noexcept {
    if (array) {
        ArrayReleaseDeep(AsObject(array));
    }
}

}  // extern "C"
