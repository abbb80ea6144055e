// Dictionary objects: pairs in insertion order, found by a linear scan with ObjEqual, holding the
// references their flags say.
#include "plist/DictObject.h"

#include <cstring>

#include "platform/heap.h"
#include "plist/Lock.h"
#include "plist/ObjKinds.h"

namespace {

// Keeps key-value pairs in one growing array and finds a key by comparing it with each stored key
// in turn. DictAddValue appends only when no equal key is present, so a scan has at most one
// match, and removal closes the gap to keep the order. Four flags, set at creation, decide whether
// keys and values are retained on entry and released on leaving. The public calls hold ObjLock and
// call one another under it, which works because the lock is recursive. The two DictKind functions
// cast without a type check and take no lock, so they must be given dictionaries.
constexpr uint32_t kNotFound = UINT32_MAX;

DictObject* AsDict(const ObjHeader* obj) {
    return obj && obj->typeId == kObjTypeDict ? reinterpret_cast<DictObject*>(const_cast<ObjHeader*>(obj)) : nullptr;
}

// The position of the pair whose key equals key; kNotFound when none does.
uint32_t FindKey(const DictObject* dict, const ObjHeader* key) {
    // With a count of 0 the loop never reads pairs, which is null in an emptied dictionary.
    for (uint32_t i = 0; i < dict->count; ++i) {
        if (ObjEqual(dict->pairs[i].key, key)) {
            return i;
        }
    }
    return kNotFound;
}

// Drops the references a removed pair held, as the flags say; the pair is no longer in the dictionary.
void ReleasePair(const DictObject* dict, const DictPair& pair) {
    if (dict->releaseKeys) {
        ObjRelease(pair.key);
    }
    if (dict->releaseValues) {
        ObjRelease(pair.value);
    }
}

// Empties the dictionary, then releases what it held: a release that reaches back into the dictionary
// finds it already empty.
void RemoveAllPairs(DictObject* dict) {
    DictPair* pairs = dict->pairs;
    const uint32_t count = dict->count;
    dict->pairs = nullptr;
    dict->count = 0;
    dict->slots = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ReleasePair(dict, pairs[i]);
    }
    // The storage goes last because the loop above still reads the pairs from it.
    platform::HeapFree(pairs);
}

}  // namespace

ObjHeader* DictCreateMutable(ObjAllocator allocator, uint32_t capacity, const ObjCallbacks* keyCallbacks,
                             const ObjCallbacks* valueCallbacks) {
    ScopedLock guard(&ObjLock());
    ObjHeader* obj = ObjCreate(allocator, kObjTypeDict, 0);
    if (!obj) {
        return nullptr;
    }
    auto* dict = reinterpret_cast<DictObject*>(obj);
    // Only a limit: no storage is reserved here, and the first DictAddValue asks for it.
    dict->capacity = capacity;
    // Only whether the callbacks are null matters; nothing is read from them.
    dict->retainKeys = dict->releaseKeys = keyCallbacks ? 1 : 0;
    dict->retainValues = dict->releaseValues = valueCallbacks ? 1 : 0;
    return obj;
}

ObjHeader* DictCreateMutableCopy(ObjAllocator allocator, uint32_t capacity, const ObjHeader* sourceObj) {
    ScopedLock guard(&ObjLock());
    const DictObject* source = AsDict(sourceObj);
    if (!source) {
        return nullptr;
    }
    ObjHeader* obj = ObjCreate(allocator, kObjTypeDict, 0);
    if (!obj) {
        return nullptr;
    }
    auto* copy = reinterpret_cast<DictObject*>(obj);
    copy->capacity = capacity;
    // The flags must be in place before the first pair is added, since DictAddValue reads them to
    // decide whether to retain.
    copy->retainKeys = source->retainKeys;
    copy->releaseKeys = source->releaseKeys;
    copy->retainValues = source->retainValues;
    copy->releaseValues = source->releaseValues;
    // With 5 source pairs and a capacity of 3, pairs 0, 1 and 2 are copied and the loop ends at a
    // count of 3. This is a normal result, not a failure; a capacity of 0 copies all 5.
    for (uint32_t i = 0; i < source->count && (capacity == 0 || copy->count < capacity); ++i) {
        if (!DictAddValue(obj, source->pairs[i].key, source->pairs[i].value)) {
            ObjDiscard(obj);  // storage could not grow: no partial copy
            return nullptr;
        }
    }
    copy->immutable = source->immutable;  // last, so that an immutable source is still copied whole
    return obj;
}

int32_t DictGetCountUnlocked(const ObjHeader* obj) {
    const DictObject* dict = AsDict(obj);
    return dict ? static_cast<int32_t>(dict->count) : 0;
}

int32_t DictGetCount(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    return DictGetCountUnlocked(obj);
}

bool DictContainsKey(const ObjHeader* obj, const ObjHeader* key) {
    ScopedLock guard(&ObjLock());
    const DictObject* dict = AsDict(obj);
    return dict && FindKey(dict, key) != kNotFound;
}

ObjHeader* DictGetValue(const ObjHeader* obj, const ObjHeader* key) {
    ScopedLock guard(&ObjLock());
    const DictObject* dict = AsDict(obj);
    if (!dict) {
        return nullptr;
    }
    const uint32_t at = FindKey(dict, key);
    // DictAddValue and DictReplaceValue refuse null values, so null here means that no value was
    // found, not that a null was stored.
    return at == kNotFound ? nullptr : dict->pairs[at].value;
}

