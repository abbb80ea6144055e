// The test program's own operator new and delete: they count the blocks of the standard library's
// allocations and can make the N-th of them fail, so that a failure walk reaches the allocations that the
// heap seam of platform/heap.h does not see (containers and strings with the default allocator).
// Include this header in exactly one source file of a test program: it defines the replacement operators.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace failing_new {
namespace detail {

inline std::atomic<uint64_t> gCalls{0};
inline std::atomic<uint64_t> gFailAt{0};  // absolute call number that fails; 0: none
inline std::atomic<int64_t> gLive{0};

inline void* Allocate(size_t size) noexcept {
    const uint64_t n = gCalls.fetch_add(1) + 1;
    const uint64_t at = gFailAt.load();
    if (at != 0 && n == at) {
        return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block) {
        gLive.fetch_add(1);
    }
    return block;
}

inline void Release(void* block) noexcept {
    if (block) {
        gLive.fetch_sub(1);
        std::free(block);
    }
}

}  // namespace detail

// Calls of operator new since the start of the process, failed ones included.
inline uint64_t NewCallCount() { return detail::gCalls.load(); }
// Blocks from operator new not yet deleted.
inline int64_t NewLiveBlocks() { return detail::gLive.load(); }

// While it lives, the n-th call of operator new from its construction on fails (1: the next one).
class NewFailureScope {
public:
    explicit NewFailureScope(uint64_t n) { detail::gFailAt.store(detail::gCalls.load() + n); }
    ~NewFailureScope() { detail::gFailAt.store(0); }
    NewFailureScope(const NewFailureScope&) = delete;
    NewFailureScope& operator=(const NewFailureScope&) = delete;
};

}  // namespace failing_new

void* operator new(size_t size) {
    if (void* block = failing_new::detail::Allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return failing_new::detail::Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return failing_new::detail::Allocate(size); }
void operator delete(void* block) noexcept { failing_new::detail::Release(block); }
void operator delete[](void* block) noexcept { failing_new::detail::Release(block); }
void operator delete(void* block, size_t) noexcept { failing_new::detail::Release(block); }
void operator delete[](void* block, size_t) noexcept { failing_new::detail::Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { failing_new::detail::Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { failing_new::detail::Release(block); }
