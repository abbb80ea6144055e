// Installed printers whose listing cannot be read: memory that runs out at any point of one
// KRV_PrinterAddressCreate, and on Linux an emulation file that cannot be read whole, fail the lookup and
// the searches with 10554, never with "no such printer" or "no printers", and leave no file open and no
// block behind.
#include <gtest/gtest.h>

#include "FailingNew.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "SearchFixture.h"
#include "Settings.h"
#include "TempFolder.h"

namespace {

using EmulationFailureTest = OfficeSearchTest;

// "Desk Jet" is on USB001, whose monitor no port rule knows: its address comes from the port's name, so a
// failed read of the ports falls back to the same address, and only the printers' read can fail it.
TEST_F(EmulationFailureTest, EveryFailedAllocationOfAnAddressCreateAnswers10554) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "ANSI");
        EXPECT_GT(failing_new::WalkNewFailures(
                      [&] {
                          PrinterAddress* address = nullptr;
                          const intptr_t result =
                              wide ? KRV_PrinterAddressCreateW(nullptr, KRV_W("Desk Jet"), nullptr, nullptr, &address)
                                   : KRV_PrinterAddressCreate(nullptr, "Desk Jet", nullptr, nullptr, &address);
                          EXPECT_TRUE(result == KRV_OK || result == KRV_ERR_NO_MEMORY) << result;
                          EXPECT_EQ(address != nullptr, result == KRV_OK);
                          if (address) {
                              EXPECT_EQ(addressKind(*address), KRV_ADDR_LOCAL_PORT);
                              EXPECT_EQ(addressPortName(*address), "USB001");
                          }
                          KRV_PrinterAddressDispose(address);
                          return result == KRV_OK;
                      },
                      FailedRuns::kMaySucceed),
                  0u);
    }
}

#if !defined(_WIN32)
using UnreadableEmulationTest = SearchTest;

TEST_F(UnreadableEmulationTest, AFileThatCannotBeReadWholeIsAFailedEnumeration) {
    TempFolder folder;
    for (const std::string& path : {std::string("/dev/zero"), folder.Path().string()}) {
        SCOPED_TRACE(path);
        SetSetting("KRV_SPOOLER_FILE", path);
        const int64_t files = OpenDescriptorCount();
        PrinterAddress* address = nullptr;
        EXPECT_EQ(KRV_PrinterAddressCreate(nullptr, "Office Laser", nullptr, nullptr, &address), KRV_ERR_NO_MEMORY);
        EXPECT_EQ(KRV_PrinterAddressCreateW(nullptr, KRV_W("Office Laser"), nullptr, nullptr, &address),
                  KRV_ERR_NO_MEMORY);
        EXPECT_EQ(address, nullptr);
        KRV_SEARCHKEYLIST keys = Keys({"Drive"});
        for (const char* type : {"SystemInstalled", "Local"}) {
            KRV_PRINTERLIST list = nullptr;
            EXPECT_EQ(KRV_PrinterListCreate(type, nullptr, keys, &list), KRV_ERR_NO_MEMORY) << type;
            EXPECT_EQ(list, nullptr);
        }
        KRV_SearchKeyListDispose(keys);
        EXPECT_EQ(OpenDescriptorCount(), files);
    }
    SetSetting("KRV_SPOOLER_FILE", "");
}
#endif

}  // namespace
