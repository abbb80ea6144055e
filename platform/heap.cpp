// The failure seam and block counters shared by both heap back ends.
#include "platform/heap.h"
#include "platform/heap_backend.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gFailAt{0};  // absolute allocation number that fails; 0: none
std::atomic<bool> gStick{false};
std::atomic<int64_t> gLive{0};

// True when this allocation is to fail.
bool NextAllocationFails() {
    const uint64_t n = gAllocations.fetch_add(1) + 1;
    const uint64_t at = gFailAt.load();
    if (at == 0) {
        return false;
    }
    return gStick.load() ? n >= at : n == at;
}

}  // namespace

void* HeapAllocZeroed(size_t size) {
    if (NextAllocationFails()) {
        return nullptr;
    }
    void* block = backend::RuntimeAlloc(size);
    if (block) {
        gLive.fetch_add(1);
    }
    return block;
}

void* HeapResize(void* block, size_t size) {
    if (!block) {
        return HeapAllocZeroed(size);
    }
    if (NextAllocationFails()) {
        return nullptr;
    }
    return backend::RuntimeResize(block, size);
}

void HeapFree(void* block) {
    if (!block) {
        return;
    }
    gLive.fetch_sub(1);
    backend::RuntimeFree(block);
}

void* GlobalBlockAlloc(size_t size) {
    if (NextAllocationFails()) {
        return nullptr;
    }
    void* block = backend::GlobalAlloc(size);
    if (block) {
        gLive.fetch_add(1);
    }
    return block;
}

void GlobalBlockFree(void* block) {
    if (!block) {
        return;
    }
    gLive.fetch_sub(1);
    backend::GlobalFree(block);
}

void HeapFailAfter(uint64_t n, bool stick) {
    gStick.store(stick);
    gFailAt.store(n == 0 ? 0 : gAllocations.load() + n);
}

void HeapFailOff() {
    gFailAt.store(0);
    gStick.store(false);
}

bool HeapFailArmed() { return gFailAt.load() != 0; }

uint64_t HeapAllocationCount() { return gAllocations.load(); }

int64_t HeapLiveBlocks() { return gLive.load(); }

}  // namespace platform
