// Class items and the values inside them: dictionary getters and setters that keep the builders' two
// references per value, and the read-modify-write of one value inside a ticket's class item.
#include "plist/ClassValues.h"

#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/TicketItems.h"
#include "plist/UnknownAnswer.h"
#include "plist/ValueUtil.h"

namespace {

constexpr uint8_t kStateFlag = 0;

// Stores a new value under the key, handing the dictionary its creation reference as well. The value
// replaced, if any, loses the dictionary's reference (DictSetValue) and its builder's (ValueReleaseDeep), so
// it is freed. A value that is missing answers failure; one that cannot be stored is released and answers
// -108.
TicketStatus StoreNewValue(ObjHeader* dict, ObjHeader* key, ObjHeader* value, TicketStatus failure) {
    if (!value) {
        return failure;
    }
    ObjHeader* old = DictGetValue(dict, key);
    if (!DictSetValue(dict, key, value)) {
        ValueReleaseDeep(value, 0);
        return kTicketOutOfMemory;
    }
    ValueReleaseDeep(old, 0);
    return kTicketOk;
}

// A new number of type 3.
ObjHeader* NewSInt32(int32_t value) { return NumCreate(ObjDefaultAllocator(), kNumSInt32, &value); }

// A new retaining array of count elements made by make(i), each keeping its creation reference as well
// (ArrayReleaseDeep); null, with nothing left, when any of them cannot be made.
template <class Make>
ObjHeader* NewList(int32_t count, Make&& make) {
    ObjHeader* list = ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks);
    for (int32_t i = 0; list && i < count; ++i) {
        ObjHeader* element = make(i);
        if (!element || !ArrayAppend(list, element)) {
            ObjRelease(element);
            ArrayReleaseDeep(list);
            list = nullptr;
        }
    }
    return list;
}

// A number's 32-bit value (the low bits of a wider one); 0 for an element that is not a number.
uint32_t NumberOrZero(const ObjHeader* element) {
    int32_t value = 0;
    NumGetValue(element, kNumSInt32, &value);
    return static_cast<uint32_t>(value);
}

// The list under the key, as a u32 handle; -9591 when the value is not a list.
TicketStatus DictListToHandle(ObjHeader* dict, ObjHeader* key, uint32_t (*convert)(const ObjHeader*),
                              Handle* values, uint32_t* count) {
    if (!dict || !key || !values || !count) {
        return kTicketBadParameter;
    }
    const ObjHeader* list = DictGetValue(dict, key);
    if (!list) {
        return kTicketKeyNotFound;
    }
    if (ObjGetTypeId(list) != ArrayTypeId()) {
        return kTicketValueOfOtherKind;
    }
    return ListToHandle(list, convert, values, count);
}

// A new copy of the value under the key when it is of the kind (null otherwise), made by copy.
template <class Copy>
TicketStatus CopyValue(ObjHeader* dict, ObjHeader* key, ObjHeader** out, uint32_t typeId, Copy&& copy) {
    if (!dict || !key || !out) {
        return kTicketBadParameter;
    }
    ObjHeader* value = DictGetValue(dict, key);
    if (!value) {
        return kTicketKeyNotFound;
    }
    if (ObjGetTypeId(value) != typeId) {
        *out = nullptr;
        return kTicketOk;
    }
    ObjHeader* made = copy(value);
    if (!made) {
        return kTicketOutOfMemory;
    }
    *out = made;
    return kTicketOk;
}

}  // namespace

TicketStatus DictGetTriBool(ObjHeader* dict, ObjHeader* key, TriState* value) {
    if (!dict || !key || !value) {
        return kTicketBadParameter;
    }
    *value = kTriFailure;
    const ObjHeader* stored = DictGetValue(dict, key);
    if (!stored) {
        return kTicketKeyNotFound;
    }
    *value = TriStateFromValue(stored);
    return kTicketOk;
}

TicketStatus DictGetSInt32(ObjHeader* dict, ObjHeader* key, int32_t* value) {
    if (!dict || !key || !value) {
        return kTicketBadParameter;
    }
    const ObjHeader* stored = DictGetValue(dict, key);
    if (!stored) {
        return kTicketKeyNotFound;
    }
    // Writes the number's 32-bit value, exact or not; nothing for a value that is not a number.
    NumGetValue(stored, kNumSInt32, value);
    return kTicketOk;
}

