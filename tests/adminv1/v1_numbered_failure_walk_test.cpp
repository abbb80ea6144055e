// Allocation failures walked through one GetInfo naming every numbered-item family on a device that
// describes itself through numbered items: in the library's heap (each failing run answers -108 or
// 15851, or 0 where a row rule or a folded read absorbs the failure) and in the client's arenas; nothing
// is left.
#include <gtest/gtest.h>

#include <set>

#include "AdminSessionFixture.h"
#include "FailureWalk.h"
#include "V1NumberedDevice.h"

namespace {

using devsim::Op;

class V1NumberedFailureTest : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        numbered::WarmNames();
    }
    // An open session and a request of every family key naming every family; one GetInfo first, so that
    // what lives for the process is made before the walk counts.
    KRV_HANDLE Prepare() {
        net().add(numbered::Device());
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        request_ = NewTicket();
        for (const AskedKey& asked : numbered::kFamilyKeys) {
            SetUnknown(request_, asked.key, asked.code);
        }
        for (const numbered::AskedColumn& asked : numbered::kFamilyColumns) {
            SetClassUnknown(request_, asked.classKey, asked.column, asked.code);
        }
        SetTextList(request_, "Quellan.ProtSupportMCA", numbered::kFamilies);
        EXPECT_EQ(KRV_AdminGetInfo(handle, request_, NewTicket()), 0);
        return handle;
    }
    KRV_TICKET request_ = nullptr;
};

TEST_F(V1NumberedFailureTest, EveryFamilyWithoutMemory) {
    const KRV_HANDLE handle = Prepare();
    ASSERT_NE(handle, 0u);
    std::set<KRV_STATUS> seen;
    const uint64_t allocations = WalkAllocationFailures(
        [&] {
            const KRV_STATUS result = GetInfoOnce(handle, request_);
            // 10554: the answer ticket itself could not be made; -32759: the wrapper's own out-of-memory.
            EXPECT_TRUE(result == 0 || result == -108 || result == 15851 || result == 10554 || result == -32759)
                << result;
            EXPECT_EQ(net().counters(), OneBinding()) << "the client holds no answer";
            seen.insert(result);
            return result == 0;
        },
        FailedRuns::kMaySucceed);
    EXPECT_GE(allocations, 25u) << "an answer item for every key at least";
    EXPECT_TRUE(seen.count(-108)) << "an item query's answer block";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1NumberedFailureTest, EveryFamilyWithoutClientMemory) {
    const KRV_HANDLE handle = Prepare();
    ASSERT_NE(handle, 0u);
    log().clear();
    ASSERT_EQ(GetInfoOnce(handle, request_), 0);
    const size_t requests = log().count(Op::ListAttributes) + log().count(Op::ExecuteMethod);
    const int64_t blocks = platform::HeapLiveBlocks();
    for (unsigned n = 1; n <= requests + 1; ++n) {
        SCOPED_TRACE("client allocation " + std::to_string(n) + " fails");
        net().failAlloc(n);
        const KRV_STATUS result = GetInfoOnce(handle, request_);
        net().failAlloc(0);
        // The client's 0x8009 reaches the host as -32759, or is answered as a state that could not be
        // read (the state handler goes on).
        EXPECT_TRUE(result == 0 || result == -32759) << result;
        EXPECT_EQ(net().counters(), OneBinding()) << "the client holds no answer";
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
