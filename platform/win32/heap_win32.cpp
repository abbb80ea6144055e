// Heap back end for Windows: the C run-time heap and the global heap (GlobalAlloc with GPTR).
#include "platform/heap_backend.h"

#include <windows.h>

#include <cstdlib>

namespace platform::backend {

void* RuntimeAlloc(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }
void* RuntimeResize(void* block, size_t size) { return std::realloc(block, size == 0 ? 1 : size); }
void RuntimeFree(void* block) { std::free(block); }
void* GlobalAlloc(size_t size) { return ::GlobalAlloc(GPTR, size == 0 ? 1 : size); }
void GlobalFree(void* block) { ::GlobalFree(block); }

}  // namespace platform::backend