TicketStatus DictGetStringCopy(ObjHeader* dict, ObjHeader* key, ObjHeader** string) {
    return CopyValue(dict, key, string, StrTypeId(),
                     [](ObjHeader* value) { return StrCreateCopy(ObjDefaultAllocator(), value); });
}

TicketStatus DictGetDataCopy(ObjHeader* dict, ObjHeader* key, ObjHeader** data) {
    return CopyValue(dict, key, data, DataTypeId(),
                     [](ObjHeader* value) { return DataCreateCopy(ObjDefaultAllocator(), value); });
}

TicketStatus DictGetArrayCopy(ObjHeader* dict, ObjHeader* key, ObjHeader** array) {
    return CopyValue(dict, key, array, ArrayTypeId(), [](ObjHeader* value) { return ArrayCopyValues(value); });
}

TicketStatus DictGetTriBoolArray(ObjHeader* dict, ObjHeader* key, Handle* values, uint32_t* count) {
    return DictListToHandle(dict, key, TriStateFromValue, values, count);
}

TicketStatus DictGetSInt32Array(ObjHeader* dict, ObjHeader* key, Handle* values, uint32_t* count) {
    return DictListToHandle(dict, key, NumberOrZero, values, count);
}

TicketStatus DictSetTriBool(ObjHeader* dict, ObjHeader* key, TriState value) {
    if (!dict || !key) {
        return kTicketBadParameter;
    }
    // A copy, so that the value is the dictionary's like every other; its failure answers -50.
    ObjHeader* text = StrCreateCopy(ObjDefaultAllocator(), ObjConstString(TriStateText(value)));
    return StoreNewValue(dict, key, text, kTicketBadParameter);
}

TicketStatus DictSetSInt32(ObjHeader* dict, ObjHeader* key, int32_t value) {
    if (!dict || !key) {
        return kTicketBadParameter;
    }
    return StoreNewValue(dict, key, NewSInt32(value), kTicketOutOfMemory);
}

TicketStatus DictSetString(ObjHeader* dict, ObjHeader* key, ObjHeader* string) {
    if (!dict || !key || ObjGetTypeId(string) != StrTypeId()) {
        return kTicketBadParameter;
    }
    return StoreNewValue(dict, key, StrCreateCopy(ObjDefaultAllocator(), string), kTicketOutOfMemory);
}

TicketStatus DictSetData(ObjHeader* dict, ObjHeader* key, ObjHeader* data) {
    if (!dict || !key || ObjGetTypeId(data) != DataTypeId()) {
        return kTicketBadParameter;
    }
    return StoreNewValue(dict, key, DataCreateCopy(ObjDefaultAllocator(), data), kTicketOutOfMemory);
}

TicketStatus DictSetArray(ObjHeader* dict, ObjHeader* key, ObjHeader* array) {
    if (!dict || !key || ObjGetTypeId(array) != ArrayTypeId()) {
        return kTicketBadParameter;
    }
    return StoreNewValue(dict, key, ArrayCopyValues(array), kTicketOutOfMemory);
}

TicketStatus DictSetTriBoolArray(ObjHeader* dict, ObjHeader* key, const TriState* values, int32_t count) {
    if (!dict || !key || (count > 0 && !values)) {
        return kTicketBadParameter;
    }
    ObjHeader* list = NewList(count, [values](int32_t i) {
        return StrCreateCopy(ObjDefaultAllocator(), ObjConstString(TriStateText(values[i])));
    });
    return StoreNewValue(dict, key, list, kTicketOutOfMemory);
}

TicketStatus DictSetSInt32Array(ObjHeader* dict, ObjHeader* key, const int32_t* values, int32_t count) {
    if (!dict || !key || (count > 0 && !values)) {
        return kTicketBadParameter;
    }
    ObjHeader* list = NewList(count, [values](int32_t i) { return NewSInt32(values[i]); });
    return StoreNewValue(dict, key, list, kTicketOutOfMemory);
}

TicketStatus DictSetValueChecked(ObjHeader* dict, ObjHeader* key, ObjHeader* value) {
    if (!dict || !key || !value) {
        return kTicketBadParameter;
    }
    return DictSetValue(dict, key, value) ? kTicketOk : kTicketOutOfMemory;
}

