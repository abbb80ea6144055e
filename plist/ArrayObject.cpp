// Array objects: a growable sequence of object pointers, with the references it holds decided once at
// creation by the callbacks marker.
#include "plist/ArrayObject.h"

#include <cstring>

#include "platform/heap.h"
#include "plist/Lock.h"
#include "plist/ObjKinds.h"

// Implements arrays as a header followed by a separately allocated block of object pointers. The
// address of the first marker, compared at creation, decides whether an array retains and releases
// its elements. Public calls take ObjLock and check the type id before touching the fields, and
// some call each other with it held, so the lock must be re-entrant. The two ArrayKind functions
// neither lock nor check the type.
const ObjCallbacks kObjArrayCallbacks{};
const ObjCallbacks kObjDictKeyCallbacks{};
const ObjCallbacks kObjDictValueCallbacks{};

namespace {


ArrayObject* AsArray(const ObjHeader* obj) {
    // The cast relies on the header being the first member of ArrayObject.
    return obj && obj->typeId == kObjTypeArray ? reinterpret_cast<ArrayObject*>(const_cast<ObjHeader*>(obj))
                                               : nullptr;
}

}  // namespace

ObjHeader* ArrayCreateMutable(ObjAllocator allocator, uint32_t capacity, const ObjCallbacks* callbacks) {
    ScopedLock guard(&ObjLock());
    ObjHeader* obj = ObjCreate(allocator, kObjTypeArray, 0);
    if (!obj) {
        return nullptr;
    }
    auto* array = reinterpret_cast<ArrayObject*>(obj);
    array->capacity = capacity;
    // Only the address counts: another ObjCallbacks with the same contents gives a non-retaining
    // array.
    array->retain = callbacks == &kObjArrayCallbacks ? 1 : 0;
    array->release = array->retain;
    return obj;
}

uint32_t ArrayGetCountUnlocked(const ObjHeader* obj) {
    const ArrayObject* array = AsArray(obj);
    return array ? array->count : 0;
}

uint32_t ArrayGetCount(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    return ArrayGetCountUnlocked(obj);
}

ObjHeader* ArrayGetValueAt(const ObjHeader* obj, int32_t index) {
    ScopedLock guard(&ObjLock());
    const ArrayObject* array = AsArray(obj);
    if (!array || index < 0 || static_cast<uint32_t>(index) >= array->count) {
        return nullptr;
    }
    return array->elements[index];
}

bool ArrayAppend(ObjHeader* obj, ObjHeader* value) {
    ScopedLock guard(&ObjLock());
    ArrayObject* array = AsArray(obj);
    // With a capacity of 2, the third append is refused here; with 0, only kObjMaxSlots limits the
    // count.
    if (!array || array->immutable || array->count >= kObjMaxSlots ||
        (array->capacity != 0 && array->count >= array->capacity)) {
        return false;
    }
    void* room = ObjReserveSlot(array->elements, &array->slots, array->count, array->capacity, sizeof(ObjHeader*));
    if (!room) {
        return false;
    }
    // Storage may have moved while growing, so the pointer is stored before the new slot is
    // written.
    array->elements = static_cast<ObjHeader**>(room);
    if (array->retain) {
        ObjRetain(value);
    }
    array->elements[array->count++] = value;
    return true;
}

void ArrayRemoveAt(ObjHeader* obj, int32_t index) {
    ScopedLock guard(&ObjLock());
    ArrayObject* array = AsArray(obj);
    if (!array || array->immutable || index < 0 || static_cast<uint32_t>(index) >= array->count) {
        return;
    }
    // For example, removing index 1 of 5 elements moves 5 - 1 - 1 = 3 pointers down one slot.
    const uint32_t after = array->count - static_cast<uint32_t>(index) - 1;
    std::memmove(array->elements + index, array->elements + index + 1, size_t{after} * sizeof(ObjHeader*));
    --array->count;
}

void ArrayRemoveAndRelease(ObjHeader* obj, int32_t index) {
    ScopedLock guard(&ObjLock());
    // Fetched first, because the removal overwrites or drops the array's only copy of the pointer.
    ObjHeader* removed = ArrayGetValueAt(obj, index);
    const uint32_t before = ArrayGetCountUnlocked(obj);
    ArrayRemoveAt(obj, index);
    // A lower count proves the removal happened. The pointer cannot tell: null may be a stored
    // element, and an immutable array still returns its element.
    if (ArrayGetCountUnlocked(obj) < before) {
        ObjRelease(removed);
    }
}

void ArrayKindDeallocate(ObjHeader* obj) {
    auto* array = reinterpret_cast<ArrayObject*>(obj);
    ObjHeader** elements = array->elements;
    const uint32_t count = array->count;
    // The fields are emptied before any element is released, so code reached through ObjRelease
    // finds an empty array rather than a half-released one.
    array->elements = nullptr;
    array->count = 0;
    array->slots = 0;
    if (array->release) {
        for (uint32_t i = 0; i < count; ++i) {
            ObjRelease(elements[i]);
        }
    }
    platform::HeapFree(elements);
}

bool ArrayKindEqual(const ObjHeader* a, const ObjHeader* b) {
    const auto* arrayA = reinterpret_cast<const ArrayObject*>(a);
    const auto* arrayB = reinterpret_cast<const ArrayObject*>(b);
    if (arrayA->count != arrayB->count) {
        return false;
    }
    // Compares pointers, not contents: two arrays holding distinct but equal strings differ. The
    // count test keeps memcmp away from element pointers that may be null in empty arrays.
    return arrayA->count == 0 ||
           std::memcmp(arrayA->elements, arrayB->elements, size_t{arrayA->count} * sizeof(ObjHeader*)) == 0;
}
