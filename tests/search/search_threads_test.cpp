// Two threads searching installed printers, reading entries and creating printer addresses at once,
// with host names resolved on both (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "KRVSRVC/InstalledPrinters.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "SearchFixture.h"

namespace {

// Adds nothing to SearchTest; the test puts its own three printers in place.
class PrinterSearchThreads : public SearchTest {};

TEST_F(PrinterSearchThreads, SearchesAndAddressesOnTwoThreads) {
    SpoolerSetup setup;
    // The port and its HostName registry value are both filed under this string, so they must use
    // the same one.
    const std::string ipPort = UniquePortName("IP_NAME");
    // Two printers lead to localhost by different routes, one through the HostName value and one
    // through the URL in its port name; the USB printer names no host. All three driver names
    // contain "Drive", the key both threads search for.
    setup.Port(ipPort, "", "Standard TCP/IP Port")
        .Registry("Standard TCP/IP Port", ipPort, "HostName", "localhost")
        .Port("http://localhost/p", "Internet Port", "")
        .Printer("Named Laser", ipPort, "Morvek LaserDrive")
        .Printer("Web Laser", "http://localhost/p", "Morvek LaserDrive")
        .Printer("Desk Jet", "USB001", "Morvek InkDrive");
    setup.Apply();

    constexpr int kRounds = 20;
    std::atomic<int> failures{0};
    // Each thread gets its own copy of the lambda, but both copies refer to the same failures
    // counter, which is why it is atomic and why the joins must come before the test returns.
    auto work = [&](bool wide) {
        for (int round = 0; round < kRounds; ++round) {
            KRV_SEARCHKEYLIST keys = nullptr;
            KRV_PRINTERLIST list = nullptr;
            bool ok = false;
            // The chain stops at the first call that fails, and the handles not yet made stay null
            // for the disposals below.
            if (wide) {
                ok = KRV_SearchKeyListCreateW(&keys) == 0 && KRV_SearchKeyListAppendW(keys, KRV_W("Drive")) == 0 &&
                     KRV_PrinterListCreateW(KRV_W("SystemInstalled"), nullptr, keys, &list) == 0 &&
                     KRV_PrinterListGetCountW(list) == 3;
            } else {
                ok = KRV_SearchKeyListCreate(&keys) == 0 && KRV_SearchKeyListAppend(keys, "Drive") == 0 &&
                     KRV_PrinterListCreate("SystemInstalled", nullptr, keys, &list) == 0 &&
                     KRV_PrinterListGetCount(list) == 3;
            }
            PrinterAddress* entry = nullptr;
            // The parentheses make the comparison with 0 apply to whichever form was called.
            ok = ok && (wide ? KRV_PrinterListGetAddressW(list, 0, nullptr, &entry)
                             : KRV_PrinterListGetAddress(list, 0, nullptr, &entry)) == 0;
            // Reading through entry relies on the short circuit: it is reached when the call above
            // has answered 0.
            ok = ok && addressIpv4(*entry) == (std::array<uint8_t, 4>{127, 0, 0, 1});
            wide ? KRV_PrinterListDisposeW(list) : KRV_PrinterListDispose(list);
            wide ? KRV_SearchKeyListDisposeW(keys) : KRV_SearchKeyListDispose(keys);
            KRV_PrinterAddressDispose(entry);

            PrinterAddress* address = nullptr;
            // The ANSI thread asks for "named laser" while the printer is "Named Laser", so the
            // lookup has to ignore case.
            ok = ok && (wide ? KRV_PrinterAddressCreateW(nullptr, KRV_W("Web Laser"), nullptr, nullptr, &address)
                             : KRV_PrinterAddressCreate(nullptr, "named laser", nullptr, nullptr, &address)) == 0;
            KRV_PrinterAddressDispose(address);
            PrinterAddress url{};
            ok = ok && addressFromInternetPortUrl("http://localhost:8080/x", &url);
            // A round adds at most 1 however many of its steps went wrong, so two threads of 20
            // rounds can reach 40.
            if (!ok) {
                failures.fetch_add(1);
            }
        }
    };
    std::thread first(work, false);
    std::thread second(work, true);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
