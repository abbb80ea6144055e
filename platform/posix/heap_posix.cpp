// Heap back end for Linux: the C heap stands in for the Windows global heap.
#include "platform/heap_backend.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace platform::backend {

void* RuntimeAlloc(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }
void* RuntimeResize(void* block, size_t size) { return std::realloc(block, size == 0 ? 1 : size); }
void RuntimeFree(void* block) { std::free(block); }
void* GlobalAlloc(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }
void GlobalFree(void* block) { std::free(block); }

void* ReserveAligned(size_t size) {
    // Twice the size, then the unaligned head and tail are unmapped; untouched pages cost no memory.
    void* space = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (space == MAP_FAILED) {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(space);
    const uintptr_t aligned = (start + size - 1) & ~(uintptr_t{size} - 1);
    if (aligned > start) {
        munmap(space, aligned - start);
    }
    const uintptr_t end = start + 2 * size;
    if (end > aligned + size) {
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    }
    return reinterpret_cast<void*>(aligned);
}

bool Commit(void*, size_t) { return true; }

// The pages stay mapped (their addresses are never handed out again) and read back as zeros.
void Decommit(void* pages, size_t size) { madvise(pages, size, MADV_DONTNEED); }

}  // namespace platform::backend
