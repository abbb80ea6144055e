// A network search names the version-2 printer through the plug-in's own model reader and opens it; and
// allocation failures walked through a version-2 open and through a GetInfo of every status key, in the
// library's heap and in the client's arenas: each failing run answers a code of its own and leaves
// nothing behind.
#include <gtest/gtest.h>

#include <string>

#include "FailureWalk.h"
#include "SearchRun.h"
#include "Xdmr2Fixture.h"

namespace {

using devsim::Op;

TEST_F(Xdmr2Test, ATcpipSearchNamesTheVersionTwoPrinterAndItsEntryOpens) {
    net().useSetting();
    KRV_Terminate();
    BuiltInPrintersSetting builtIn;
    ASSERT_EQ(KRV_Initialize(), 0);
    KRV_PRINTERLIST list = nullptr;
    ASSERT_EQ(SearchOnClock("TCPIP", "SimPrinter", &list), 0);
    PrinterAddress* address = PrinterListAddressOf(list, "SimPrinter-2 (192.0.2.12)");
    KRV_PrinterListDispose(list);
    ASSERT_NE(address, nullptr) << "SimPrinter-2 was not found";
    KRV_HANDLE handle = 0;
    EXPECT_EQ(KRV_AdminOpen(&handle, address, nullptr), 0);
    KRV_PrinterAddressDispose(address);
    KRV_TICKET answer = NewTicket();
    EXPECT_EQ(KRV_AdminGetInfo(handle, Request({"Quellan.ProtocolName", "Quellan.ComponentModel"}), answer), 0);
    EXPECT_EQ(AnswerText(answer, "Quellan.ProtocolName"), "XDMRv2.0");
    EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), "SimPrinter-2");
    EXPECT_EQ(KRV_AdminClose(handle), 0);
    KRV_Terminate();
    builtIn.Restore();
    ASSERT_EQ(KRV_Initialize(), 0);
}

// The allocation-failure walks, on the session fixture's GetInfoOnce and OneBinding.
class Xdmr2FailureTest : public Xdmr2Test {};

TEST_F(Xdmr2FailureTest, AnOpenWithoutMemoryFailsCleanly) {
    profileV2();
    const PrinterAddress* address = Address(kV2Printer);
    KRV_HANDLE warm = OpenPrinter(kV2Printer);
    ASSERT_EQ(KRV_AdminClose(warm), 0);
    const uint64_t allocations = WalkAllocationFailures(
        [&] {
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
        },
        FailedRuns::kMaySucceed);
    EXPECT_GE(allocations, 6u) << "both contexts, sessions and records at least";

    // The client's arenas: every run that fails one leaves no binding, record or arena behind.
    const int64_t blocks = platform::HeapLiveBlocks();
    bool opened = false;
    for (unsigned n = 1; n < 50 && !opened; ++n) {
        SCOPED_TRACE("client allocation " + std::to_string(n) + " fails");
        net().failAlloc(n);
        KRV_HANDLE handle = 0;
        const KRV_STATUS result = KRV_AdminOpen(&handle, address, nullptr);
        net().failAlloc(0);
        opened = result == 0;
        if (opened) {
            EXPECT_EQ(KRV_AdminClose(handle), 0);
        } else {
            EXPECT_EQ(result, -23);
        }
        EXPECT_EQ(net().counters(), devsim::Counters{});
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
    EXPECT_TRUE(opened);
}

TEST_F(Xdmr2FailureTest, EveryStatusKeyWithoutMemory) {
    profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = Ask(StatusKeys());
    EXPECT_EQ(GetInfoOnce(handle, request), 0);
    const uint64_t allocations = WalkAllocationFailures(
        [&] {
            const KRV_STATUS result = GetInfoOnce(handle, request);
            // 10554: the answer ticket itself could not be made; -32759: the wrapper's own out-of-memory.
            EXPECT_TRUE(result == 0 || result == -108 || result == 15851 || result == 10554 || result == -32759)
                << result;
            EXPECT_EQ(net().counters(), OneBinding()) << "the client holds no answer";
            return result == 0;
        },
        FailedRuns::kMaySucceed);
    EXPECT_GE(allocations, 12u) << "an answer item for every key at least";

    const int64_t blocks = platform::HeapLiveBlocks();
    for (unsigned n = 1; n <= 12; ++n) {
        SCOPED_TRACE("client allocation " + std::to_string(n) + " fails");
        net().failAlloc(n);
        const KRV_STATUS result = GetInfoOnce(handle, request);
        net().failAlloc(0);
        EXPECT_TRUE(result == 0 || result == -32759) << result;
        EXPECT_EQ(net().counters(), OneBinding());
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
