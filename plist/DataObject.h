// Data objects: byte blocks (carried in tickets as hex text). Every call takes ObjLock; a null object or
// another kind counts as not a data object.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

// The layout behind a data object (type id 6); read it through the calls below.
struct DataObject {
    ObjHeader header;
    uint8_t* bytes;  // owned; null when the length is 0
    uint32_t length;
    uint32_t capacity;
    uint8_t immutable;  // 1 from DataCreate and DataCreateCopy, 0 from DataCreateMutable
};

// Creators: each returns a new data object with one reference, which the caller owns and releases with
// ObjRelease, or null when the input is refused or memory is exhausted.
// A copy of length bytes; bytes may be null only when length is 0, which gives an empty object whose byte
// pointer is null.
ObjHeader* DataCreate(ObjAllocator allocator, const uint8_t* bytes, uint32_t length);
// A copy of another data object's bytes; null when the argument is not a data object.
ObjHeader* DataCreateCopy(ObjAllocator allocator, const ObjHeader* data);
// A mutable object of size bytes (zero-filled) for the caller to fill through DataGetMutableBytePtr.
ObjHeader* DataCreateMutable(ObjAllocator allocator, uint32_t size);
// A mutable object of length bytes that takes over bytes, a run-time heap block (platform::HeapAllocZeroed
// or HeapResize) of capacity bytes, capacity >= length > 0. On success the object owns the block; null,
// with the block still the caller's, when the object cannot be made.
ObjHeader* DataCreateAdopting(ObjAllocator allocator, uint8_t* bytes, uint32_t length, uint32_t capacity);

// The byte count; 0 when not a data object.
uint32_t DataGetLength(const ObjHeader* data);
// The object's own bytes, not a copy: valid while the caller holds a reference to the object. Null when not
// a data object or when it is empty.
const uint8_t* DataGetBytePtr(const ObjHeader* data);
uint8_t* DataGetMutableBytePtr(ObjHeader* data);
