// Memory handles in a process-wide registry (block address to handle, under its own lock) and the plain
// pointer blocks, which carry their size in a small header in front of the caller's bytes.
#include "plist/MemHandle.h"

#include <atomic>
#include <cstring>
#include <map>
#include <new>

#include "platform/heap.h"
#include "plist/Lock.h"

namespace {

// std::allocator over the run-time heap, so that the registry's own nodes take part in failure injection.
template <class T>
struct HeapAllocator {
    using value_type = T;
    HeapAllocator() = default;
    template <class U>
    HeapAllocator(const HeapAllocator<U>&) {}
    T* allocate(size_t n) {
        void* block = n <= SIZE_MAX / sizeof(T) ? platform::HeapAllocZeroed(n * sizeof(T)) : nullptr;
        if (!block) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { platform::HeapFree(block); }
    template <class U>
    bool operator==(const HeapAllocator<U>&) const { return true; }
};

struct HandleEntry {
    Handle handle;
    uint32_t size;
};

using HandleMap = std::map<const void*, HandleEntry, std::less<const void*>,
                           HeapAllocator<std::pair<const void* const, HandleEntry>>>;

// Built on first use, in the order the registry needs them: the map, then its lock.
HandleMap& Registry() {
    static HandleMap map;
    return map;
}

CriticalSectionLock& RegistryLock() {
    static CriticalSectionLock lock;
    return lock;
}

std::atomic<int64_t> gLiveHandles{0};

Handle NewHandle(uint32_t size) {
    Registry();  // the map is built before its lock
    ScopedLock guard(&RegistryLock());
    auto* master = static_cast<uint8_t**>(platform::HeapAllocZeroed(sizeof(uint8_t*)));
    auto* block = static_cast<uint8_t*>(platform::HeapAllocZeroed(size));
    bool registered = false;
    if (master && block) {
        try {
            registered = Registry().emplace(block, HandleEntry{master, size}).second;
        } catch (const std::bad_alloc&) {
            registered = false;
        }
    }
    if (!registered) {
        platform::HeapFree(block);
        platform::HeapFree(master);
        return nullptr;
    }
    *master = block;
    gLiveHandles.fetch_add(1);
    return master;
}

// The registry entry of the handle's block when it names this handle; null otherwise. Under the lock.
HandleEntry* EntryOf(Handle handle) {
    auto it = Registry().find(*handle);
    return it != Registry().end() && it->second.handle == handle ? &it->second : nullptr;
}

// Removes the registry entry that names the handle: the one under its block, or, when the caller has
// cleared or changed the master pointer, whichever entry still names it. No entry may outlive its handle,
// since recovery reads the handle's master pointer.
void EraseEntryOf(Handle handle) {
    HandleMap& map = Registry();
    if (*handle) {
        auto it = map.find(*handle);
        if (it != map.end() && it->second.handle == handle) {
            map.erase(it);
            return;
        }
    }
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second.handle == handle) {
            map.erase(it);
            return;
        }
    }
}

// Pointer blocks: a header holding the size, then the caller's bytes (the header keeps their alignment).
constexpr size_t kBlockHeader = 16;

uint8_t* NewBlock(uint32_t size) {
    auto* raw = static_cast<uint8_t*>(platform::HeapAllocZeroed(kBlockHeader + size));
    if (!raw) {
        return nullptr;
    }
    std::memcpy(raw, &size, sizeof size);
    return raw + kBlockHeader;
}

void FreeBlock(void* block) {
    if (block) {
        platform::HeapFree(static_cast<uint8_t*>(block) - kBlockHeader);
    }
}

int32_t BlockSize(const void* block, uint32_t* size) {
    if (!size) {
        return kMemBadParameter;
    }
    *size = 0;
    if (block) {
        std::memcpy(size, static_cast<const uint8_t*>(block) - kBlockHeader, sizeof *size);
    }
    return kMemNoError;
}

}  // namespace

Handle HandleNew(uint32_t size) { return NewHandle(size); }

Handle HandleNewClear(uint32_t size) {
    Handle handle = NewHandle(size);
    if (handle && size > 0) {
        std::memset(*handle, 0, size);
    }
    return handle;
}

