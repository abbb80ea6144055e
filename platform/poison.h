// Marks memory that must not be touched until it is handed out again, so that AddressSanitizer reports
// a use after free of a block that a cache keeps or a pool slot that is not in use; nothing elsewhere.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KRV_POISON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRV_POISON_ASAN 1
#endif
#endif
#if defined(KRV_POISON_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

#if defined(KRV_POISON_ASAN)
inline void Poison(void* bytes, size_t size) { ASAN_POISON_MEMORY_REGION(bytes, size); }
inline void Unpoison(void* bytes, size_t size) { ASAN_UNPOISON_MEMORY_REGION(bytes, size); }
#else
inline void Poison(void*, size_t) {}
inline void Unpoison(void*, size_t) {}
#endif

}  // namespace platform
