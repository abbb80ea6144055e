// Data order, and deep release and copy of the containers built from tickets (which hold two references
// on each element: the container's and the one its builder handed over).
#include "plist/ValueUtil.h"

#include <cstring>

#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/Lock.h"
#include "plist/MemHandle.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"

namespace {

// Releases a container as the deep releases do. The walk reads the pairs in the dictionary's own storage,
// which stays valid until the container's own reference goes last, so a release never needs memory and
// cannot be left half done.
void ReleaseContainer(ObjHeader* obj, uint8_t releaseKeys);

// An element or value: containers deeply (a dictionary inside an array with release keys 0), booleans not
// at all, anything else once.
void ReleaseElement(ObjHeader* element, uint8_t releaseKeys) {
    const uint32_t type = ObjGetTypeIdUnlocked(element);
    if (type == kObjTypeArray || type == kObjTypeDict) {
        ReleaseContainer(element, releaseKeys);
    } else if (type != kObjTypeBool) {
        ObjRelease(element);
    }
}

void ReleaseContainer(ObjHeader* obj, uint8_t releaseKeys) {
    const uint32_t type = ObjGetTypeIdUnlocked(obj);
    if (type == kObjTypeArray) {
        const uint32_t count = ArrayGetCountUnlocked(obj);
        for (uint32_t i = 0; i < count; ++i) {
            ReleaseElement(ArrayGetValueAt(obj, static_cast<int32_t>(i)), 0);
        }
    } else if (type == kObjTypeDict) {
        const auto* dict = reinterpret_cast<const DictObject*>(obj);
        for (uint32_t i = 0; i < dict->count; ++i) {
            ReleaseElement(dict->pairs[i].value, releaseKeys);
            if (releaseKeys) {
                ObjRelease(dict->pairs[i].key);
            }
        }
    }
    ObjRelease(obj);
}

// Releases each key of a dictionary once, and so on down through every dictionary held as a value: the
// levels a deep release with release keys 1 reaches. The caller holds the object lock. The dictionary
// keeps its own reference on each key, so none is freed while the walk reads the pairs.
void ReleaseKeysDeep(ObjHeader* dict) {
    if (ObjGetTypeIdUnlocked(dict) != kObjTypeDict) {
        return;
    }
    const auto* pairs = reinterpret_cast<const DictObject*>(dict);
    for (uint32_t i = 0; i < pairs->count; ++i) {
        ObjRelease(pairs->pairs[i].key);
        ReleaseKeysDeep(pairs->pairs[i].value);
    }
}

// The deep release of an array or a dictionary; other kinds and null are ignored.
bool ReleaseDeep(ObjHeader* obj, uint32_t type, uint8_t releaseKeys) {
    ScopedLock guard(&ObjLock());
    if (ObjGetTypeIdUnlocked(obj) == type) {
        ReleaseContainer(obj, releaseKeys);
    }
    return true;
}

// A new object of the element's kind and value with one reference; null for the kinds that are not
// copied and when memory is exhausted (made tells them apart: it is false only for a failed copy).
ObjHeader* CopyValue(const ObjHeader* element, bool* made) {
    *made = true;
    switch (ObjGetTypeIdUnlocked(element)) {
        case kObjTypeNumber: {
            const NumberType type = NumGetType(element);
            uint64_t value = 0;  // wide enough for every C type of a number
            NumGetValue(element, type, &value);
            ObjHeader* copy = NumCreate(ObjDefaultAllocator(), type, &value);
            *made = copy != nullptr;
            return copy;
        }
        case kObjTypeString: {
            ObjHeader* copy = StrCreateCopy(ObjDefaultAllocator(), element);
            *made = copy != nullptr;
            return copy;
        }
        case kObjTypeData: {
            ObjHeader* copy = DataCreateCopy(ObjDefaultAllocator(), element);
            *made = copy != nullptr;
            return copy;
        }
        default:
            return nullptr;  // booleans, containers and null are not carried over
    }
}

}  // namespace

int32_t DataCompare(const ObjHeader* a, const ObjHeader* b) {
    ScopedLock guard(&ObjLock());
    if (ObjGetTypeIdUnlocked(a) != kObjTypeData || ObjGetTypeIdUnlocked(b) != kObjTypeData) {
        return 0;
    }
    const uint32_t lengthA = DataGetLength(a);
    const uint32_t lengthB = DataGetLength(b);
    if (lengthA != lengthB) {
        return lengthA > lengthB ? 1 : -1;
    }
    const uint8_t* bytesA = DataGetBytePtr(a);
    const uint8_t* bytesB = DataGetBytePtr(b);
    if (!bytesA || !bytesB) {
        return 0;  // both empty
    }
    const int result = std::memcmp(bytesA, bytesB, lengthA);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool ArrayReleaseDeep(ObjHeader* array) { return ReleaseDeep(array, kObjTypeArray, 0); }

bool DictReleaseDeep(ObjHeader* dict, uint8_t releaseKeys) { return ReleaseDeep(dict, kObjTypeDict, releaseKeys); }

void DictReleaseKeys(ObjHeader* dict) {
    ScopedLock guard(&ObjLock());
    ReleaseKeysDeep(dict);
}

void ValueReleaseDeep(ObjHeader* value, uint8_t releaseKeys) {
    ScopedLock guard(&ObjLock());
    ReleaseElement(value, releaseKeys);
}

ObjHeader* ArrayCopyValues(ObjHeader* array) {
    ScopedLock guard(&ObjLock());
    if (ObjGetTypeIdUnlocked(array) != kObjTypeArray) {
        return nullptr;
    }
    ObjHeader* copy = ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks);
    if (!copy) {
        return nullptr;
    }
    const uint32_t count = ArrayGetCountUnlocked(array);
    for (uint32_t i = 0; i < count; ++i) {
        bool made = true;
        ObjHeader* value = CopyValue(ArrayGetValueAt(array, static_cast<int32_t>(i)), &made);
        if (!made || (value && !ArrayAppend(copy, value))) {
            ObjRelease(value);
            ArrayReleaseDeep(copy);  // holds scalars only: its release needs no memory
            return nullptr;
        }
    }
    return copy;
}
