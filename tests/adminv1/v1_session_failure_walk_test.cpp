// Allocation failures walked through a version-1 open and close as a host makes them: every failing run
// answers a code of its own and leaves nothing behind, in the library's heap and in the client's arenas.
#include <gtest/gtest.h>

#include "AdminSessionFixture.h"
#include "FailureWalk.h"

namespace {

using V1SessionFailureTest = AdminSessionTest;

TEST_F(V1SessionFailureTest, AnOpenWithoutMemoryFailsCleanly) {
    addV1();
    const PrinterAddress* address = Address(kIpPrinter);
    // A first open and close makes what the library keeps for the process (constant strings).
    KRV_HANDLE warm = OpenPrinter(kIpPrinter);
    ASSERT_EQ(KRV_AdminClose(warm), 0);
    const uint64_t allocations = WalkAllocationFailures([&] {
        KRV_HANDLE handle = 0;
        const KRV_STATUS result = KRV_AdminOpen(&handle, address, nullptr);
        if (result == 0) {
            platform::HeapFailOff();
            EXPECT_EQ(KRV_AdminClose(handle), 0);
            return true;
        }
        EXPECT_TRUE(result == -108 || result == -23 || result == 10554) << result;
        EXPECT_EQ(handle, 0u);
        EXPECT_EQ(net().counters(), devsim::Counters{});
        return false;
        // A failure inside the loading of the state mask opens all the same: the device then counts as
        // listing no state attributes for the session, and its state comes from attribute 126 alone.
    }, FailedRuns::kMaySucceed);
    EXPECT_GE(allocations, 4u) << "the context, the session, its record and the session table's entry at least";
}

TEST_F(V1SessionFailureTest, ACloseWithoutMemoryStillClosesEverything) {
    addV1();
    const PrinterAddress* address = Address(kIpPrinter);
    KRV_HANDLE warm = OpenPrinter(kIpPrinter);
    ASSERT_EQ(KRV_AdminClose(warm), 0);
    for (uint64_t n = 1; n < 100; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of the close fails");
        const int64_t blocks = platform::HeapLiveBlocks();
        const int64_t objects = ObjLiveCount();
        KRV_HANDLE handle = 0;
        ASSERT_EQ(Open(address, &handle), 0);
        const uint64_t before = platform::HeapAllocationCount();
        KRV_STATUS result = -99;
        {
            platform::HeapFailureScope fail(n);
            result = KRV_AdminClose(handle);
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(KRV_AdminClose(handle), 10553) << "the handle is gone";
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
        EXPECT_EQ(ObjLiveCount(), objects);
        EXPECT_EQ(net().counters(), devsim::Counters{});
        if (platform::HeapAllocationCount() - before < n) {
            break;
        }
    }
}

TEST_F(V1SessionFailureTest, AClientOutOfMemoryFailsTheOpenCleanly) {
    addV1();
    const PrinterAddress* address = Address(kIpPrinter);
    KRV_HANDLE warm = OpenPrinter(kIpPrinter);
    ASSERT_EQ(KRV_AdminClose(warm), 0);
    const int64_t blocks = platform::HeapLiveBlocks();
    bool opened = false;
    for (unsigned n = 1; n < 50 && !opened; ++n) {
        SCOPED_TRACE("client allocation " + std::to_string(n) + " fails");
        net().failAlloc(n);
        KRV_HANDLE handle = 0;
        const KRV_STATUS result = KRV_AdminOpen(&handle, address, nullptr);
        net().failAlloc(0);
        if (result == 0) {
            opened = true;
            EXPECT_EQ(KRV_AdminClose(handle), 0);
        } else {
            EXPECT_EQ(result, -23);
            EXPECT_EQ(handle, 0u);
        }
        EXPECT_EQ(net().counters(), devsim::Counters{});
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
    EXPECT_TRUE(opened) << "an open whose client allocations all succeed opens";
}

}  // namespace
