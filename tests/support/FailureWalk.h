// Walks an injected allocation failure through an operation: run n makes the operation's n-th allocation
// fail, until a run makes fewer allocations than n (nothing failed). Every run must leave the live-object,
// live-handle and heap-block counts where they were.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/heap.h"
#include "plist/Lock.h"
#include "plist/MemHandle.h"
#include "plist/ObjPool.h"
#include "plist/ObjRuntime.h"

// Makes the next objects take new chunks from the heap: kept chunks go back to it and chunks with room are
// set aside, so that a walk's allocation failures reach the objects an operation makes.
inline void TakeChunksFromTheHeap() {
    ScopedLock guard(&ObjLock());
    ObjPoolReleaseKept();
    ObjPoolSetAside();
}

// What a run in which an allocation failed may report.
enum class FailedRuns {
    kMustFail,     // the operation has no fallback: the failure must show
    kMaySucceed,   // the operation's fallbacks may absorb it; op checks each result itself
};

// op() performs the operation, releases whatever it made, and returns whether the operation succeeded. A
// run in which an allocation failed must report failure (unless failedRuns says it may succeed); the final
// run, with no failure, must succeed. Returns the number of allocations the operation makes.
template <class Op>
uint64_t WalkAllocationFailures(Op&& op, FailedRuns failedRuns = FailedRuns::kMustFail) {
    constexpr uint64_t kLimit = 100000;
    for (uint64_t n = 1; n < kLimit; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        const int64_t objects = ObjLiveCount();
        const int64_t handles = HandleLiveCount();
        const int64_t blocks = platform::HeapLiveBlocks();
        const uint64_t before = platform::HeapAllocationCount();
        bool succeeded = false;
        {
            platform::HeapFailureScope failNth(n);
            succeeded = op();
        }
        const uint64_t made = platform::HeapAllocationCount() - before;
        EXPECT_EQ(ObjLiveCount(), objects) << "objects left behind when allocation " << n << " failed";
        EXPECT_EQ(HandleLiveCount(), handles) << "handles left behind when allocation " << n << " failed";
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << "blocks left behind when allocation " << n << " failed";
        if (made < n) {
            EXPECT_TRUE(succeeded) << "the run without a failure did not succeed";
            return n - 1;
        }
        if (failedRuns == FailedRuns::kMustFail) {
            EXPECT_FALSE(succeeded) << "allocation " << n << " failed but the operation reported success";
        }
    }
    ADD_FAILURE() << "the operation never ran out of allocations to fail";
    return kLimit;
}
