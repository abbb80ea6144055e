// Heap services: zero-filled run-time blocks and global-heap blocks, with a failure seam for tests.
// Every allocation of the library goes through here so that a test can make the N-th one fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace platform {

// A zero-filled block of the run-time heap; null when memory is exhausted or a failure is injected.
// Size 0 gives a valid, distinct block. The caller frees it with HeapFree.
void* HeapAllocZeroed(size_t size);
// Grows or shrinks a run-time block; the added bytes are not initialised. Null on failure, the old block kept.
void* HeapResize(void* block, size_t size);
void HeapFree(void* block);

// A zero-filled global-heap block (GlobalAlloc(GPTR) on Windows); the same failure seam.
void* GlobalBlockAlloc(size_t size);
void GlobalBlockFree(void* block);

// A zero-filled block of kUniqueBlockSize bytes at an address that no later UniqueBlockAlloc returns
// again in this process, even after the block is freed: handles that are block addresses stay unique,
// so a stale one can never match a newer object. Freed blocks give their memory back a page at a time;
// only address space stays taken. The same failure seam and live count as the heaps.
constexpr size_t kUniqueBlockSize = 64;
void* UniqueBlockAlloc();
void UniqueBlockFree(void* block);

// Failure seam: after HeapFailAfter(n), the n-th allocation from now fails (1: the next one), and so does
// every later one while HeapFailStick is set; 0 switches it off.
void HeapFailAfter(uint64_t n, bool stick = false);
void HeapFailOff();
// True while an injected failure is armed or has happened and not been switched off.
bool HeapFailArmed();
// Counts an allocation the system makes for the library outside these heaps (a new thread's stack and
// record) against the failure seam; true when it is to fail, as a heap allocation then would.
bool HeapSystemAllocationFails();
// Allocations made since the start of the process (successful or not), for walking the N-th failure.
uint64_t HeapAllocationCount();
// Blocks of both heaps currently in use by their callers, for leak checks: what a cache of the library
// keeps for reuse is not counted (HeapHeldBlocks counts it too).
int64_t HeapLiveBlocks();
// Every block of both heaps that is allocated, kept ones included.
int64_t HeapHeldBlocks();

// The library keeps blocks that fall free for reuse (object chunks, the DOM's arena blocks), so a process
// that handles one ticket or document after another takes no fresh pages each time: at most this many
// bytes in all, given back when the bound is passed and at the last KRV_Terminate. Three quarters are for
// object chunks, which hold the nodes of a whole ticket (about 2.5 KB an item, so a 5 000-item ticket
// and its copy reuse what the last ones freed), the rest for the DOM's arena blocks (a few times the size
// of the largest document parsed).
constexpr size_t kKeptBytes = size_t{16} << 20;
constexpr size_t kKeptChunkBytes = kKeptBytes / 4 * 3;
constexpr size_t kKeptArenaBytes = kKeptBytes - kKeptChunkBytes;
// A cache notes each block it starts keeping (+1) and each it hands out again or frees (-1).
void HeapNoteKept(int64_t delta);

// A standard-library allocator over HeapAllocZeroed, so that containers go through the failure seam and
// the live count; a failed allocation throws std::bad_alloc as the containers expect.
template <typename T>
struct SeamAllocator {
    using value_type = T;
    SeamAllocator() noexcept = default;
    template <typename U>
    SeamAllocator(const SeamAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        void* block = HeapAllocZeroed(n * sizeof(T));
        if (!block) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { HeapFree(block); }
    template <typename U>
    bool operator==(const SeamAllocator<U>&) const noexcept { return true; }
};

// RAII form of the seam for tests: arms on construction, switches off on destruction.
class HeapFailureScope {
public:
    explicit HeapFailureScope(uint64_t n, bool stick = false) { HeapFailAfter(n, stick); }
    ~HeapFailureScope() { HeapFailOff(); }
    HeapFailureScope(const HeapFailureScope&) = delete;
    HeapFailureScope& operator=(const HeapFailureScope&) = delete;
};

}  // namespace platform
