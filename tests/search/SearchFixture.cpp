// Helpers of the search tests.
#include "SearchFixture.h"

// Builds the key lists and the described printers that search tests start from, and reads result
// lists back as plain strings. The ANSI and wide helpers run the same steps through the two sets
// of library calls. Their checks are EXPECT, which lets a helper that returns a value go on after
// a failure.
KRV_SEARCHKEYLIST SearchTest::Keys(std::initializer_list<const char*> keys) {
    KRV_SEARCHKEYLIST list = nullptr;
    EXPECT_EQ(KRV_SearchKeyListCreate(&list), 0);
    for (const char* key : keys) {
        EXPECT_EQ(KRV_SearchKeyListAppend(list, key), 0);
    }
    return list;
}

KRV_SEARCHKEYLIST SearchTest::WideKeys(std::initializer_list<const KRV_WCHAR*> keys) {
    KRV_SEARCHKEYLIST list = nullptr;
    EXPECT_EQ(KRV_SearchKeyListCreateW(&list), 0);
    for (const KRV_WCHAR* key : keys) {
        EXPECT_EQ(KRV_SearchKeyListAppendW(list, key), 0);
    }
    return list;
}

std::vector<std::string> SearchTest::EntryNames(KRV_PRINTERLIST list) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < KRV_PrinterListGetCount(list); ++i) {
        // A fresh zeroed buffer for each entry: if a call writes nothing, the name reads as empty
        // instead of repeating the previous one.
        std::vector<char> buffer(1025, '\0');
        EXPECT_EQ(KRV_PrinterListGetAddress(list, i, buffer.data(), nullptr), 0);
        names.emplace_back(buffer.data());
    }
    return names;
}

std::vector<std::basic_string<KRV_WCHAR>> SearchTest::WideEntryNames(KRV_PRINTERLIST list) {
    std::vector<std::basic_string<KRV_WCHAR>> names;
    for (uint32_t i = 0; i < KRV_PrinterListGetCountW(list); ++i) {
        std::vector<KRV_WCHAR> buffer(1025, 0);
        EXPECT_EQ(KRV_PrinterListGetAddressW(list, i, buffer.data(), nullptr), 0);
        names.emplace_back(buffer.data());
    }
    return names;
}

// ipPort has to be the same string in the port, its registry key and the printer, as it links
// "Office Laser" to 10.0.0.5. COM7, LPT1 and LPT2 are used by printers but not described as ports.
void DescribeOffice(SpoolerSetup& setup, const std::string& ipPort) {
    setup.Port(ipPort, "TCPMON.DLL", "Standard TCP/IP Port")
        .Registry("Standard TCP/IP Port", ipPort, "IPAddress", "10.0.0.5")
        .Port("USB001", "USB Monitor", "Virtual printer port for USB")
        .Port("http://nohost.invalid/p", "Internet Port", "")
        .Printer("Office Laser", ipPort, "Morvek LaserDrive 5000")
        .Printer("Desk Jet", "USB001", "Morvek InkDrive")
        .Printer("Broken", "COM7", "Morvek LaserDrive")
        .Printer("\\\\server\\shared", "LPT2", "Morvek LaserDrive")
        .Printer("Web", "http://nohost.invalid/p", "Morvek LaserDrive")
        .Printer("No Driver", "LPT1", "");
    // The calls above only record; this publishes them.
    setup.Apply();
}
