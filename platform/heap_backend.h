// The operating system's allocation calls behind platform/heap.h; one implementation per target.
#pragma once

#include <cstddef>

namespace platform::backend {

void* RuntimeAlloc(size_t size);            // zero-filled; size 0 gives a distinct block
void* RuntimeResize(void* block, size_t size);
void RuntimeFree(void* block);
void* GlobalAlloc(size_t size);             // zero-filled global-heap block
void GlobalFree(void* block);

// Address space for the unique blocks: Reserve takes size bytes aligned to size (a power of two), never
// given back; Commit makes pages of it usable and zero-filled; Decommit gives their memory back while the
// addresses stay reserved.
void* ReserveAligned(size_t size);
bool Commit(void* pages, size_t size);
void Decommit(void* pages, size_t size);

}  // namespace platform::backend