bool DictAddValue(ObjHeader* obj, ObjHeader* key, ObjHeader* value) {
    ScopedLock guard(&ObjLock());
    DictObject* dict = AsDict(obj);
    if (!dict || !key || !value || dict->immutable || FindKey(dict, key) != kNotFound) {
        return false;
    }
    // The limit is tested only after the key was found to be new. With a capacity of 2 and 2 pairs
    // stored, a third key is refused, yet DictSetValue can still replace the value of either
    // stored key.
    if (dict->count >= kObjMaxSlots || (dict->capacity != 0 && dict->count >= dict->capacity)) {
        return false;
    }
    // Room is secured before any reference is taken, so a failure here returns with nothing to
    // release and the count unchanged.
    void* room = ObjReserveSlot(dict->pairs, &dict->slots, dict->count, dict->capacity, sizeof(DictPair));
    if (!room) {
        return false;
    }
    // The storage may have moved, so the pointer is stored before the new pair is written through
    // it.
    dict->pairs = static_cast<DictPair*>(room);
    if (dict->retainKeys) {
        ObjRetain(key);
    }
    if (dict->retainValues) {
        ObjRetain(value);
    }
    dict->pairs[dict->count++] = DictPair{key, value};
    return true;
}

bool DictReplaceValue(ObjHeader* obj, const ObjHeader* key, ObjHeader* value) {
    ScopedLock guard(&ObjLock());
    DictObject* dict = AsDict(obj);
    if (!dict || !value || dict->immutable) {
        return false;
    }
    const uint32_t at = FindKey(dict, key);
    if (at == kNotFound) {
        return false;
    }
    // The new value is retained before the old one is released, so that replacing a value by itself
    // cannot free it.
    if (dict->retainValues) {
        ObjRetain(value);
    }
    ObjHeader* old = dict->pairs[at].value;
    dict->pairs[at].value = value;
    // The new value is already in the pair, so a release that reaches back into the dictionary no
    // longer finds the old one.
    if (dict->releaseValues) {
        ObjRelease(old);
    }
    return true;
}

bool DictSetValue(ObjHeader* obj, ObjHeader* key, ObjHeader* value) {
    ScopedLock guard(&ObjLock());
    // Holding the lock across the test and the write keeps another thread from adding or removing
    // the key in between. The chosen call scans for the key again.
    if (DictContainsKey(obj, key)) {
        return DictReplaceValue(obj, key, value);
    }
    return DictAddValue(obj, key, value);
}

void DictRemoveValue(ObjHeader* obj, const ObjHeader* key) {
    ScopedLock guard(&ObjLock());
    DictObject* dict = AsDict(obj);
    if (!dict || dict->immutable) {
        return;
    }
    const uint32_t at = FindKey(dict, key);
    if (at == kNotFound) {
        return;
    }
    // Copied out first, because the move below overwrites this position and the references are
    // still needed for the release.
    const DictPair removed = dict->pairs[at];
    // Moves the later pairs down by one. With a count of 5 and the match at 1, 5 - 1 - 1 = 3 pairs
    // move from positions 2 to 4 into 1 to 3; for the last pair nothing moves.
    std::memmove(dict->pairs + at, dict->pairs + at + 1, size_t{dict->count - at - 1} * sizeof(DictPair));
    --dict->count;
    // Released only once the array and count are consistent again, since a release may reach back
    // into this dictionary.
    ReleasePair(dict, removed);
}

void DictRemoveAllValues(ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    DictObject* dict = AsDict(obj);
    if (!dict || dict->immutable) {
        return;
    }
    RemoveAllPairs(dict);
}

void DictGetKeysAndValues(const ObjHeader* obj, ObjHeader** keys, ObjHeader** values) {
    ScopedLock guard(&ObjLock());
    const DictObject* dict = AsDict(obj);
    if (!dict) {
        return;
    }
    // keys[i] and values[i] come from the same pair. A caller that sizes its arrays with
    // DictGetCount needs to hold ObjLock across both calls if other threads can add pairs, or the
    // count may have grown by now.
    for (uint32_t i = 0; i < dict->count; ++i) {
        if (keys) {
            keys[i] = dict->pairs[i].key;
        }
        if (values) {
            values[i] = dict->pairs[i].value;
        }
    }
}

void DictKindDeallocate(ObjHeader* obj) {
    auto* dict = reinterpret_cast<DictObject*>(obj);
    if (dict->immutable) {
        // An immutable dictionary releases nothing it holds; only its storage goes.
        platform::HeapFree(dict->pairs);
        dict->pairs = nullptr;
        dict->count = 0;
        return;
    }
    RemoveAllPairs(dict);
}

bool DictKindEqual(const ObjHeader* a, const ObjHeader* b) {
    const auto* dictA = reinterpret_cast<const DictObject*>(a);
    const auto* dictB = reinterpret_cast<const DictObject*>(b);
    if (dictA->count != dictB->count) {
        return false;
    }
    // Pairs are compared position by position, so order counts: a=1, b=2 differs from b=2, a=1
    // already at position 0. Capacity, flags and immutability play no part.
    for (uint32_t i = 0; i < dictA->count; ++i) {
        if (!ObjEqual(dictA->pairs[i].key, dictB->pairs[i].key) ||
            !ObjEqual(dictA->pairs[i].value, dictB->pairs[i].value)) {
            return false;
        }
    }
    return true;
}