TicketStatus DictGetValueChecked(ObjHeader* dict, ObjHeader* key, ObjHeader** value) {
    if (!dict || !key || !value) {
        return kTicketBadParameter;
    }
    ObjHeader* stored = DictGetValue(dict, key);
    if (!stored) {
        return kTicketKeyNotFound;
    }
    *value = stored;
    return kTicketOk;
}

TicketStatus TicketGetClass(ObjHeader* ticket, ObjHeader* classKey, ObjHeader** dict) {
    if (!ticket || !classKey || !dict) {
        return kTicketBadParameter;
    }
    *dict = nullptr;
    return TicketItemGetDict(ticket, nullptr, nullptr, classKey, dict);
}

TicketStatus TicketSetClass(ObjHeader* ticket, ObjHeader* dict, ObjHeader* classKey) {
    return TicketWriteAsAgent(ticket, classKey, [&](ObjHeader* creator) {
        return TicketItemSetDict(ticket, creator, classKey, dict, kStateFlag);
    });
}

TicketStatus TicketGetClassOrNew(ObjHeader* ticket, ObjHeader* classKey, ObjHeader** dict) {
    if (!ticket || !classKey || !dict) {
        return kTicketBadParameter;
    }
    *dict = nullptr;
    ObjHeader* read = nullptr;
    const TicketStatus status = TicketItemGetDict(ticket, nullptr, nullptr, classKey, &read);
    if (status == kTicketKeyNotFound) {
        ObjHeader* fresh =
            DictCreateMutable(ObjDefaultAllocator(), 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
        if (!fresh) {
            return kTicketOutOfMemory;
        }
        *dict = fresh;
        return kTicketOk;
    }
    if (status != kTicketOk) {
        return status;
    }
    // The keys are the tree's own strings with one reference for this reader: give it back, so that each
    // key is held by the tree and the dictionary alone and the dictionary is released with release keys 0.
    DictReleaseKeys(read);
    *dict = read;
    return kTicketOk;
}

namespace {

// Read-modify-write of one value inside a class item: set(dict) changes the class read (or begun), which is
// then written back whole; the item is left as it was when either step fails.
template <class Set>
TicketStatus ModifyClass(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, Set&& set) {
    if (!ticket || !classKey || !key) {
        return kTicketBadParameter;
    }
    ObjHeader* dict = nullptr;
    TicketStatus status = TicketGetClassOrNew(ticket, classKey, &dict);
    if (status != kTicketOk) {
        return status;
    }
    status = set(dict);
    if (status == kTicketOk) {
        status = TicketSetClass(ticket, dict, classKey);
    }
    DictReleaseDeep(dict, 0);
    return status;
}

// Reading one value inside a class item: get(dict) reads the class built from the item.
template <class Get>
TicketStatus ReadClass(ObjHeader* ticket, ObjHeader* classKey, Get&& get) {
    ObjHeader* dict = nullptr;
    TicketStatus status = TicketItemGetDict(ticket, nullptr, nullptr, classKey, &dict);
    if (status != kTicketOk) {
        return status;
    }
    status = get(dict);
    DictReleaseDeep(dict, 1);
    return status;
}

// The class getters of a u32 list: preset a null handle and count 0.
TicketStatus ReadClassList(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, Handle* values, uint32_t* count,
                           TicketStatus (*get)(ObjHeader*, ObjHeader*, Handle*, uint32_t*)) {
    if (!ticket || !classKey || !key || !values || !count) {
        return kTicketBadParameter;
    }
    *values = nullptr;
    *count = 0;
    return ReadClass(ticket, classKey, [&](ObjHeader* dict) { return get(dict, key, values, count); });
}

// The class getters of an object: preset null.
TicketStatus ReadClassObject(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader** out,
                             TicketStatus (*get)(ObjHeader*, ObjHeader*, ObjHeader**)) {
    if (!ticket || !classKey || !key || !out) {
        return kTicketBadParameter;
    }
    *out = nullptr;
    return ReadClass(ticket, classKey, [&](ObjHeader* dict) { return get(dict, key, out); });
}

// Where TicketSet2ClassUnknown writes: a key inside a class item.
struct ClassKeySink {
    ObjHeader* ticket;
    ObjHeader* classKey;
    ObjHeader* key;
    TicketStatus String(ObjHeader* text) const { return TicketSet2ClassString(ticket, classKey, key, text); }
    TicketStatus SInt32(int32_t value) const { return TicketSet2ClassSInt32(ticket, classKey, key, value); }
    TicketStatus Data(ObjHeader* data) const { return TicketSet2ClassData(ticket, classKey, key, data); }
    TicketStatus Array(ObjHeader* array) const { return TicketSet2ClassArray(ticket, classKey, key, array); }
    TicketStatus TriStateList(const TriState* values, int32_t count) const {
        return TicketSet2ClassTriBoolArray(ticket, classKey, key, values, count);
    }
    TicketStatus SInt32List(const int32_t* values, int32_t count) const {
        return TicketSet2ClassSInt32Array(ticket, classKey, key, values, count);
    }
};

}  // namespace

TicketStatus TicketSet2ClassTriBool(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, TriState value) {
    return ModifyClass(ticket, classKey, key, [&](ObjHeader* dict) { return DictSetTriBool(dict, key, value); });
}

TicketStatus TicketSet2ClassSInt32(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, int32_t value) {
    return ModifyClass(ticket, classKey, key, [&](ObjHeader* dict) { return DictSetSInt32(dict, key, value); });
}

TicketStatus TicketSet2ClassString(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader* string) {
    if (!string) {
        return kTicketBadParameter;
    }
    return ModifyClass(ticket, classKey, key, [&](ObjHeader* dict) { return DictSetString(dict, key, string); });
}

TicketStatus TicketSet2ClassData(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader* data) {
    if (!data) {
        return kTicketBadParameter;
    }
    return ModifyClass(ticket, classKey, key, [&](ObjHeader* dict) { return DictSetData(dict, key, data); });
}

TicketStatus TicketSet2ClassArray(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader* array) {
    if (!array) {
        return kTicketBadParameter;
    }
    return ModifyClass(ticket, classKey, key, [&](ObjHeader* dict) { return DictSetArray(dict, key, array); });
}

TicketStatus TicketSet2ClassTriBoolArray(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key,
                                         const TriState* values, int32_t count) {
    if (count > 0 && !values) {
        return kTicketBadParameter;
    }
    return ModifyClass(ticket, classKey, key,
                       [&](ObjHeader* dict) { return DictSetTriBoolArray(dict, key, values, count); });
}

TicketStatus TicketSet2ClassSInt32Array(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key,
                                        const int32_t* values, int32_t count) {
    if (count > 0 && !values) {
        return kTicketBadParameter;
    }
    return ModifyClass(ticket, classKey, key,
                       [&](ObjHeader* dict) { return DictSetSInt32Array(dict, key, values, count); });
}

TicketStatus TicketSet2ClassUnknown(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, UnknownTypeCode code) {
    if (!ticket || !classKey || !key) {
        return kTicketBadParameter;
    }
    ClassKeySink sink{ticket, classKey, key};
    return unknown_answer::Write(code, sink);
}

TicketStatus TicketGet2ClassTriBool(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, TriState* value) {
    if (!ticket || !classKey || !key || !value) {
        return kTicketBadParameter;
    }
    *value = kTriFailure;
    return ReadClass(ticket, classKey, [&](ObjHeader* dict) { return DictGetTriBool(dict, key, value); });
}

TicketStatus TicketGet2ClassSInt32(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, int32_t* value) {
    if (!ticket || !classKey || !key || !value) {
        return kTicketBadParameter;
    }
    *value = static_cast<int32_t>(kTriFailure);
    return ReadClass(ticket, classKey, [&](ObjHeader* dict) { return DictGetSInt32(dict, key, value); });
}

TicketStatus TicketGet2ClassString(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader** string) {
    return ReadClassObject(ticket, classKey, key, string, DictGetStringCopy);
}

TicketStatus TicketGet2ClassData(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader** data) {
    return ReadClassObject(ticket, classKey, key, data, DictGetDataCopy);
}

TicketStatus TicketGet2ClassArray(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader** array) {
    return ReadClassObject(ticket, classKey, key, array, DictGetArrayCopy);
}

TicketStatus TicketGet2ClassTriBoolArray(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, Handle* values,
                                         uint32_t* count) {
    return ReadClassList(ticket, classKey, key, values, count, DictGetTriBoolArray);
}

TicketStatus TicketGet2ClassSInt32Array(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, Handle* values,
                                        uint32_t* count) {
    return ReadClassList(ticket, classKey, key, values, count, DictGetSInt32Array);
}
