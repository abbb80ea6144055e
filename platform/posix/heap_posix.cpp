// Heap back end for Linux: the C heap stands in for the Windows global heap.
#include "platform/heap_backend.h"

#include <cstdlib>

namespace platform::backend {

void* RuntimeAlloc(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }
void* RuntimeResize(void* block, size_t size) { return std::realloc(block, size == 0 ? 1 : size); }
void RuntimeFree(void* block) { std::free(block); }
void* GlobalAlloc(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }
void GlobalFree(void* block) { std::free(block); }

}  // namespace platform::backend
