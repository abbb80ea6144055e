// Array objects: ordered sequences of object pointers (list values of tickets). Every call takes ObjLock;
// a null object or another kind makes a call return 0, null or false and change nothing.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

// The callback markers callers pass to the container creators; only their identity matters.
struct ObjCallbacks {
    uint8_t unused;
};
extern const ObjCallbacks kObjArrayCallbacks;      // an array that retains and releases its elements
extern const ObjCallbacks kObjDictKeyCallbacks;    // a dictionary that retains and releases its keys
extern const ObjCallbacks kObjDictValueCallbacks;  // a dictionary that retains and releases its values

// The layout behind an array (type id 2); read it through the calls below.
struct ArrayObject {
    ObjHeader header;
    ObjHeader** elements;  // owned storage of `slots` pointers; an element may be null
    uint32_t count;
    uint32_t slots;
    uint32_t capacity;  // 0: unlimited
    uint8_t immutable;
    uint8_t retain;   // each appended element is retained
    uint8_t release;  // each element is released when the array is freed
};

// A new empty, mutable array with one reference, owned by the caller (ObjRelease). It retains each element
// it takes and releases each when it is freed exactly when callbacks is &kObjArrayCallbacks; with any
// other value (null included) it holds plain pointers. A capacity of 0 is unlimited; a full array ignores
// further elements. Null when memory is exhausted.
ObjHeader* ArrayCreateMutable(ObjAllocator allocator, uint32_t capacity, const ObjCallbacks* callbacks);
uint32_t ArrayGetCount(const ObjHeader* array);
// The count without ObjLock, for callers that hold it.
uint32_t ArrayGetCountUnlocked(const ObjHeader* array);
// The element at index, without a reference: valid while the array holds it. Null when the index is
// negative or not below the count.
ObjHeader* ArrayGetValueAt(const ObjHeader* array, int32_t index);
// Appends the value (null allowed), retaining it first when the array retains. True when it was stored;
// false when the array is immutable or full, or when its storage cannot grow (nothing is then retained).
bool ArrayAppend(ObjHeader* array, ObjHeader* value);
// Removes the element at index; later ones move down. The array's reference, if it held one, passes to
// the caller, who releases it. Ignored when immutable or out of range.
void ArrayRemoveAt(ObjHeader* array, int32_t index);
// ArrayRemoveAt, then ObjRelease of the removed element.
void ArrayRemoveAndRelease(ObjHeader* array, int32_t index);
