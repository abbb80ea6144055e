// Allocation and recursive locks of the sibling system library, over the platform heap and mutex.
#include "siblings/krvrsc6/krvrsc6.h"

#include "platform/heap.h"
#include "platform/sync.h"

#include <new>

namespace {

// A lock handle is the address of a mutex built inside a heap block, carried as a 64-bit number,
// with 0 meaning no lock. The lock, unlock and delete calls turn it back into a pointer here and
// check only for zero, so the caller must pass a handle that has not been deleted.
platform::RecursiveMutex* LockOf(uint64_t lock) {
    return reinterpret_cast<platform::RecursiveMutex*>(static_cast<uintptr_t>(lock));
}

}  // namespace

// The kind has no effect here; the block comes back zeroed.
void* RscAlloc(uint32_t kind, uint32_t size) { return platform::HeapAllocZeroed(size); }

void RscFree(void* block) { platform::HeapFree(block); }

int32_t RscCreateLock(uint64_t* lock) {
    if (!lock) {
        return -1;
    }
    *lock = 0;
    void* block = platform::HeapAllocZeroed(sizeof(platform::RecursiveMutex));
    if (!block) {
        return -1;
    }
    *lock = reinterpret_cast<uintptr_t>(new (block) platform::RecursiveMutex);
    return 0;
}

int32_t RscDeleteLock(uint64_t lock) {
    if (lock == 0) {
        return -1;
    }
    platform::RecursiveMutex* mutex = LockOf(lock);
    // Placement new built the mutex, so its destructor runs by hand before the block is freed.
    mutex->~RecursiveMutex();
    platform::HeapFree(mutex);
    return 0;
}

int32_t RscLock(uint64_t lock) {
    if (lock == 0) {
        return -1;
    }
    LockOf(lock)->Lock();
    return 0;
}

int32_t RscUnlock(uint64_t lock) {
    if (lock == 0) {
        return -1;
    }
    LockOf(lock)->Unlock();
    return 0;
}
