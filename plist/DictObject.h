// Dictionary objects: key-value pairs looked up by content (class items of tickets, values of "dict"
// elements, the table of constant strings). Every call takes ObjLock; a null object or another kind makes a
// call return 0, null or false and change nothing.
#pragma once

#include <cstdint>

#include "plist/ArrayObject.h"
#include "plist/ObjRuntime.h"

struct DictPair {
    ObjHeader* key;
    ObjHeader* value;
};

// The layout behind a dictionary (type id 7); read it through the calls below. Pairs are kept in the order
// they were added: enumeration, the equality walk and ticket writing follow it, so they come out the same
// from run to run.
struct DictObject {
    ObjHeader header;
    DictPair* pairs;  // owned storage of `slots` pairs, the first `count` in use
    uint32_t count;
    uint32_t slots;
    uint32_t capacity;  // 0: unlimited
    uint8_t immutable;
    uint8_t retainValues;
    uint8_t releaseValues;
    uint8_t retainKeys;
    uint8_t releaseKeys;
};

// A new empty, mutable dictionary with one reference, owned by the caller (ObjRelease). Non-null key
// callbacks make it retain the keys it takes and release them when they leave; non-null value callbacks do
// the same for values. A capacity of 0 is unlimited; a full dictionary ignores new keys. Null when memory
// is exhausted.
ObjHeader* DictCreateMutable(ObjAllocator allocator, uint32_t capacity, const ObjCallbacks* keyCallbacks,
                             const ObjCallbacks* valueCallbacks);
// A new dictionary with the source's flags and the given capacity, holding the source's pairs (as many as
// the capacity takes) in their order, with references taken as its flags say. Null when the source is not
// a dictionary or memory is exhausted.
ObjHeader* DictCreateMutableCopy(ObjAllocator allocator, uint32_t capacity, const ObjHeader* source);
int32_t DictGetCount(const ObjHeader* dict);
// The count without ObjLock, for callers that hold it.
int32_t DictGetCountUnlocked(const ObjHeader* dict);
// Whether a key equal (ObjEqual) to the given one is present.
bool DictContainsKey(const ObjHeader* dict, const ObjHeader* key);
// The value of the equal key, without a reference: valid while the dictionary holds it; null when absent.
ObjHeader* DictGetValue(const ObjHeader* dict, const ObjHeader* key);
// Adds the pair when no equal key is present, retaining key and value as the flags say. True when added;
// false when an equal key is present, key or value is null, the dictionary is immutable or full, or its
// storage cannot grow.
bool DictAddValue(ObjHeader* dict, ObjHeader* key, ObjHeader* value);
// Replaces the value of the equal key (DictReplaceValue) or else adds the pair (DictAddValue); true when the
// value is now stored.
bool DictSetValue(ObjHeader* dict, ObjHeader* key, ObjHeader* value);
// Replaces the value of the equal key: the new value is retained and the old one released as the flags say;
// the stored key stays and the given key is neither stored nor retained. True when replaced; false when the
// key is absent, the value null or the dictionary immutable.
bool DictReplaceValue(ObjHeader* dict, const ObjHeader* key, ObjHeader* value);
// Removes the pair of the equal key, releasing key and value as the flags say.
void DictRemoveValue(ObjHeader* dict, const ObjHeader* key);
// Releases every key and value as the flags say and empties the dictionary; ignored when immutable.
void DictRemoveAllValues(ObjHeader* dict);
// Writes the keys and the values, in stored order, into caller arrays with room for DictGetCount entries;
// either destination may be null. No references are handed out.
void DictGetKeysAndValues(const ObjHeader* dict, ObjHeader** keys, ObjHeader** values);
