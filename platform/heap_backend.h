// The operating system's allocation calls behind platform/heap.h; one implementation per target.
#pragma once

#include <cstddef>

namespace platform::backend {

void* RuntimeAlloc(size_t size);            // zero-filled; size 0 gives a distinct block
void* RuntimeResize(void* block, size_t size);
void RuntimeFree(void* block);
void* GlobalAlloc(size_t size);             // zero-filled global-heap block
void GlobalFree(void* block);

}  // namespace platform::backend
