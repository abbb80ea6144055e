// The failure seam and block counters shared by both heap back ends.
#include "platform/heap.h"
#include "platform/heap_backend.h"

#include <atomic>
#include <mutex>

namespace platform {
namespace {

std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gFailAt{0};  // absolute allocation number that fails; 0: none
std::atomic<bool> gStick{false};
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gKept{0};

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

namespace {

// The unique blocks are cut in address order from regions of reserved space that are never released.
// Page 0 of a region holds the live-block count of each of its pages; a page whose blocks have all been
// handed out and freed gives its memory back.
constexpr size_t kPageSize = 4096;
constexpr size_t kRegionSize = size_t{16} << 20;
constexpr size_t kPagesPerRegion = kRegionSize / kPageSize;
constexpr size_t kBlocksPerPage = kPageSize / kUniqueBlockSize;
static_assert(kPagesPerRegion <= kPageSize, "one count byte per page must fit the region's first page");
static_assert(kBlocksPerPage < 256, "a page's count must fit its byte");

struct UniqueArena {
    std::mutex mutex;
    uint8_t* region = nullptr;      // where blocks are being cut; null before the first
    size_t page = kPagesPerRegion;  // the page being cut
    size_t block = 0;               // the next block of that page
};

UniqueArena& Arena() {
    static UniqueArena arena;
    return arena;
}

}  // namespace

void* UniqueBlockAlloc() {
    UniqueArena& arena = Arena();
    std::lock_guard<std::mutex> guard(arena.mutex);
    if (NextAllocationFails()) {
        return nullptr;
    }
    if (arena.page == kPagesPerRegion) {
        auto* region = static_cast<uint8_t*>(backend::ReserveAligned(kRegionSize));
        if (!region || !backend::Commit(region, kPageSize)) {
            return nullptr;
        }
        arena.region = region;
        arena.page = 1;
        arena.block = 0;
    }
    uint8_t* page = arena.region + arena.page * kPageSize;
    if (arena.block == 0 && !backend::Commit(page, kPageSize)) {
        return nullptr;
    }
    uint8_t* block = page + arena.block * kUniqueBlockSize;
    ++arena.region[arena.page];
    if (++arena.block == kBlocksPerPage) {
        arena.block = 0;
        ++arena.page;
    }
    gLive.fetch_add(1);
    return block;
}

void UniqueBlockFree(void* block) {
    if (!block) {
        return;
    }
    UniqueArena& arena = Arena();
    std::lock_guard<std::mutex> guard(arena.mutex);
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    auto* region = reinterpret_cast<uint8_t*>(address & ~(uintptr_t{kRegionSize} - 1));
    const size_t page = (address - reinterpret_cast<uintptr_t>(region)) / kPageSize;
    gLive.fetch_sub(1);
    // The page being cut keeps its memory: more of its blocks are still to be handed out.
    if (--region[page] == 0 && !(region == arena.region && page == arena.page)) {
        backend::Decommit(region + page * kPageSize, kPageSize);
    }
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

bool HeapSystemAllocationFails() { return NextAllocationFails(); }

uint64_t HeapAllocationCount() { return gAllocations.load(); }

int64_t HeapLiveBlocks() { return gLive.load() - gKept.load(); }

int64_t HeapHeldBlocks() { return gLive.load(); }

void HeapNoteKept(int64_t delta) { gKept.fetch_add(delta); }

}  // namespace platform
