// What the run time dispatches to the kinds: the class table, deallocation of a payload, equality. The
// Kind functions are the kinds' own, called only from here with ObjLock held.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plist/ObjRuntime.h"

// Nine rows: the eight kinds and the payload-less kind 17.
extern const ObjClassRow kObjClassTable[9];

// Frees what the object's payload owns (never the object's own memory); called under ObjLock.
void ObjKindDeallocate(ObjHeader* obj);
// Equality of two distinct objects with the same type id, by kind; called under ObjLock.
bool ObjKindEqual(const ObjHeader* a, const ObjHeader* b);

// Containers hold at most this many entries, what a signed 32-bit index or count reaches.
constexpr uint32_t kObjMaxSlots = 0x7FFFFFFF;
// Makes room for one more entry in a container's storage of *slots entries of entrySize bytes, count of
// them in use, growing it by doubling up to the capacity (0: unlimited). Returns the storage, moved or
// not; null, with the storage and *slots unchanged, when it cannot grow.
void* ObjReserveSlot(void* storage, uint32_t* slots, uint32_t count, uint32_t capacity, size_t entrySize);

void StrKindDeallocate(ObjHeader* obj);
void DataKindDeallocate(ObjHeader* obj);
void ArrayKindDeallocate(ObjHeader* obj);
bool ArrayKindEqual(const ObjHeader* a, const ObjHeader* b);
void DictKindDeallocate(ObjHeader* obj);
bool DictKindEqual(const ObjHeader* a, const ObjHeader* b);
bool NumKindEqual(const ObjHeader* a, const ObjHeader* b);
void TreeKindDeallocate(ObjHeader* obj);
void XmlKindDeallocate(ObjHeader* obj);
