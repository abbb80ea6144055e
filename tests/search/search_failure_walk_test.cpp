// Allocation failures walked through the searches, the entry reader and the installed-printer lookup:
// each run answers 10554 or succeeds whole, and leaves no block behind.
#include <gtest/gtest.h>

#include <string>

#include "FailureWalk.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "SearchFixture.h"

namespace {

using SearchFailureWalkTest = OfficeSearchTest;

// Runs one search of the form of CharT with the key "Drive"; true when it succeeded with both printers.
template <typename CharT>
bool SearchInstalled() {
    // Selects the ANSI or the wide form of each export below. It is used in plain conditionals, so
    // both forms must compile for either CharT.
    constexpr bool wide = !std::is_same_v<CharT, char>;
    KRV_SEARCHKEYLIST keys = nullptr;
    // A failed create returns before the disposals, so it must not leave a block in keys.
    if ((wide ? KRV_SearchKeyListCreateW(&keys) : KRV_SearchKeyListCreate(&keys)) != 0) {
        return false;
    }
    const intptr_t appended = wide ? KRV_SearchKeyListAppendW(keys, KRV_W("Drive")) : KRV_SearchKeyListAppend(keys, "Drive");
    KRV_PRINTERLIST list = nullptr;
    intptr_t result = appended;
    // After a failed append the search is skipped and list stays null. Control still reaches the
    // checks and the disposals, with the append's answer standing in for the search's.
    if (appended == 0) {
        result = wide ? KRV_PrinterListCreateW(KRV_W("SystemInstalled"), nullptr, keys, &list)
                      : KRV_PrinterListCreate("SystemInstalled", nullptr, keys, &list);
    }
    EXPECT_TRUE(result == 0 || result == KRV_ERR_NO_MEMORY) << result;
    // The handle and the answer must agree: a refused search leaves list null, and a successful
    // one always hands out a list.
    EXPECT_EQ(list != nullptr, result == 0);
    if (result == 0) {
        // A search that swallowed a failure while adding an entry would answer 0 with a count of
        // 1, which the checks above would let through.
        EXPECT_EQ(wide ? KRV_PrinterListGetCountW(list) : KRV_PrinterListGetCount(list), 2u)
            << "a search that succeeds lost no entry";
    }
    // Reached after a refused search as well, so the list disposal must accept null.
    wide ? KRV_PrinterListDisposeW(list) : KRV_PrinterListDispose(list);
    wide ? KRV_SearchKeyListDisposeW(keys) : KRV_SearchKeyListDispose(keys);
    return result == 0;
}

TEST_F(SearchFailureWalkTest, SystemInstalled) {
    // The returned bool tells the walk whether this run succeeded; how a refused run must look is
    // checked inside SearchInstalled.
    EXPECT_GT(WalkAllocationFailures([] { return SearchInstalled<char>(); }), 0u);
    EXPECT_GT(WalkAllocationFailures([] { return SearchInstalled<KRV_WCHAR>(); }), 0u);
}

TEST_F(SearchFailureWalkTest, EntryAddressAndName) {
    // Keys and list are made outside the walk, so the allocations made to fail are those of
    // reading one entry. Both stay in use for every run and are disposed after the last.
    KRV_SEARCHKEYLIST keys = Keys({"Laser"});
    KRV_PRINTERLIST list = nullptr;
    ASSERT_EQ(KRV_PrinterListCreate("SystemInstalled", nullptr, keys, &list), 0);
    EXPECT_GT(WalkAllocationFailures([&] {
                  // Name and address are declared inside the lambda, so no run sees what an
                  // earlier one wrote.
                  char name[1025] = {};
                  PrinterAddress* address = nullptr;
                  const intptr_t result = KRV_PrinterListGetAddress(list, 0, name, &address);
                  EXPECT_TRUE(result == 0 || result == KRV_ERR_NO_MEMORY) << result;
                  EXPECT_EQ(address != nullptr, result == 0);
                  // After a refusal the content of name is left open; after a success it must be
                  // complete.
                  if (result == 0) {
                      EXPECT_STREQ(name, "Office Laser (10.0.0.5)");
                  }
                  KRV_PrinterAddressDispose(address);
                  return result == 0;
              }),
              0u);
    KRV_PrinterListDispose(list);
    KRV_SearchKeyListDispose(keys);
}

TEST_F(SearchFailureWalkTest, AddressOfAnInstalledPrinter) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "ANSI");
        EXPECT_GT(WalkAllocationFailures([&] {
                      PrinterAddress* address = nullptr;
                      // Just the printer name is given, so the address has to come from looking up
                      // the installed printer.
                      const intptr_t result =
                          wide ? KRV_PrinterAddressCreateW(nullptr, KRV_W("Office Laser"), nullptr, nullptr, &address)
                               : KRV_PrinterAddressCreate(nullptr, "Office Laser", nullptr, nullptr, &address);
                      EXPECT_TRUE(result == 0 || result == KRV_ERR_NO_MEMORY) << result;
                      EXPECT_EQ(address != nullptr, result == 0);
                      // A failed EXPECT_EQ does not end the run, so the pointer is tested before
                      // it is read.
                      if (address) {
                          EXPECT_EQ(addressIpv4(*address), (std::array<uint8_t, 4>{10, 0, 0, 5}));
                      }
                      KRV_PrinterAddressDispose(address);
                      return result == 0;
                  }),
                  0u);
    }
}

}  // namespace
