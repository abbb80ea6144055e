// The printer-search exports: refusals, search types and their letter case, "SystemInstalled" in both
// forms, entries with display names and address copies, and the address of an installed printer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRVSRVC/InstalledPrinters.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/Registries.h"
#include "SearchFixture.h"
#include "platform/text.h"
#include "siblings/krvsys6/krvsys6.h"

namespace {

using WideName = std::basic_string<KRV_WCHAR>;

using PrinterSearchTest = OfficeSearchTest;

// Derives from LeakCheckedTest and not from the search fixture, because these tests need the
// library as it is before it has been started.
class PrinterSearchBeforeStartTest : public LeakCheckedTest {};

// The -1 comes ahead of the argument checks. After the start, a null list gives
// KRV_ERR_BAD_ARGUMENT and a null key list gives 0; here both give -1. The out pointers stay null
// as well.
TEST_F(PrinterSearchBeforeStartTest, EveryExportAnswersMinusOne) {
    KRV_PRINTERLIST list = nullptr;
    PrinterAddress* address = nullptr;
    EXPECT_EQ(KRV_PrinterListCreate("SystemInstalled", nullptr, nullptr, &list), -1);
    EXPECT_EQ(KRV_PrinterListCreateW(KRV_W("SystemInstalled"), nullptr, nullptr, &list), -1);
    EXPECT_EQ(KRV_PrinterListGetAddress(nullptr, 0, nullptr, nullptr), -1);
    EXPECT_EQ(KRV_PrinterListGetAddressW(nullptr, 0, nullptr, nullptr), -1);
    EXPECT_EQ(KRV_PrinterAddressCreate(nullptr, "Office Laser", nullptr, nullptr, &address), -1);
    EXPECT_EQ(KRV_PrinterAddressCreateW(nullptr, KRV_W("Office Laser"), nullptr, nullptr, &address), -1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(address, nullptr);
}

// Separates three cases that are easy to mix up: a null key list, which succeeds without making a
// list; a key list of the wrong form or unknown to the library, which makes an empty list; and a
// valid but empty key list, which also makes an empty list.
TEST_F(PrinterSearchTest, ArgumentsAndKeyLists) {
    int sentinel = 0;
    KRV_PRINTERLIST list = &sentinel;
    EXPECT_EQ(KRV_PrinterListCreate(nullptr, nullptr, Keys({"Laser"}), &list), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_PrinterListCreate("SystemInstalled", nullptr, Keys({"Laser"}), nullptr), KRV_ERR_BAD_ARGUMENT);
    // The result is 0 although the out pointer is not written, so a caller cannot take 0 alone as
    // proof that it has a list.
    EXPECT_EQ(KRV_PrinterListCreate("SystemInstalled", nullptr, nullptr, &list), 0);
    EXPECT_EQ(list, &sentinel) << "a null key list makes nothing";
    EXPECT_EQ(KRV_PrinterListCreateW(KRV_W("SystemInstalled"), nullptr, nullptr, &list), 0);
    EXPECT_EQ(list, &sentinel);

    // A key list that is not registered in the search's form matches nothing.
    int foreign = 0;
    // The first pointer belongs to no list at all. The second is a real key list, but a wide one,
    // and the search it is given to is the ANSI one.
    const KRV_SEARCHKEYLIST unregistered[] = {&foreign, WideKeys({KRV_W("Laser")})};
    for (KRV_SEARCHKEYLIST keys : unregistered) {
        ASSERT_EQ(KRV_PrinterListCreate("SystemInstalled", nullptr, keys, &list), 0);
        EXPECT_EQ(KRV_PrinterListGetCount(list), 0u);
        KRV_PrinterListDispose(list);
    }
    ASSERT_EQ(KRV_PrinterListCreate("SystemInstalled", nullptr, Keys({}), &list), 0);
    EXPECT_EQ(KRV_PrinterListGetCount(list), 0u) << "an empty key list gives an empty list";
    KRV_PrinterListDispose(list);
}

// The ANSI form ignores letter case for all the types. The wide form does so too, except for
// "SystemInstalled", which it takes in exactly that spelling. The whole name has to match, so
// "TCP" and "SystemInstalledX" are refused.
TEST_F(PrinterSearchTest, SearchTypesAndTheirLetterCase) {
    // The "local" row needs a port that can be probed, because a Local search without one answers
    // KRV_ERR_BAD_ARGUMENT.
    setup_.Port("LPT1", "", "");
    setup_.Apply();
    // The TCPIP searches refuse null parameters, so every row passes a block of zeros.
    const uint32_t parameters[3] = {0, 0, 0};
    struct Row {
        const char* type;
        intptr_t ansi;
        intptr_t wide;
    };
    const Row rows[] = {
        {"SystemInstalled", 0, 0},
        {"systeminstalled", 0, KRV_ERR_SEARCH_TYPE},
        {"SYSTEMINSTALLED", 0, KRV_ERR_SEARCH_TYPE},
        {"tcpip", 0, 0},
        {"TCPIP_NORETRY", 0, 0},
        {"netware", 0, 0},
        {"NetWare_noretry", 0, 0},
        {"local", 0, 0},
        {"SystemInstalledX", KRV_ERR_SEARCH_TYPE, KRV_ERR_SEARCH_TYPE},
        {"TCP", KRV_ERR_SEARCH_TYPE, KRV_ERR_SEARCH_TYPE},
        {"", KRV_ERR_SEARCH_TYPE, KRV_ERR_SEARCH_TYPE},
    };
    const KRV_SEARCHKEYLIST keys = Keys({"Laser"});
    const KRV_SEARCHKEYLIST wideKeys = WideKeys({KRV_W("Laser")});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // The sentinel is put back before each call, so that a failing search has to clear the
        // pointer itself.
        int sentinel = 0;
        KRV_PRINTERLIST list = &sentinel;
        EXPECT_EQ(KRV_PrinterListCreate(row.type, parameters, keys, &list), row.ansi);
        EXPECT_EQ(list != nullptr, row.ansi == 0) << "a failed search leaves no list";
        KRV_PrinterListDispose(list);
        // Widening character by character is enough because the type names are plain ASCII.
        const WideName wideType(row.type, row.type + std::strlen(row.type));
        list = &sentinel;
        EXPECT_EQ(KRV_PrinterListCreateW(wideType.c_str(), parameters, wideKeys, &list), row.wide);
        EXPECT_EQ(list != nullptr, row.wide == 0);
        KRV_PrinterListDisposeW(list);
    }
}

// Keys are compared with the driver name: "Drive" finds both printers although neither display
// name contains it. The comparison respects case, one matching key is enough, and a printer is
// listed once even when the search has several keys.
TEST_F(PrinterSearchTest, SystemInstalledMatchesDriverNamesInBothForms) {
    struct Row {
        std::vector<const char*> keys;
        std::vector<std::string> names;  // display names in list order
    };
    const Row rows[] = {
        {{"Laser"}, {"Office Laser (10.0.0.5)"}},
        {{"Drive"}, {"Office Laser (10.0.0.5)", "Desk Jet (USB001)"}},
        {{"Drive 50"}, {"Office Laser (10.0.0.5)"}},
        {{"laser"}, {}},
        {{"Ink", "Morvek"}, {"Office Laser (10.0.0.5)", "Desk Jet (USB001)"}},
        {{"Nothing"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys.front());
        KRV_SEARCHKEYLIST keys = nullptr;
        KRV_SEARCHKEYLIST wideKeys = nullptr;
        ASSERT_EQ(KRV_SearchKeyListCreate(&keys), 0);
        ASSERT_EQ(KRV_SearchKeyListCreateW(&wideKeys), 0);
        // Each key goes into both lists in the same order, so the two searches differ in nothing
        // but their form.
        for (const char* key : row.keys) {
            const WideName wide(key, key + std::strlen(key));
            ASSERT_EQ(KRV_SearchKeyListAppend(keys, key), 0);
            ASSERT_EQ(KRV_SearchKeyListAppendW(wideKeys, wide.c_str()), 0);
        }
        KRV_PRINTERLIST list = nullptr;
        ASSERT_EQ(KRV_PrinterListCreate("SystemInstalled", nullptr, keys, &list), 0);
        EXPECT_EQ(EntryNames(list), row.names);
        KRV_PRINTERLIST wideList = nullptr;
        ASSERT_EQ(KRV_PrinterListCreateW(KRV_W("SystemInstalled"), nullptr, wideKeys, &wideList), 0)
            << "printers whose ports do not resolve are skipped in the wide form too";
        // The wide names are derived from the ANSI ones, so both forms are held to the same
        // printers in the same order.
        std::vector<WideName> expected;
        for (const std::string& name : row.names) {
            expected.emplace_back(name.begin(), name.end());
        }
        EXPECT_EQ(WideEntryNames(wideList), expected);
        KRV_PrinterListDispose(list);
        KRV_PrinterListDisposeW(wideList);
        KRV_SearchKeyListDispose(keys);
        KRV_SearchKeyListDisposeW(wideKeys);
    }
}

// Finding nothing is a success here: the result is 0 with an empty list. Asking for the address of
// one named printer in the same state gives KRV_ERR_BAD_ARGUMENT instead.
TEST_F(PrinterSearchTest, NoPrinterInstalledGivesAnEmptyList) {
    // A new setup with no printers takes the place of the fixture's for as long as it lives.
    SpoolerSetup empty;
    KRV_PRINTERLIST list = nullptr;
    ASSERT_EQ(KRV_PrinterListCreate("SystemInstalled", nullptr, Keys({"Laser"}), &list), 0);
    EXPECT_EQ(KRV_PrinterListGetCount(list), 0u);
    ASSERT_EQ(KRV_PrinterListCreateW(KRV_W("SystemInstalled"), nullptr, WideKeys({KRV_W("Laser")}), &list), 0);
    EXPECT_EQ(KRV_PrinterListGetCountW(list), 0u);
}

// Ownership is the point: the address handed out is a registered copy that belongs to the caller,
// who disposes of each one separately, before or after the list.
TEST_F(PrinterSearchTest, EntriesGiveRegisteredAddressCopies) {
    KRV_PRINTERLIST list = nullptr;
    ASSERT_EQ(KRV_PrinterListCreate("SystemInstalled", nullptr, Keys({"Drive"}), &list), 0);
    ASSERT_EQ(KRV_PrinterListGetCount(list), 2u);
    PrinterAddress* address = nullptr;
    // Valid indexes run from 0 to count - 1, so with two entries the index 2 is the first one
    // refused.
    EXPECT_EQ(KRV_PrinterListGetAddress(list, 2, nullptr, &address), KRV_ERR_BAD_ARGUMENT) << "index = count";
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(KRV_PrinterListGetAddress(nullptr, 0, nullptr, &address), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_PrinterListGetAddressW(list, 0, nullptr, &address), KRV_ERR_BAD_ARGUMENT)
        << "an ANSI list is not a wide one";
    // The name buffer is null here, which is allowed when just the address is wanted.
    ASSERT_EQ(KRV_PrinterListGetAddress(list, 0, nullptr, &address), 0);
    PrinterAddress* second = nullptr;
    ASSERT_EQ(KRV_PrinterListGetAddress(list, 0, nullptr, &second), 0);
    EXPECT_NE(address, second) << "each call makes a copy of its own";
    KRV_PrinterListDispose(list);

    ASSERT_TRUE(addressRegistryContains(address)) << "the copy outlives its list";
    const PrinterAddress expected = addressMakeIp({10, 0, 0, 5});
    EXPECT_EQ(std::memcmp(address, &expected, sizeof(expected)), 0);
    KRV_PrinterAddressDispose(address);
    KRV_PrinterAddressDispose(second);
    EXPECT_FALSE(addressRegistryContains(address));
}

// Entries are added directly to the lists instead of through a search, so that kinds which
// "SystemInstalled" does not produce here can be formatted too.
TEST_F(PrinterSearchTest, DisplayNamesByKindInBothForms) {
    PrinterAddress unknown{};
    // A kind that the formatting code does not know, used for the last row.
    addressSetKind(unknown, 50689);
    struct Row {
        PrinterAddress address;
        const char* name;
    };
    // An IPX address shows its six node bytes as 12 upper-case hex digits and leaves out the
    // network number 0x01020304. The IEEE 1394 name has 20 characters, the full length a port name
    // can have, so it must appear uncut.
    const Row rows[] = {
        {addressMakeIp({192, 168, 0, 10}), "Name (192.168.0.10)"},
        {addressMakePort(KRV_ADDR_LOCAL_PORT, "USB001"), "Name (USB001)"},
        {addressMakePort(KRV_ADDR_IEEE1394, "MVK1394_ABCDEFGHIJKL"), "Name (MVK1394_ABCDEFGHIJKL)"},
        {addressMakeIpx(0x01020304, {0x00, 0x11, 0x22, 0xAB, 0xCD, 0xEF}), "Name (001122ABCDEF)"},
        {unknown, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(addressKind(row.address));
        // Each form has a registry of its own; a list made in one is not accepted by the exports
        // of the other.
        void* list = listCreateAndRegister(ListRegistryId::kPrintersAnsi);
        void* wideList = listCreateAndRegister(ListRegistryId::kPrintersWide);
        ASSERT_TRUE(printerListAddEntry(list, "Name", &row.address));
        ASSERT_TRUE(printerListAddEntry(wideList, KRV_W("Name"), &row.address));
        // Room for 1024 characters and the terminator, the most an export writes. The fill of 'x'
        // shows whether the buffer was touched.
        std::vector<char> buffer(1025, 'x');
        std::vector<KRV_WCHAR> wide(1025, u'x');
        ASSERT_EQ(KRV_PrinterListGetAddress(list, 0, buffer.data(), nullptr), 0);
        ASSERT_EQ(KRV_PrinterListGetAddressW(wideList, 0, wide.data(), nullptr), 0);
        // The call has returned 0 for the unknown kind as well, so a caller that needs a defined
        // name must initialise the buffer first.
        if (!row.name) {
            EXPECT_EQ(buffer[0], 'x') << "a kind without a display name leaves the buffer alone";
            EXPECT_EQ(wide[0], u'x');
        } else {
            EXPECT_STREQ(buffer.data(), row.name);
            EXPECT_EQ(WideName(wide.data()), WideName(row.name, row.name + std::strlen(row.name)));
        }
        KRV_PrinterListDispose(list);
        KRV_PrinterListDisposeW(wideList);
    }
}

TEST_F(PrinterSearchTest, DisplayNamesStopAt1024Characters) {
    const std::string name(1100, 'n');
    const WideName wideName(1100, u'n');
    const PrinterAddress address = addressMakeIp({10, 0, 0, 1});
    void* list = listCreateAndRegister(ListRegistryId::kPrintersAnsi);
    void* wideList = listCreateAndRegister(ListRegistryId::kPrintersWide);
    ASSERT_TRUE(printerListAddEntry(list, name.c_str(), &address));
    ASSERT_TRUE(printerListAddEntry(wideList, wideName.c_str(), &address));
    // The buffers are larger than the limit so that an overrun can be seen. Index 1024 takes the
    // terminator, and index 1025 must still hold the fill.
    std::vector<char> buffer(1100, 'x');
    std::vector<KRV_WCHAR> wide(1100, u'x');
    ASSERT_EQ(KRV_PrinterListGetAddress(list, 0, buffer.data(), nullptr), 0);
    ASSERT_EQ(KRV_PrinterListGetAddressW(wideList, 0, wide.data(), nullptr), 0);
    EXPECT_EQ(std::strlen(buffer.data()), 1024u);
    EXPECT_EQ(buffer[1025], 'x');
    EXPECT_EQ(WideName(wide.data()).size(), 1024u);
    EXPECT_EQ(wide[1025], u'x');
}

// The ANSI form finds a printer whatever the case of its name, the wide form wants the exact
// spelling. "Broken", the server name and "Web" end in the codes that addressFromPortAndPrinter
// gives for a port without an address, so a failed resolution is passed on unchanged.
TEST_F(PrinterSearchTest, AddressOfAnInstalledPrinter) {
    struct Row {
        const char* name;
        intptr_t ansi;
        intptr_t wide;
    };
    const Row rows[] = {
        {"Office Laser", 0, 0},
        {"office LASER", 0, KRV_ERR_BAD_ARGUMENT},
        {"Desk Jet", 0, 0},
        {"Broken", KRV_ERR_SEARCH_TYPE, KRV_ERR_SEARCH_TYPE},
        {"\\\\server\\shared", KRV_ERR_NETWARE_NAME, KRV_ERR_NETWARE_NAME},
        {"Web", KRV_ERR_OPEN_FAILED, KRV_ERR_OPEN_FAILED},
        {"Not Installed", KRV_ERR_BAD_ARGUMENT, KRV_ERR_BAD_ARGUMENT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int sentinel = 0;
        // A non-null start value, so that the null check below proves the call cleared the
        // pointer.
        PrinterAddress* address = reinterpret_cast<PrinterAddress*>(&sentinel);
        EXPECT_EQ(KRV_PrinterAddressCreate(nullptr, row.name, nullptr, nullptr, &address), row.ansi);
        EXPECT_EQ(address != nullptr, row.ansi == 0) << "out is null unless the result is 0";
        if (address) {
            EXPECT_TRUE(addressRegistryContains(address));
            KRV_PrinterAddressDispose(address);
        }
        // The names in the table are ASCII, so they can be widened one character at a time.
        const WideName wideName(row.name, row.name + std::strlen(row.name));
        address = reinterpret_cast<PrinterAddress*>(&sentinel);
        EXPECT_EQ(KRV_PrinterAddressCreateW(nullptr, wideName.c_str(), nullptr, nullptr, &address), row.wide);
        EXPECT_EQ(address != nullptr, row.wide == 0);
        // Reached with null after a failure as well, which the disposal has to accept.
        KRV_PrinterAddressDispose(address);
    }
    PrinterAddress* address = nullptr;
    EXPECT_EQ(KRV_PrinterAddressCreate(nullptr, nullptr, nullptr, nullptr, &address), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_PrinterAddressCreate(nullptr, "Office Laser", nullptr, nullptr, nullptr), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(KRV_PrinterAddressCreateW(nullptr, nullptr, nullptr, nullptr, &address), KRV_ERR_BAD_ARGUMENT);

    // Hides the fixture's printers from here to the end of the test.
    SpoolerSetup empty;
    EXPECT_EQ(KRV_PrinterAddressCreate(nullptr, "Office Laser", nullptr, nullptr, &address), KRV_ERR_BAD_ARGUMENT)
        << "no printer installed at all";
    EXPECT_EQ(KRV_PrinterAddressCreateW(nullptr, KRV_W("Office Laser"), nullptr, nullptr, &address),
              KRV_ERR_BAD_ARGUMENT);
}

// Checks that names convert between the forms and that the ANSI name comparison works on whole
// double-byte characters.
TEST_F(PrinterSearchTest, ShiftJisPrinterNameThroughTheWideForms) {
    // The byte strings below mean these characters only in code page 932; under another one the
    // test would prove nothing.
    if (platform::AnsiCodePage() != 932) {
        GTEST_SKIP() << "the ANSI code page is not Shift-JIS";
    }
    // "プリンタ": the trail bytes 0x76 and 0x5E must not be taken for letters or symbols.
    const std::string name = "\x83\x76\x83\x8A\x83\x93\x83\x5E";
    // Four characters for the eight bytes above, two bytes to each.
    const WideName wideName = {0x30D7, 0x30EA, 0x30F3, 0x30BF};
    // The driver name contains "Drive 7", so the key used below picks out this printer.
    setup_.Printer(name, "LPT1", "Morvek LaserDrive 7");
    setup_.Apply();

    KRV_PRINTERLIST list = nullptr;
    ASSERT_EQ(KRV_PrinterListCreateW(KRV_W("SystemInstalled"), nullptr, WideKeys({KRV_W("Drive 7")}), &list), 0);
    EXPECT_EQ(WideEntryNames(list), std::vector<WideName>{wideName + KRV_W(" (LPT1)")});
    PrinterAddress* address = nullptr;
    ASSERT_EQ(KRV_PrinterAddressCreateW(nullptr, wideName.c_str(), nullptr, nullptr, &address), 0);
    EXPECT_EQ(addressPortName(*address), "LPT1");
    ASSERT_EQ(KRV_PrinterAddressCreate(nullptr, name.c_str(), nullptr, nullptr, &address), 0);
    // 0x83 0x76 and 0x83 0x56 are different characters, though 'v' and 'V' differ only in case.
    const std::string other = "\x83\x56\x83\x8A\x83\x93\x83\x5E";
    EXPECT_EQ(KRV_PrinterAddressCreate(nullptr, other.c_str(), nullptr, nullptr, &address), KRV_ERR_BAD_ARGUMENT);
}

#if !defined(_WIN32)
// Where the platform query reports no spooler, the ANSI enumerations go through the port library.
TEST_F(PrinterSearchTest, PortLibraryInPlaceOfTheSpooler) {
    // The same search must give the same printer by this route, and the following steps then make
    // the route fail.
    SetSetting("KRV_PLATFORM_KIND", "1");
    KRV_PRINTERLIST list = nullptr;
    EXPECT_EQ(KRV_PrinterListCreate("SystemInstalled", nullptr, Keys({"Laser"}), &list), 0);
    EXPECT_EQ(EntryNames(list), std::vector<std::string>{"Office Laser (10.0.0.5)"});

    // From here the port library's enumerations fail with this value. The search reports
    // KRV_ERR_NO_MEMORY, and portEnumLastError keeps 0x1234 & 0xFFF = 0x234.
    SysSetFailEnumerations(0x1234);
    list = nullptr;
    EXPECT_EQ(KRV_PrinterListCreate("SystemInstalled", nullptr, Keys({"Laser"}), &list), KRV_ERR_NO_MEMORY);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(portEnumLastError(), 0x234u) << "the low 12 bits of the port library's result";
    PrinterAddress* address = nullptr;
    EXPECT_EQ(KRV_PrinterAddressCreate(nullptr, "Office Laser", nullptr, nullptr, &address), KRV_ERR_NO_MEMORY);
    // The wide forms always ask the spooler for printers; ports are read through the ANSI enumeration,
    // so only the name rules still resolve.
    EXPECT_EQ(KRV_PrinterAddressCreateW(nullptr, KRV_W("Office Laser"), nullptr, nullptr, &address),
              KRV_ERR_SEARCH_TYPE);
    EXPECT_EQ(KRV_PrinterAddressCreateW(nullptr, KRV_W("Desk Jet"), nullptr, nullptr, &address), 0);
    KRV_PrinterAddressDispose(address);
    // Both switches are put back so that later tests enumerate through the spooler again.
    SysSetFailEnumerations(0);
    SetSetting("KRV_PLATFORM_KIND", nullptr);
}
#endif

}  // namespace
