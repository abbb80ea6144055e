// The test program's own operator new and delete: they count the blocks of the standard library's
// allocations and can make the N-th of them fail, so that a failure walk reaches the allocations that the
// heap seam of platform/heap.h does not see (containers and strings with the default allocator).
// Include this header in exactly one source file of a test program: it defines the replacement operators.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "FailureWalk.h"
#include "ProcessResources.h"

namespace failing_new {
namespace detail {

inline std::atomic<uint64_t> gCalls{0};
inline std::atomic<uint64_t> gFailAt{0};  // absolute call number that fails; 0: none
inline std::atomic<int64_t> gLive{0};

// Out of line, so that the compiler never sees a block of operator new reach free().
[[gnu::noinline]] inline void* Allocate(size_t size) noexcept {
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

[[gnu::noinline]] inline void Release(void* block) noexcept {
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

// Makes the n-th call of operator new inside op() fail, for every n until a run makes fewer calls than n:
// op() does its work, releases what it made and returns whether it succeeded. Each run must leave the
// blocks of operator new and the open files where they were; a run in which a call failed must report
// failure unless failedRuns allows fallbacks; the run without a failure must succeed. Returns the number
// of calls the operation makes.
template <class Op>
uint64_t WalkNewFailures(Op&& op, FailedRuns failedRuns = FailedRuns::kMustFail) {
    constexpr uint64_t kLimit = 100000;
    for (uint64_t n = 1; n < kLimit; ++n) {
        SCOPED_TRACE("operator new call " + std::to_string(n) + " fails");
        const int64_t blocks = NewLiveBlocks();
        const size_t files = ProcessDescriptorCount();
        const uint64_t before = NewCallCount();
        bool succeeded = false;
        {
            NewFailureScope failNth(n);
            succeeded = op();
        }
        const uint64_t made = NewCallCount() - before;
        EXPECT_EQ(ProcessDescriptorCount(), files) << "files left open when call " << n << " failed";
        EXPECT_EQ(NewLiveBlocks(), blocks) << "blocks left behind when call " << n << " failed";
        if (made < n) {
            EXPECT_TRUE(succeeded) << "the run without a failure did not succeed";
            return n - 1;
        }
        if (failedRuns == FailedRuns::kMustFail) {
            EXPECT_FALSE(succeeded) << "call " << n << " failed but the operation reported success";
        }
    }
    ADD_FAILURE() << "the operation never ran out of calls to fail";
    return kLimit;
}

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