int32_t HandleSetSize(Handle handle, uint32_t size) {
    if (!handle) {
        return kMemBadParameter;
    }
    ScopedLock guard(&RegistryLock());
    if (size == 0) {
        return kMemNoError;
    }
    if (!*handle) {
        return kMemNilHandle;
    }
    uint8_t* old = *handle;
    auto* grown = static_cast<uint8_t*>(platform::HeapResize(old, size));
    if (!grown) {
        return kMemFull;
    }
    // Re-key the entry in place (no allocation, so it cannot fail once the block has moved).
    HandleMap& map = Registry();
    auto it = map.find(old);
    if (it != map.end() && it->second.handle == handle) {
        auto node = map.extract(it);
        map.erase(grown);
        node.key() = grown;
        node.mapped().size = size;
        map.insert(std::move(node));
    } else {
        try {
            map.insert_or_assign(grown, HandleEntry{handle, size});
        } catch (const std::bad_alloc&) {
            // Only a handle the registry never knew gets here; it stays usable but not recoverable.
        }
    }
    *handle = grown;
    return kMemNoError;
}

void HandleDispose(Handle handle) {
    if (!handle) {
        return;
    }
    ScopedLock guard(&RegistryLock());
    EraseEntryOf(handle);
    if (*handle) {
        platform::HeapFree(*handle);
        *handle = nullptr;
    }
    platform::HeapFree(handle);
    gLiveHandles.fetch_sub(1);
}

Handle HandleRecover(const void* block) {
    if (!block) {
        return nullptr;
    }
    ScopedLock guard(&RegistryLock());
    auto it = Registry().find(block);
    if (it == Registry().end()) {
        return nullptr;
    }
    Handle handle = it->second.handle;
    return *handle == block ? handle : nullptr;
}

int32_t HandleGetSize(Handle handle) {
    if (!handle) {
        return kMemBadParameter;
    }
    ScopedLock guard(&RegistryLock());
    if (!*handle) {
        return 0;
    }
    const HandleEntry* entry = EntryOf(handle);
    return entry ? static_cast<int32_t>(entry->size) : 0;
}

int32_t HandleGetSizeChecked(Handle handle, uint32_t* size) {
    if (!handle || !size) {
        return kMemBadParameter;
    }
    ScopedLock guard(&RegistryLock());
    if (!*handle) {
        return kMemNilHandle;
    }
    const HandleEntry* entry = EntryOf(handle);
    *size = entry ? entry->size : 0;
    return kMemNoError;
}

int32_t HandleLock(Handle handle) { return handle ? kMemNoError : kMemBadParameter; }
int32_t HandleUnlock(Handle handle) { return handle ? kMemNoError : kMemBadParameter; }
uint8_t HandleGetState(Handle) { return 0; }
int32_t HandleSetState(Handle, uint8_t) { return kMemNoError; }

int64_t HandleLiveCount() { return gLiveHandles.load(); }

uint8_t* MemNewPtr(uint32_t size) { return NewBlock(size); }
uint8_t* MemNewPtrClear(uint32_t size) { return NewBlock(size); }
void MemDisposePtr(void* block) { FreeBlock(block); }
int32_t MemGetPtrSize(const void* block, uint32_t* size) { return BlockSize(block, size); }

uint8_t* MemResizePtrRaw(uint8_t** variable, uint32_t size) {
    if (!variable) {
        return nullptr;
    }
    FreeBlock(*variable);
    *variable = size == 0 ? nullptr : NewBlock(size);
    return *variable;
}

uint8_t* MemAlloc(uint32_t size) { return NewBlock(size); }
uint8_t* MemAllocClear(uint32_t size) { return NewBlock(size); }
void MemFree(void* block) { FreeBlock(block); }

int32_t MemReplacePtr(uint8_t** variable, uint32_t size) {
    if (!variable) {
        return kMemBadParameter;
    }
    FreeBlock(*variable);
    *variable = NewBlock(size);
    return *variable ? kMemNoError : kMemFull;
}

int32_t MemGetBlockSize(const void* block, uint32_t* size) { return BlockSize(block, size); }

uint8_t* MemAllocClearNonZero(uint32_t size) { return size == 0 ? nullptr : NewBlock(size); }

int32_t MemReplaceBlock(uint8_t** variable, uint32_t size) {
    if (!variable) {
        return kMemBadParameter;
    }
    FreeBlock(*variable);
    *variable = size == 0 ? nullptr : NewBlock(size);
    return *variable ? kMemNoError : kMemFull;
}

void MemBlockMove(const void* source, void* destination, int32_t count) {
    if (!source || !destination || count < 1) {
        return;
    }
    std::memmove(destination, source, static_cast<size_t>(count));
}

void MemBlockZero(void* block, uint32_t count) {
    if (block && count > 0) {
        std::memset(block, 0, count);
    }
}
