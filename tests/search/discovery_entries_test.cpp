// The discovery entries' argument checks, and the found list they free.
#include <gtest/gtest.h>

#include <cstring>

#include "KRVSRVC/PrinterAddressLayout.h"
#include "LeakCheck.h"
#include "WrapXdmr/ProtocolXDMRLibrary.h"
#include "siblings/krvrsc6/krvrsc6.h"

namespace {

// The base class LeakCheckedTest does the leak accounting, so the tests here add no SetUp or
// TearDown of their own.
class DiscoveryEntriesTest : public LeakCheckedTest {};

TEST_F(DiscoveryEntriesTest, ArgumentsAndAnEmptyFoundList) {
    DiscoveryRequest request{};
    PrinterAddress address = addressMakePort(KRV_ADDR_LOCAL_PORT, "LPT1");
    const PrinterAddressSet set{1, &address};
    const PrinterAddressSet empty{0, &address};
    const PrinterAddressSet noRecords{1, nullptr};
    // The list claims 7 entries at an address on the stack. A refused call has to return before it
    // walks or frees them, since none of this came from the allocator.
    FoundPrinterList found{7, reinterpret_cast<FoundPrinter*>(&address)};

    EXPECT_EQ(xdmrLibDiscover(nullptr, &found, 1), -50);
    EXPECT_EQ(xdmrLibDiscover(&request, nullptr, 1), -50);
    EXPECT_EQ(xdmrLibCheckAddresses(nullptr, &found, 0), -50);
    EXPECT_EQ(xdmrLibCheckAddresses(&set, nullptr, 0), -50);
    EXPECT_EQ(xdmrLibCheckAddresses(&empty, &found, 0), -50);
    EXPECT_EQ(xdmrLibCheckAddresses(&noRecords, &found, 0), -50);
    EXPECT_EQ(xdmrLibFreeFoundList(nullptr), -50);

    // With a count of 3 over null entries there is nothing to walk, yet the call must still
    // succeed and bring the count back to 0.
    found = FoundPrinterList{3, nullptr};
    EXPECT_EQ(xdmrLibFreeFoundList(&found), 0) << "an empty list frees to count 0";
    EXPECT_EQ(found.count, 0u);
}

TEST_F(DiscoveryEntriesTest, FreeingAFoundListFreesItsNames) {
    FoundPrinterList found{2, static_cast<FoundPrinter*>(RscAlloc(1, 2 * sizeof(FoundPrinter)))};
    ASSERT_NE(found.entries, nullptr);
    // Zeroing both records gives the fields that the test leaves unset a defined value before the
    // free call reads the entries.
    std::memset(found.entries, 0, 2 * sizeof(FoundPrinter));
    for (uint32_t i = 0; i < found.count; ++i) {
        found.entries[i].productName = static_cast<char*>(RscAlloc(1, 8));
        ASSERT_NE(found.entries[i].productName, nullptr);
    }
    // One call has to give back both 8-byte names as well as the array, because the test frees
    // nothing itself.
    EXPECT_EQ(xdmrLibFreeFoundList(&found), 0);
    EXPECT_EQ(found.count, 0u);
    EXPECT_EQ(found.entries, nullptr);
}

}  // namespace
