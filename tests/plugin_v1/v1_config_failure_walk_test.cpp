// Allocation failures walked through one GetInfo of every configuration, consumable and identity key
// of a version-1 device: in the library's heap (each failing run answers -108 or 15851, or 0 where a
// failed read counts as a key left out) and in the client's arenas; nothing is left.
#include <gtest/gtest.h>

#include <set>

#include "AdminSessionFixture.h"
#include "FailureWalk.h"
#include "V1ConfigKeys.h"

namespace {

using devsim::Op;

class V1ConfigFailureTest : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        WarmConfigAnswers();
    }
    // An open session and a request of every key; one GetInfo first, so that what lives for the process
    // is made before the walk counts.
    KRV_HANDLE Prepare() {
        addV1();
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        request_ = NewTicket();
        for (const AskedKey& asked : kV1ConfigKeys) {
            SetUnknown(request_, asked.key, asked.code);
        }
        EXPECT_EQ(KRV_AdminGetInfo(handle, request_, NewTicket()), 0);
        return handle;
    }
    KRV_TICKET request_ = nullptr;
};

TEST_F(V1ConfigFailureTest, EveryConfigurationKeyWithoutMemory) {
    const KRV_HANDLE handle = Prepare();
    ASSERT_NE(handle, 0u);
    std::set<KRV_STATUS> seen;
    const uint64_t allocations = WalkAllocationFailures(
        [&] {
            const KRV_STATUS result = GetInfoOnce(handle, request_);
            // 10554: the answer ticket itself could not be made; -32759: the wrapper's own out-of-memory,
            // handed on by the handler whose request it was.
            EXPECT_TRUE(result == 0 || result == -108 || result == 15851 || result == 10554 || result == -32759)
                << result;
            EXPECT_EQ(net().counters(), OneBinding()) << "the client holds no answer";
            seen.insert(result);
            return result == 0;
        },
        FailedRuns::kMaySucceed);
    EXPECT_GE(allocations, 64u) << "an answer item for every key at least";
    // The handlers' own blocks (the method answers, the adjustment values, the fax-line arrays and the
    // listing handles) failed as well as the ticket's.
    EXPECT_TRUE(seen.count(-108)) << "a method answer's block";
    EXPECT_TRUE(seen.count(15851)) << "a block or handle of a handler";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1ConfigFailureTest, TheRankAndFaxLinePathsWithoutMemory) {
    const KRV_HANDLE handle = Prepare();
    ASSERT_NE(handle, 0u);
    request_ = NewTicket();
    SetUnknown(request_, "Quellan.BlackRank", kUnknownCodeSInt32);
    SetUnknown(request_, "Quellan.FAXLineTypeList", kUnknownCodeSInt32List);
    SetUnknown(request_, "Quellan.FAXLineIdentifierList", kUnknownCodeSInt32List);
    ASSERT_EQ(GetInfoOnce(handle, request_), 0);
    std::set<KRV_STATUS> seen;
    WalkAllocationFailures(
        [&] {
            const KRV_STATUS result = GetInfoOnce(handle, request_);
            EXPECT_TRUE(result == 0 || result == -108 || result == 15851 || result == 10554 || result == -32759)
                << result;
            seen.insert(result);
            return result == 0;
        },
        FailedRuns::kMaySucceed);
    // The rank's answer block (-108, no longer a success with nothing) and the fax lines' handles and
    // arrays (15851).
    EXPECT_TRUE(seen.count(-108));
    EXPECT_TRUE(seen.count(15851));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1ConfigFailureTest, EveryConfigurationKeyWithoutClientMemory) {
    const KRV_HANDLE handle = Prepare();
    ASSERT_NE(handle, 0u);
    log().clear();
    ASSERT_EQ(GetInfoOnce(handle, request_), 0);
    const size_t requests = log().count(Op::ListAttributes) + log().count(Op::ExecuteMethod) +
                            log().count(Op::ListEx) + log().count(Op::ListObjects);
    const int64_t blocks = platform::HeapLiveBlocks();
    for (unsigned n = 1; n <= requests + 1; ++n) {
        SCOPED_TRACE("client allocation " + std::to_string(n) + " fails");
        net().failAlloc(n);
        const KRV_STATUS result = GetInfoOnce(handle, request_);
        net().failAlloc(0);
        // The client's 0x8009 reaches the host as -32759, or is swallowed where a failed read counts as
        // a key left out (the first two texts of a handler).
        EXPECT_TRUE(result == 0 || result == -32759) << result;
        EXPECT_EQ(net().counters(), OneBinding()) << "the client holds no answer";
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
