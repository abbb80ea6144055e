// The value-object run time: creation, reference counting and equality under the one object lock.
// Kind-specific work is dispatched through ObjKinds.h.
#include "plist/ObjRuntime.h"

#include <atomic>

#include "plist/Lock.h"
#include "plist/ObjKinds.h"
#include "plist/ObjPool.h"

namespace {

// Changed only under ObjLock, so a plain load and store suffice; atomic so that ObjLiveCount may read it
// from any thread.
std::atomic<int64_t> gLiveObjects{0};

void CountLive(int64_t change) {
    gLiveObjects.store(gLiveObjects.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
}

// The boolean pair has static storage: it exists from load to unload and is never freed.
ObjHeader gTrueObject{kObjTypeBool, 1, 1, 0, 0, 0};
ObjHeader gFalseObject{kObjTypeBool, 1, 1, 0, 0, 0};

}  // namespace

CriticalSectionLock& ObjLock() {
    static CriticalSectionLock lock;
    return lock;
}

void ObjRuntimeStart() {
    // The boolean pair is made once for the life of the process, so there is nothing to create here:
    // tickets work in every state, and a pair remade after a full stop would leave two "true" objects.
}

void ObjRuntimeStop() {
    ScopedLock guard(&ObjLock());
    ObjPoolReleaseKept();
}

ObjAllocator ObjDefaultAllocator() { return 1; }

const ObjClassRow* ObjClassFind(uint32_t typeId) {
    for (const ObjClassRow& row : kObjClassTable) {
        if (row.typeId == typeId) {
            return &row;
        }
    }
    return nullptr;
}

ObjHeader* ObjCreate(ObjAllocator, uint32_t typeId, size_t extraBytes) {
    ScopedLock guard(&ObjLock());
    const ObjClassRow* row = ObjClassFind(typeId);
    if (!row || extraBytes > SIZE_MAX - row->instanceSize) {
        return nullptr;
    }
    ObjHeader* obj = ObjBlockAlloc(row->instanceSize + extraBytes);
    if (!obj) {
        return nullptr;
    }
    obj->typeId = typeId;
    obj->retainCount = 1;
    obj->constant = 0;
    CountLive(1);
    return obj;
}

void ObjDiscardUnlocked(ObjHeader* obj) {
    if (!obj || obj->constant) {
        return;
    }
    ObjKindDeallocate(obj);
    CountLive(-1);
    ObjBlockFree(obj);
}

void ObjDiscard(ObjHeader* obj) {
    if (!obj || obj->constant) {
        return;
    }
    ScopedLock guard(&ObjLock());
    ObjDiscardUnlocked(obj);
}

uint32_t ObjGetTypeIdUnlocked(const ObjHeader* obj) { return obj ? obj->typeId : 0; }

uint32_t ObjGetTypeId(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    return ObjGetTypeIdUnlocked(obj);
}

ObjHeader* ObjRetainUnlocked(ObjHeader* obj) {
    if (obj && !obj->constant) {
        ++obj->retainCount;
    }
    return obj;
}

ObjHeader* ObjRetain(ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    return ObjRetainUnlocked(obj);
}

void ObjReleaseUnlocked(ObjHeader* obj) {
    if (!obj || obj->constant || obj->retainCount <= 0) {
        return;
    }
    if (--obj->retainCount == 0) {
        ObjDiscardUnlocked(obj);
    }
}

void ObjRelease(ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    ObjReleaseUnlocked(obj);
}

bool ObjEqual(const ObjHeader* a, const ObjHeader* b) {
    ScopedLock guard(&ObjLock());
    if (a == b) {
        return true;
    }
    if (ObjGetTypeIdUnlocked(a) != ObjGetTypeIdUnlocked(b)) {
        return false;
    }
    return ObjKindEqual(a, b);
}

int32_t ObjGetRetainCount(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    return obj ? obj->retainCount : 0;
}

void ObjSetRetainCount(ObjHeader* obj, int32_t count) {
    ScopedLock guard(&ObjLock());
    if (obj && !obj->constant) {
        obj->retainCount = count;
    }
}

bool ObjIsSameObject(const ObjHeader* a, const ObjHeader* b) { return a == b; }

void ObjSetConstant(ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    if (obj && !obj->constant) {
        obj->constant = 1;
        CountLive(-1);
    }
}

uint32_t ArrayTypeId() { return kObjTypeArray; }
uint32_t DataTypeId() { return kObjTypeData; }
uint32_t DictTypeId() { return kObjTypeDict; }
uint32_t BoolTypeId() { return kObjTypeBool; }
uint32_t NumTypeId() { return kObjTypeNumber; }
uint32_t StrTypeId() { return kObjTypeString; }

ObjHeader* BoolTrue() { return &gTrueObject; }
ObjHeader* BoolFalse() { return &gFalseObject; }

bool BoolGetValue(const ObjHeader* obj) { return obj != nullptr && obj == &gTrueObject; }

int64_t ObjLiveCount() { return gLiveObjects.load(std::memory_order_relaxed); }
