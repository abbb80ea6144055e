// Installed printers whose listing cannot be read: memory that runs out at any point of one
// KRV_PrinterAddressCreate or one installed-printer search, and on Linux an emulation file that cannot be
// read whole, fail the lookup and the searches with 10554, never with "no such printer", "no printers" or
// a printer left out, and leave no file open and no block behind.
#include <gtest/gtest.h>

#include <string>

#include "FailingNew.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "ProcessResources.h"
#include "platform/heap.h"
#include "SearchFixture.h"
#include "Settings.h"
#include "TempFolder.h"

namespace {

using EmulationFailureTest = OfficeSearchTest;

// Each printer's lookup, with the address it gives. "Desk Jet" is on USB001, whose monitor no port rule
// knows: its address comes from the port's name, so memory that runs out may only fail it or leave the
// same address. "Office Laser" is on a Standard TCP/IP port whose address is read from the registry: the
// name rules do not know the port, so every run in which memory ran out must answer 10554, and the
// address block made before the port is resolved must not outlive the failure.
TEST_F(EmulationFailureTest, EveryFailedAllocationOfAnAddressCreateAnswers10554) {
    struct Case {
        const char* name;
        const KRV_WCHAR* wideName;
        uint16_t kind;
        std::string where;  // the port name, or the dotted IPv4 address
        FailedRuns failedRuns;
    };
    const Case cases[] = {
        {"Desk Jet", KRV_W("Desk Jet"), KRV_ADDR_LOCAL_PORT, "USB001", FailedRuns::kMaySucceed},
        {"Office Laser", KRV_W("Office Laser"), KRV_ADDR_IP, "10.0.0.5", FailedRuns::kMustFail},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (wide ? ", wide" : ", ANSI"));
            EXPECT_GT(failing_new::WalkNewFailures(
                          [&] {
                              const int64_t blocks = platform::HeapLiveBlocks();
                              PrinterAddress* address = nullptr;
                              const intptr_t result =
                                  wide ? KRV_PrinterAddressCreateW(nullptr, c.wideName, nullptr, nullptr, &address)
                                       : KRV_PrinterAddressCreate(nullptr, c.name, nullptr, nullptr, &address);
                              EXPECT_TRUE(result == KRV_OK || result == KRV_ERR_NO_MEMORY) << result;
                              EXPECT_EQ(address != nullptr, result == KRV_OK);
                              if (address) {
                                  EXPECT_EQ(addressKind(*address), c.kind);
                                  if (c.kind == KRV_ADDR_IP) {
                                      const auto ip = addressIpv4(*address);
                                      EXPECT_EQ(std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." +
                                                    std::to_string(ip[2]) + "." + std::to_string(ip[3]),
                                                c.where);
                                  } else {
                                      EXPECT_EQ(addressPortName(*address), c.where);
                                  }
                              }
                              KRV_PrinterAddressDispose(address);
                              EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << "heap blocks left behind";
                              return result == KRV_OK;
                          },
                          c.failedRuns),
                      0u);
        }
    }
}

// A search over the installed printers in which memory runs out fails whole: a printer whose port could
// not be resolved for want of memory is not left out of a list that answers 0.
TEST_F(EmulationFailureTest, EveryFailedAllocationOfAnInstalledSearchAnswers10554OrListsEveryPrinter) {
    KRV_SEARCHKEYLIST keys = Keys({"Drive"});
    EXPECT_GT(failing_new::WalkNewFailures(
                  [&] {
                      KRV_PRINTERLIST list = nullptr;
                      const intptr_t result = KRV_PrinterListCreate("SystemInstalled", nullptr, keys, &list);
                      EXPECT_TRUE(result == KRV_OK || result == KRV_ERR_NO_MEMORY) << result;
                      EXPECT_EQ(list != nullptr, result == KRV_OK);
                      if (list) {
                          EXPECT_EQ(KRV_PrinterListGetCount(list), 2u) << "a search that answers 0 lost no printer";
                      }
                      KRV_PrinterListDispose(list);
                      return result == KRV_OK;
                  },
                  FailedRuns::kMaySucceed),
              0u);
    KRV_SearchKeyListDispose(keys);
}

#if !defined(_WIN32)
using UnreadableEmulationTest = SearchTest;

TEST_F(UnreadableEmulationTest, AFileThatCannotBeReadWholeIsAFailedEnumeration) {
    TempFolder folder;
    for (const std::string& path : {std::string("/dev/zero"), folder.Path().string()}) {
        SCOPED_TRACE(path);
        SetSetting("KRV_SPOOLER_FILE", path);
        const size_t files = ProcessDescriptorCount();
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
        EXPECT_EQ(ProcessDescriptorCount(), files);
    }
    SetSetting("KRV_SPOOLER_FILE", "");
}
#endif

}  // namespace
