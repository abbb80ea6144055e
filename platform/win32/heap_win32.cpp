// Heap back end for Windows: the C run-time heap and the global heap (GlobalAlloc with GPTR).
#include "platform/heap_backend.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace platform::backend {

void* RuntimeAlloc(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }
void* RuntimeResize(void* block, size_t size) { return std::realloc(block, size == 0 ? 1 : size); }
void RuntimeFree(void* block) { std::free(block); }
void* GlobalAlloc(size_t size) { return ::GlobalAlloc(GPTR, size == 0 ? 1 : size); }
void GlobalFree(void* block) { ::GlobalFree(block); }

void* ReserveAligned(size_t size) {
    // A reservation cannot be cut; twice the size is reserved and kept, the aligned half used.
    void* space = VirtualAlloc(nullptr, 2 * size, MEM_RESERVE, PAGE_NOACCESS);
    if (!space) {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(space);
    return reinterpret_cast<void*>((start + size - 1) & ~(uintptr_t{size} - 1));
}

bool Commit(void* pages, size_t size) { return VirtualAlloc(pages, size, MEM_COMMIT, PAGE_READWRITE) != nullptr; }

void Decommit(void* pages, size_t size) { VirtualFree(pages, size, MEM_DECOMMIT); }

}  // namespace platform::backend
