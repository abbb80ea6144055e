// The value-object run time: the header every object starts with, type ids, creation, retain and release,
// generic equality, the process-wide object lock and the two boolean objects. The kinds are in ObjKinds.h.
#pragma once

#include <cstddef>
#include <cstdint>

class CriticalSectionLock;

// The start of every object.
struct ObjHeader {
    uint32_t typeId;
    int32_t retainCount;  // 1 at creation
    uint8_t constant;     // 1: never retained, released or freed
    // Where the object's memory lies (ObjPool.h): 0 a block of its own, else its chunk's size class + 1
    // and its slot there. Set by the pool alone; in bytes the header has anyway.
    uint8_t poolClass;
    uint16_t poolSlot;
    uint32_t kind;  // the number type of a number, the version of an XML node
};
static_assert(sizeof(ObjHeader) == 16, "the header stays four words");

enum ObjTypeId : uint32_t {
    kObjTypeArray = 2,
    kObjTypeData = 6,
    kObjTypeDict = 7,
    kObjTypeTree = 10,
    kObjTypeBool = 11,
    kObjTypeNumber = 12,
    kObjTypeXml = 14,
    kObjTypeString = 16,
    kObjTypeBare = 17,  // a kind without payload; no creator uses it
};

// A row of the class table: a type id and the instance size of that kind.
struct ObjClassRow {
    uint32_t typeId;
    uint32_t instanceSize;
};

// Every creator takes an allocator value first; the system passes ObjDefaultAllocator() or 0.
using ObjAllocator = uintptr_t;

// The one lock of the object run time; every object operation takes it, getters included.
CriticalSectionLock& ObjLock();

void ObjRuntimeStart();
// At the last stop of the library: gives back the object chunks kept for reuse.
void ObjRuntimeStop();
ObjAllocator ObjDefaultAllocator();

// The class-table row of a type id, or null when the id is not a kind.
const ObjClassRow* ObjClassFind(uint32_t typeId);

// Allocates a zero-filled object of the kind (instance size plus extraBytes) with count 1.
// Null when the id is not in the class table or memory is exhausted. The caller fills the payload
// while holding ObjLock and, when that fails, hands the half-made object to ObjDiscard.
ObjHeader* ObjCreate(ObjAllocator allocator, uint32_t typeId, size_t extraBytes);
// Deallocates an object regardless of its count (the failure path of a creator).
void ObjDiscard(ObjHeader* obj);

uint32_t ObjGetTypeId(const ObjHeader* obj);
uint32_t ObjGetTypeIdUnlocked(const ObjHeader* obj);
// Adds one reference and returns the object; null and constant objects are left unchanged.
ObjHeader* ObjRetain(ObjHeader* obj);
// Drops one reference; at zero the object is deallocated by kind. Null, constant objects and
// counts at or below zero are left unchanged.
void ObjRelease(ObjHeader* obj);
// The same three for a caller that holds ObjLock already (the freeing of a whole tree, which releases
// every node and string of it).
ObjHeader* ObjRetainUnlocked(ObjHeader* obj);
void ObjReleaseUnlocked(ObjHeader* obj);
void ObjDiscardUnlocked(ObjHeader* obj);
bool ObjEqual(const ObjHeader* a, const ObjHeader* b);
int32_t ObjGetRetainCount(const ObjHeader* obj);
void ObjSetRetainCount(ObjHeader* obj, int32_t count);
bool ObjIsSameObject(const ObjHeader* a, const ObjHeader* b);
// Marks an object constant: from then on it is never freed, and it no longer counts as live.
void ObjSetConstant(ObjHeader* obj);

uint32_t ArrayTypeId();
uint32_t DataTypeId();
uint32_t DictTypeId();
uint32_t BoolTypeId();
uint32_t NumTypeId();
uint32_t StrTypeId();

// The two boolean objects: constant, one pair for the life of the process, there before any start.
ObjHeader* BoolTrue();
ObjHeader* BoolFalse();
// True exactly when the object is the true object; false for null.
bool BoolGetValue(const ObjHeader* obj);

// The one constant string of the text, shared by every caller and never freed; retain and release do
// nothing to it. Made on first use; null for a null text or when memory is exhausted.
ObjHeader* ObjConstString(const char* text);

// Objects allocated and not yet freed, leaving out constant objects, which live as long as the process.
int64_t ObjLiveCount();
