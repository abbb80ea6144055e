// Allocation failures walked through one GetInfo of every device-status and support key of a version-1
// device: in the library's heap (each failing run answers -108 or 15851, or 0 where a failed read counts
// as a key left out or a device that could not be read) and in the client's arenas; nothing is left.
#include <gtest/gtest.h>

#include "AdminSessionFixture.h"
#include "FailureWalk.h"
#include "V1StatusKeys.h"

namespace {

class V1StatusFailureTest : public AdminSessionTest {
protected:
    // The failure answers' tri-state text lives for the process.
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        WarmTriStateTexts();
    }
    // An open session and a request of every key; one GetInfo first, so that what lives for the process
    // (constant strings) is made before the walk counts.
    KRV_HANDLE Prepare() {
        addV1();
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        request_ = NewTicket();
        for (const AskedKey& asked : kV1StatusKeys) {
            SetUnknown(request_, asked.key, asked.code);
        }
        EXPECT_EQ(KRV_AdminGetInfo(handle, request_, NewTicket()), 0);
        return handle;
    }

    KRV_TICKET request_ = nullptr;
};

TEST_F(V1StatusFailureTest, EveryStatusKeyWithoutMemory) {
    const KRV_HANDLE handle = Prepare();
    ASSERT_NE(handle, 0u);
    const uint64_t allocations = WalkAllocationFailures(
        [&] {
            const KRV_STATUS result = GetInfoOnce(handle, request_);
            // 10554: the answer ticket itself could not be made; -32759: the wrapper's own out-of-memory
            // in the model read, whose handler hands it on.
            EXPECT_TRUE(result == 0 || result == -108 || result == 15851 || result == 10554 || result == -32759)
                << result;
            EXPECT_EQ(net().counters(), OneBinding()) << "the client holds no answer";
            return result == 0;
        },
        FailedRuns::kMaySucceed);
    EXPECT_GE(allocations, 17u) << "an answer item for every key at least";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1StatusFailureTest, EveryStatusKeyWithoutClientMemory) {
    const KRV_HANDLE handle = Prepare();
    ASSERT_NE(handle, 0u);
    const int64_t blocks = platform::HeapLiveBlocks();
    // Ten reads answer every key, one arena each: run n fails the n-th, run 11 fails none.
    constexpr unsigned kReads = 10;
    for (unsigned n = 1; n <= kReads + 1; ++n) {
        SCOPED_TRACE("client allocation " + std::to_string(n) + " fails");
        net().failAlloc(n);
        const KRV_STATUS result = GetInfoOnce(handle, request_);
        net().failAlloc(0);
        // The client's 0x8009 reaches the host as -32759 from every handler but the printer state's
        // (reads 2 and 3), which answers the failure forms and lets the dispatch go on.
        const bool answered = n == 2 || n == 3 || n == kReads + 1;
        EXPECT_EQ(result, answered ? 0 : -32759);
        EXPECT_EQ(net().counters(), OneBinding()) << "the client holds no answer";
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
