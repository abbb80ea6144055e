// A test fixture that checks that the live-object count, the live-handle count and the heap's live blocks
// are back where they were when the test started.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/heap.h"
#include "plist/MemHandle.h"
#include "plist/ObjRuntime.h"

class LeakCheckedTest : public ::testing::Test {
protected:
    void SetUp() override {
        objectsAtStart_ = ObjLiveCount();
        handlesAtStart_ = HandleLiveCount();
        blocksAtStart_ = platform::HeapLiveBlocks();
    }
    void TearDown() override {
        platform::HeapFailOff();
        EXPECT_EQ(ObjLiveCount(), objectsAtStart_) << "live objects leaked or over-released";
        EXPECT_EQ(HandleLiveCount(), handlesAtStart_) << "memory handles leaked";
        EXPECT_EQ(platform::HeapLiveBlocks(), blocksAtStart_ + permanentBlocks_) << "heap blocks leaked";
    }

    // A test that makes objects for the life of the process (constant objects) declares their blocks.
    void AllowPermanentBlocks(int64_t n) { permanentBlocks_ += n; }

private:
    int64_t objectsAtStart_ = 0;
    int64_t handlesAtStart_ = 0;
    int64_t blocksAtStart_ = 0;
    int64_t permanentBlocks_ = 0;
};
