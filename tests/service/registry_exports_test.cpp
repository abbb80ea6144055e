// The search-key-list, printer-list and address exports: refusal before start-up, arguments, handles of
// the wrong form, repeated disposal, out-of-memory and the final KRV_Terminate.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRVSRVC/Frame.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/Registries.h"
#include "FailureWalk.h"
#include "LeakCheck.h"
#include "StartedLibrary.h"
#include "WideText.h"

namespace {

// Tests the exported calls for search-key lists, printer lists and addresses, using the registry
// functions to set up objects and to look behind the exports. Three results recur: -1 before the
// library is started, 10553 for a bad argument or handle, and 10554 when memory runs out. Dispose
// calls return nothing, so their effect is read from counts and lookups. The later tests cover the
// counted start and stop, and handles kept after disposal.
constexpr ListRegistryId kKeysAnsi = ListRegistryId::kSearchKeysAnsi;
constexpr ListRegistryId kKeysWide = ListRegistryId::kSearchKeysWide;
constexpr ListRegistryId kPrintersAnsi = ListRegistryId::kPrintersAnsi;
constexpr ListRegistryId kPrintersWide = ListRegistryId::kPrintersWide;

const PrinterAddress kAddress = addressMakeIp({192, 168, 0, 10});

class RegistryExportsTest : public StartedLibraryTest {};

// Runs without the library start that the other fixture relies on, so the exports are seen in
// their refusing state.
class RegistryExportsBeforeStartTest : public LeakCheckedTest {};

// Every object here is made through the registries, which work without a start. After the exports
// have tried to change and dispose them, the registries are asked again and must report the same
// contents.
TEST_F(RegistryExportsBeforeStartTest, EveryExportRefusesAndChangesNothing) {
    ASSERT_FALSE(krvIsInitialized());
    int sentinel;
    // Points at a local so that an untouched output can be told from one set to null. A refusal
    // before start-up leaves it alone, unlike a failed allocation, which sets it to null.
    KRV_SEARCHKEYLIST out = &sentinel;
    EXPECT_EQ(KRV_SearchKeyListCreate(&out), -1);
    EXPECT_EQ(out, &sentinel);
    EXPECT_EQ(KRV_SearchKeyListCreateW(&out), -1);
    EXPECT_EQ(out, &sentinel);
    EXPECT_EQ(KRV_SearchKeyListCreate(nullptr), -1) << "the count is looked at before the arguments";

    // Registered objects made through the registries themselves: the exports must leave them alone.
    void* keys = listCreateAndRegister(kKeysAnsi);
    void* wideKeys = listCreateAndRegister(kKeysWide);
    void* printers = listCreateAndRegister(kPrintersAnsi);
    void* widePrinters = listCreateAndRegister(kPrintersWide);
    ASSERT_EQ(searchKeyListAppend(keys, "Laser"), ListAppendResult::kAppended);
    ASSERT_EQ(searchKeyListAppend(wideKeys, KRV_W("Laser")), ListAppendResult::kAppended);
    ASSERT_TRUE(printerListAddEntry(printers, "Printer", &kAddress));
    ASSERT_TRUE(printerListAddEntry(widePrinters, KRV_W("Printer"), &kAddress));
    PrinterAddress* address = addressRegistryAddCopy(kAddress);
    ASSERT_NE(address, nullptr);

    EXPECT_EQ(KRV_SearchKeyListAppend(keys, "Ink"), -1);
    EXPECT_EQ(KRV_SearchKeyListAppendW(wideKeys, KRV_W("Ink")), -1);
    EXPECT_EQ(KRV_SearchKeyListAppend(nullptr, nullptr), -1);
    // The count calls have no status to return, so 0 is their refusal, although each list holds
    // one entry.
    EXPECT_EQ(KRV_PrinterListGetCount(printers), 0u);
    EXPECT_EQ(KRV_PrinterListGetCountW(widePrinters), 0u);
    KRV_SearchKeyListDispose(keys);
    KRV_SearchKeyListDisposeW(wideKeys);
    KRV_PrinterListDispose(printers);
    KRV_PrinterListDisposeW(widePrinters);
    KRV_PrinterAddressDispose(address);

    // One element each, as before: neither the "Ink" appends nor the disposals got through.
    EXPECT_EQ(listElementCount(kKeysAnsi, keys), 1u);
    EXPECT_EQ(listElementCount(kKeysWide, wideKeys), 1u);
    EXPECT_EQ(listElementCount(kPrintersAnsi, printers), 1u);
    EXPECT_EQ(listElementCount(kPrintersWide, widePrinters), 1u);
    EXPECT_TRUE(addressRegistryContains(address));

    // The exports refused to dispose these objects, so the test has to free them through the
    // registries.
    registriesDestroyAllLists();
    addressRegistryFreeAll();
}

// A search-key list accepts only non-empty keys of its own character form. Whatever else is passed
// gives 10553 and changes nothing, and a disposal through the wrong call is ignored.
TEST_F(RegistryExportsTest, SearchKeyListsTakeKeysOnlyOfTheirOwnForm) {
    KRV_SEARCHKEYLIST keys = nullptr;
    KRV_SEARCHKEYLIST wideKeys = nullptr;
    ASSERT_EQ(KRV_SearchKeyListCreate(&keys), 0);
    ASSERT_EQ(KRV_SearchKeyListCreateW(&wideKeys), 0);
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(wideKeys, nullptr);
    EXPECT_NE(keys, wideKeys);
    EXPECT_EQ(KRV_SearchKeyListCreate(nullptr), 10553);
    EXPECT_EQ(KRV_SearchKeyListCreateW(nullptr), 10553);

    // Registered, but as another type of list: being a known handle isn't enough for the append.
    KRV_PRINTERLIST printers = listCreateAndRegister(kPrintersAnsi);
    int foreign = 0;
    // The calls run while this array is being initialized, in the order written, so all appends
    // are done before the loop compares the first result. That leaves two ANSI keys and one wide
    // key for the counts further down.
    const struct {
        const char* what;
        KRV_STATUS result;
        KRV_STATUS expected;
    } cases[] = {
        {"ANSI key", KRV_SearchKeyListAppend(keys, "Laser"), 0},
        {"second ANSI key", KRV_SearchKeyListAppend(keys, "Ink"), 0},
        {"empty key", KRV_SearchKeyListAppend(keys, ""), 10553},
        {"null key", KRV_SearchKeyListAppend(keys, nullptr), 10553},
        {"null list", KRV_SearchKeyListAppend(nullptr, "Laser"), 10553},
        {"wide list to the ANSI call", KRV_SearchKeyListAppend(wideKeys, "Laser"), 10553},
        {"printer list to the ANSI call", KRV_SearchKeyListAppend(printers, "Laser"), 10553},
        {"foreign pointer", KRV_SearchKeyListAppend(&foreign, "Laser"), 10553},
        {"wide key", KRV_SearchKeyListAppendW(wideKeys, KRV_W("Laser")), 0},
        {"empty wide key", KRV_SearchKeyListAppendW(wideKeys, KRV_W("")), 10553},
        {"null wide key", KRV_SearchKeyListAppendW(wideKeys, nullptr), 10553},
        {"ANSI list to the wide call", KRV_SearchKeyListAppendW(keys, KRV_W("Laser")), 10553},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
    // The refused append must not have written through the foreign pointer either.
    EXPECT_EQ(foreign, 0);

    ASSERT_EQ(listElementCount(kKeysAnsi, keys), 2u);
    ASSERT_EQ(listElementCount(kKeysWide, wideKeys), 1u);
    std::string key;
    WideString wideKey;
    EXPECT_TRUE(searchKeyCopy(keys, 1, &key));
    EXPECT_EQ(key, "Ink");
    EXPECT_TRUE(searchKeyCopy(wideKeys, 0, &wideKey));
    EXPECT_EQ(wideKey, KRV_W("Laser"));
    EXPECT_FALSE(searchKeyCopy(keys, 2, &key)) << "index at the count";
    EXPECT_FALSE(searchKeyCopy(wideKeys, 0, &key)) << "a wide list read as ANSI";

    // Disposal of the wrong form, of a foreign pointer and a second disposal have no effect.
    KRV_SearchKeyListDisposeW(keys);
    KRV_PrinterListDispose(keys);
    KRV_SearchKeyListDispose(&foreign);
    KRV_SearchKeyListDispose(nullptr);
    // Still two keys: the wide call, the printer-list call and the two bad pointers left this list
    // alone.
    EXPECT_EQ(listElementCount(kKeysAnsi, keys), 2u);
    KRV_SearchKeyListDispose(keys);
    KRV_SearchKeyListDispose(keys);
    KRV_SearchKeyListDisposeW(wideKeys);
    KRV_SearchKeyListDisposeW(wideKeys);
    EXPECT_EQ(KRV_SearchKeyListAppend(keys, "Laser"), 10553) << "a disposed list is not registered";
    // Goes through the registry, in the same way the list was made.
    listDestroy(kPrintersAnsi, printers);
}

// The ANSI list has three entries and the wide one a single entry, so a count taken from the wrong
// list would show. Asked through the other form, each list counts as 0.
TEST_F(RegistryExportsTest, PrinterListsCountAndDisposeInTheirOwnForm) {
    KRV_PRINTERLIST printers = listCreateAndRegister(kPrintersAnsi);
    KRV_PRINTERLIST widePrinters = listCreateAndRegister(kPrintersWide);
    for (const char* name : {"A", "B", "C"}) {
        ASSERT_TRUE(printerListAddEntry(printers, name, &kAddress));
    }
    ASSERT_TRUE(printerListAddEntry(widePrinters, KRV_W("A"), &kAddress));
    KRV_SEARCHKEYLIST keys = nullptr;
    ASSERT_EQ(KRV_SearchKeyListCreate(&keys), 0);
    ASSERT_EQ(KRV_SearchKeyListAppend(keys, "Laser"), 0);

    EXPECT_EQ(KRV_PrinterListGetCount(printers), 3u);
    EXPECT_EQ(KRV_PrinterListGetCountW(widePrinters), 1u);
    EXPECT_EQ(KRV_PrinterListGetCountW(printers), 0u);
    EXPECT_EQ(KRV_PrinterListGetCount(widePrinters), 0u);
    EXPECT_EQ(KRV_PrinterListGetCount(keys), 0u) << "a key list is not a printer list";
    EXPECT_EQ(KRV_PrinterListGetCount(nullptr), 0u);

    // Neither call matches an ANSI printer list, so the count of 3 must survive both.
    KRV_PrinterListDisposeW(printers);
    KRV_SearchKeyListDispose(printers);
    EXPECT_EQ(KRV_PrinterListGetCount(printers), 3u);
    KRV_PrinterListDispose(printers);
    KRV_PrinterListDispose(printers);
    KRV_PrinterListDisposeW(widePrinters);
    KRV_PrinterListDisposeW(widePrinters);
    // A disposed list gives the same 0 as an unknown pointer; a caller can't tell it from an empty
    // list.
    EXPECT_EQ(KRV_PrinterListGetCount(printers), 0u);
    EXPECT_EQ(KRV_PrinterListGetCountW(widePrinters), 0u);
    KRV_SearchKeyListDispose(keys);
}

// Disposal goes by registration and not by what the pointer refers to. The unregistered address
// lives on the stack, so an attempt to free it would be an invalid free.
TEST_F(RegistryExportsTest, AddressDisposeFreesOnlyRegisteredAddresses) {
    PrinterAddress* address = addressRegistryAddCopy(kAddress);
    ASSERT_NE(address, nullptr);
    PrinterAddress unregistered = kAddress;

    KRV_PrinterAddressDispose(nullptr);
    KRV_PrinterAddressDispose(&unregistered);  // left alone: never freed
    EXPECT_EQ(std::memcmp(&unregistered, &kAddress, sizeof kAddress), 0);
    EXPECT_TRUE(addressRegistryContains(address));

    KRV_PrinterAddressDispose(address);
    EXPECT_FALSE(addressRegistryContains(address));
    KRV_PrinterAddressDispose(address);  // a second disposal finds nothing
}

TEST_F(RegistryExportsTest, OutOfMemoryGives10554AndKeepsEverythingAsItWas) {
    // Create: walk the failure through each allocation until the call succeeds.
    int failures = 0;
    // Has no end condition of its own: it stops at the first success, and the ASSERT_LT below ends
    // it if ten tries all fail.
    for (uint64_t n = 1;; ++n) {
        int sentinel;
        KRV_SEARCHKEYLIST list = &sentinel;
        KRV_STATUS result;
        {
            // Covers just the exported call, so the comparisons after the block can allocate
            // normally.
            platform::HeapFailureScope failure(n);
            result = KRV_SearchKeyListCreateW(&list);
        }
        if (result == 0) {
            KRV_SearchKeyListDisposeW(list);
            break;
        }
        ++failures;
        EXPECT_EQ(result, 10554);
        // On a failed allocation the output is cleared, so the caller is never left with a stale
        // value that looks like a handle.
        EXPECT_EQ(list, nullptr);
        ASSERT_LT(n, 10u);
    }
    EXPECT_GE(failures, 2) << "the list and its registry node";

    // Append: the key's block and, on the fifth key, the growth of the element storage.
    KRV_SEARCHKEYLIST keys = nullptr;
    ASSERT_EQ(KRV_SearchKeyListCreate(&keys), 0);
    const char* const kKeys[] = {"k1", "k2", "k3", "k4", "k5"};
    // Four keys fill the storage the list starts with, which makes the fifth append grow it.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(KRV_SearchKeyListAppend(keys, kKeys[i]), 0);
    }
    failures = 0;
    for (uint64_t n = 1;; ++n) {
        KRV_STATUS result;
        {
            platform::HeapFailureScope failure(n);
            result = KRV_SearchKeyListAppend(keys, kKeys[4]);
        }
        if (result == 0) {
            break;
        }
        ++failures;
        EXPECT_EQ(result, 10554);
        // A failed append must not count its key, whichever of its allocations was refused.
        EXPECT_EQ(listElementCount(kKeysAnsi, keys), 4u);
        ASSERT_LT(n, 10u);
    }
    EXPECT_GE(failures, 2);
    ASSERT_EQ(listElementCount(kKeysAnsi, keys), 5u);
    std::string key;
    // Reads all five back in order, since the growth moved the first four into new storage and the
    // failed tries must not have disturbed them.
    for (uint32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(searchKeyCopy(keys, i, &key));
        EXPECT_EQ(key, kKeys[i]);
    }
    KRV_SearchKeyListDispose(keys);
}

// Starts are counted, and the fixture already holds one. The first terminate only takes back the
// start made here, and the second one clears the registries. Nothing is disposed by hand before
// that, so the test shows the library does it.
TEST_F(RegistryExportsTest, FinalTerminateFreesWhatIsStillRegistered) {
    KRV_SEARCHKEYLIST keys = nullptr;
    KRV_SEARCHKEYLIST wideKeys = nullptr;
    ASSERT_EQ(KRV_SearchKeyListCreate(&keys), 0);
    ASSERT_EQ(KRV_SearchKeyListCreateW(&wideKeys), 0);
    ASSERT_EQ(KRV_SearchKeyListAppend(keys, "Laser"), 0);
    ASSERT_EQ(KRV_SearchKeyListAppendW(wideKeys, KRV_W("Laser")), 0);
    KRV_PRINTERLIST printers = listCreateAndRegister(kPrintersAnsi);
    KRV_PRINTERLIST widePrinters = listCreateAndRegister(kPrintersWide);
    ASSERT_TRUE(printerListAddEntry(printers, "Printer", &kAddress));
    ASSERT_TRUE(printerListAddEntry(widePrinters, KRV_W("Printer"), &kAddress));
    PrinterAddress* first = addressRegistryAddCopy(kAddress);
    PrinterAddress* second = addressRegistryAddCopy(kAddress);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Brings the count to two, so that a terminate which isn't the last can be seen to keep the
    // objects.
    ASSERT_EQ(KRV_Initialize(), 0);
    KRV_Terminate();
    EXPECT_EQ(KRV_PrinterListGetCount(printers), 1u) << "only the last terminate frees";
    KRV_Terminate();
    // Asked through the registries, because the library is stopped and the exports would refuse
    // whether or not the objects were gone.
    EXPECT_EQ(listElementCount(kKeysAnsi, keys), 0u);
    EXPECT_EQ(listElementCount(kPrintersWide, widePrinters), 0u);
    EXPECT_FALSE(addressRegistryContains(first));
    EXPECT_FALSE(addressRegistryContains(second));

    // After a new start the old handles are refused, and disposing them does nothing.
    ASSERT_EQ(KRV_Initialize(), 0);
    EXPECT_EQ(KRV_SearchKeyListAppend(keys, "Ink"), 10553);
    EXPECT_EQ(KRV_SearchKeyListAppendW(wideKeys, KRV_W("Ink")), 10553);
    EXPECT_EQ(KRV_PrinterListGetCount(printers), 0u);
    KRV_SearchKeyListDispose(keys);
    KRV_PrinterListDisposeW(widePrinters);
    KRV_PrinterAddressDispose(first);
}

// How the stale-handle test makes, tries and disposes the handles of one kind.
struct HandleKind {
    const char* name;
    // Gives null when the object can't be made or, for the printer list, can't be filled.
    void* (*create)();
    // For the key lists this is a real append. If an old handle led to the live list, the key
    // would land there and intact would see it.
    bool (*refused)(void* stale);     // the stale handle is refused (10553, count 0, not registered)
    bool (*intact)(void* live);       // the newest object is whole and registered
    void (*dispose)(void* handle);
};

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// HandleKind. All disposals go through the exports; creation uses the registries for printer lists
// and addresses.
const HandleKind kHandleKinds[] = {
    {"ANSI search-key list",
     [] { KRV_SEARCHKEYLIST list = nullptr; return KRV_SearchKeyListCreate(&list) == 0 ? list : nullptr; },
     [](void* stale) { return KRV_SearchKeyListAppend(stale, "Stale") == 10553; },
     [](void* live) { return listElementCount(kKeysAnsi, live) == 0 && KRV_SearchKeyListAppend(live, "Live") == 0; },
     [](void* list) { KRV_SearchKeyListDispose(list); }},
    {"wide search-key list",
     [] { KRV_SEARCHKEYLIST list = nullptr; return KRV_SearchKeyListCreateW(&list) == 0 ? list : nullptr; },
     [](void* stale) { return KRV_SearchKeyListAppendW(stale, KRV_W("Stale")) == 10553; },
     [](void* live) {
         // A count of 0 alone would also fit a disposed list. The append that follows succeeds
         // only if the list is still registered.
         return listElementCount(kKeysWide, live) == 0 && KRV_SearchKeyListAppendW(live, KRV_W("Live")) == 0;
     },
     [](void* list) { KRV_SearchKeyListDisposeW(list); }},
    {"printer list",
     [] {
         void* list = listCreateAndRegister(kPrintersAnsi);
         // The one entry makes a live list count 1, so it can be told from the 0 that a refused
         // handle gives.
         return list && printerListAddEntry(list, "Printer", &kAddress) ? list : nullptr;
     },
     [](void* stale) { return KRV_PrinterListGetCount(stale) == 0; },
     [](void* live) { return KRV_PrinterListGetCount(live) == 1; },
     [](void* list) { KRV_PrinterListDispose(list); }},
    {"printer address",
     [] { return static_cast<void*>(addressRegistryAddCopy(kAddress)); },
     [](void* stale) { return !addressRegistryContains(static_cast<PrinterAddress*>(stale)); },
     [](void* live) { return addressRegistryContains(static_cast<PrinterAddress*>(live)); },
     [](void* address) { KRV_PrinterAddressDispose(static_cast<PrinterAddress*>(address)); }},
};

// A disposed handle never reaches a newer object of its kind, however often the allocator would reuse the
// memory: each round makes one object, tries every handle disposed before (refused, and ignored by a
// dispose), checks the new object is untouched, and disposes it.
TEST_F(RegistryExportsTest, StaleHandlesNeverReachNewerListsOrAddresses) {
    // Each round tries all the earlier handles, so 1000 rounds make 0 + 1 + ... + 999 = 499500
    // tries for each kind.
    constexpr int kRounds = 1000;
    for (const HandleKind& kind : kHandleKinds) {
        SCOPED_TRACE(kind.name);
        std::vector<void*> stale;
        for (int round = 0; round < kRounds; ++round) {
            void* live = kind.create();
            ASSERT_NE(live, nullptr) << "round " << round;
            for (void* old : stale) {
                // Also fails if create hands out a value that was used before, since the old
                // handle would then name the live object.
                ASSERT_TRUE(kind.refused(old)) << "round " << round;
                kind.dispose(old);
            }
            // Has to follow the loop over the old handles, because it looks for damage they may
            // have done.
            ASSERT_TRUE(kind.intact(live)) << "round " << round;
            kind.dispose(live);
            // Only the pointer value is kept; the object behind it is already gone.
            stale.push_back(live);
        }
    }
}

// Creating lists and addresses while the index grows: any failed allocation gives 10554 (or null) and
// leaves nothing behind, including the index's own storage.
TEST_F(RegistryExportsTest, IndexGrowthThatFailsGives10554AndLeavesNothing) {
    // Each full pass registers 40 lists and 40 addresses side by side, so up to 80 objects exist
    // at once.
    constexpr int kLists = 40;  // enough for the index to grow several times
    WalkAllocationFailures([] {
        std::vector<KRV_SEARCHKEYLIST> made;
        std::vector<PrinterAddress*> addresses;
        bool ok = true;
        for (int i = 0; i < kLists && ok; ++i) {
            KRV_SEARCHKEYLIST list = nullptr;
            const KRV_STATUS status = KRV_SearchKeyListCreateW(&list);
            if (status != 0) {
                // The failure may hit the list itself or the growth of the index; the caller sees
                // the same status and a null list for both.
                EXPECT_EQ(status, 10554);
                EXPECT_EQ(list, nullptr);
                ok = false;
                break;
            }
            made.push_back(list);
            PrinterAddress* address = addressRegistryAddCopy(kAddress);
            if (!address) {
                ok = false;
                break;
            }
            addresses.push_back(address);
        }
        // Runs after a failure as well as after a full pass. Everything handed out is disposed
        // here, so whatever the leak check still finds was left by the failed call.
        for (KRV_SEARCHKEYLIST list : made) {
            KRV_SearchKeyListDisposeW(list);
        }
        for (PrinterAddress* address : addresses) {
            KRV_PrinterAddressDispose(address);
        }
        // True only when all 40 rounds went through without a failed allocation.
        return ok;
    });
}

}  // namespace
