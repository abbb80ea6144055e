// Port resolution: the monitor and description rules in order with their registry values, the port-name
// rules, the resolution of an installed printer's port, and Internet port URLs.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "KRVSRVC/InstalledPrinters.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "LeakCheck.h"
#include "SpoolerSetup.h"
#include "platform/spooler.h"

namespace {

using Ipv4 = std::array<uint8_t, 4>;

// One value under a monitor's or description's registry key. The port is not part of it: the test
// takes it from the PortCase, because the name may be replaced at run time.
struct RegistryValue {
    const char* monitorKey;
    const char* name;
    std::string text;
};

// One port: whether it is listed (with monitor and description), its registry values, and what it
// resolves to (kind 0: nothing).
struct PortCase {
    const char* what;
    // When false, the port is not added to the spooler's list, and monitor and description are not
    // used.
    bool listed;
    // For cases with registry values this is just the stem from which the test makes a unique
    // name.
    std::string port;
    const char* monitor;
    const char* description;
    // An empty vector also tells the test to keep the port name exactly as written, which the name
    // rules depend on.
    std::vector<RegistryValue> values;
    uint16_t kind;
    Ipv4 ipv4;
    std::string portName;  // for port kinds
};

// 260 bytes that would give 10.7.7.7 if read whole (the address may be followed by a blank and more).
const std::string kLongValue = "10.7.7.7 " + std::string(260 - 9, 'a');

// Rows with a monitor or description test which registry key and value are read, and in what
// order; the later ones test the name rules. Those recognise the LPT, USB and MVK1394 names with
// case, so "usb001" gives nothing, and cut a name at 20 characters: "USB_ABCDEFGHIJKLMNOPQRS" has
// 23 and loses its last three. No row with registry values expects a port kind, so renaming its
// port cannot upset the expected portName.
std::vector<PortCase> PortCases() {
    return {
        {"description Standard TCP/IP Port, IPAddress", true, "IP", "Any Monitor", "Standard TCP/IP Port",
         {{"Standard TCP/IP Port", "IPAddress", "10.1.2.3"}}, KRV_ADDR_IP, {10, 1, 2, 3}, ""},
        {"empty IPAddress falls back to HostName (case of the description ignored)", true, "IP", "",
         "standard tcp/ip port",
         {{"standard tcp/ip port", "IPAddress", ""}, {"standard tcp/ip port", "HostName", "localhost"}},
         KRV_ADDR_IP, {127, 0, 0, 1}, ""},
        {"monitor TCPMON.DLL reads the Standard TCP/IP Port key", true, "IP", "tcpmon.dll", "Something",
         {{"Standard TCP/IP Port", "HostName", "10.0.0.9"}}, KRV_ADDR_IP, {10, 0, 0, 9}, ""},
        {"monitor Morvek LPR 2.0", true, "LPR", "Morvek LPR 2.0", "",
         {{"Morvek LPR 2.0", "Server Name", "192.168.7.7"}}, KRV_ADDR_IP, {192, 168, 7, 7}, ""},
        {"description Morvek Nimbrel LPR Port", true, "NIM", "x", "Morvek Nimbrel LPR Port",
         {{"Morvek Nimbrel LPR Port", "PrinterAddr", "172.16.1.1"}}, KRV_ADDR_IP, {172, 16, 1, 1}, ""},
        {"monitor Morvek LPR Port, a host name", true, "LPR", "Morvek LPR Port", "",
         {{"Morvek LPR Port", "Server Name", "localhost"}}, KRV_ADDR_IP, {127, 0, 0, 1}, ""},
        {"monitor and description empty read the LPR Port key", true, "BARE", "", "",
         {{"LPR Port", "Server Name", "10.9.9.9"}}, KRV_ADDR_IP, {10, 9, 9, 9}, ""},
        {"rule 1 comes before rule 3: the monitor's key is not read", true, "ORDER", "Morvek LPR 2.0",
         "Standard TCP/IP Port", {{"Morvek LPR 2.0", "Server Name", "10.3.3.3"}}, 0, {}, ""},
        {"a name that does not resolve", true, "NOHOST", "", "Standard TCP/IP Port",
         {{"Standard TCP/IP Port", "HostName", "nohost.invalid"}}, 0, {}, ""},
        {"a value of 260 bytes is refused; the next value is read", true, "LONG", "", "Standard TCP/IP Port",
         {{"Standard TCP/IP Port", "IPAddress", kLongValue}, {"Standard TCP/IP Port", "HostName", "10.2.2.2"}},
         KRV_ADDR_IP, {10, 2, 2, 2}, ""},
        {"only the value's own name counts", true, "NAME", "", "Standard TCP/IP Port",
         {{"Standard TCP/IP Port", "Server Name", "10.4.4.4"}}, 0, {}, ""},
        {"Internet Port parses the port name", true, "http://10.5.6.7/printers/x", "Internet Port", "", {},
         KRV_ADDR_IP, {10, 5, 6, 7}, ""},
        {"an unknown monitor falls to the name rules", true, "USB001", "Other Monitor", "Other", {},
         KRV_ADDR_LOCAL_PORT, {}, "USB001"},
        {"a failed registry lookup falls to the name rules", true, "USB_LPR", "Morvek LPR Port", "", {},
         KRV_ADDR_LOCAL_PORT, {}, "USB_LPR"},
        {"empty monitor and description without a value: name rules", true, "LPT1", "", "", {},
         KRV_ADDR_LOCAL_PORT, {}, "LPT1"},
        {"an unlisted LPT port", false, "LPT2", "", "", {}, KRV_ADDR_LOCAL_PORT, {}, "LPT2"},
        {"an unlisted IEEE 1394 port", false, "MVK1394_0", "", "", {}, KRV_ADDR_IEEE1394, {}, "MVK1394_0"},
        {"name rules compare with case", false, "usb001", "", "", {}, 0, {}, ""},
        {"a name of 20 characters", false, "LPT_ABCDEFGHIJKLMNOP", "", "", {}, KRV_ADDR_LOCAL_PORT, {},
         "LPT_ABCDEFGHIJKLMNOP"},
        {"a longer name is cut to 20 characters", false, "USB_ABCDEFGHIJKLMNOPQRS", "", "", {},
         KRV_ADDR_LOCAL_PORT, {}, "USB_ABCDEFGHIJKLMNOP"},
        {"an unknown name", false, "COM1", "", "", {}, 0, {}, ""},
    };
}

class PortResolutionTest : public LeakCheckedTest {};

// Each row runs against a SpoolerSetup of its own and is compared with the expected address byte
// for byte.
TEST_F(PortResolutionTest, RulesInOrderThenNameRules) {
    // The row is a copy because its port name may be rewritten below.
    for (PortCase row : PortCases()) {
        SCOPED_TRACE(row.what);
        SpoolerSetup setup;
        // Ports with registry values get names of their own: the registry is shared on Windows.
        if (!row.values.empty()) {
            // This has to come before the port and its registry values are added, since the lookup
            // finds the values by the port's name.
            row.port = UniquePortName(row.port);
        }
        if (row.listed) {
            // A decoy listed ahead of the port under test. Its description would select the
            // Standard TCP/IP Port key, so a lookup that took the first port instead of the one
            // with the right name would go wrong.
            setup.Port("OTHER", "", "Standard TCP/IP Port");
            setup.Port(row.port, row.monitor, row.description);
        }
        for (const RegistryValue& value : row.values) {
            setup.Registry(value.monitorKey, row.port, value.name, value.text);
        }
        setup.Apply();

        PrinterAddress address{};
        // Filling with 0xEE first makes any byte that the resolver leaves unwritten show up in the
        // comparison at the end.
        std::memset(&address, 0xEE, sizeof(address));
        const bool resolved = addressFromPortName(row.port.c_str(), &address);
        ASSERT_EQ(resolved, row.kind != 0);
        if (!resolved) {
            continue;
        }
        PrinterAddress expected{};
        if (row.kind == KRV_ADDR_IP) {
            expected = addressMakeIp(row.ipv4);
            // Pins the default port number by itself; the comparison below could not, because its
            // expected value comes from addressMakeIp.
            EXPECT_EQ(addressIpPort(address), 47545);
        } else {
            // The expected address is built from portName, which for the over-long row is already
            // the cut form.
            expected = addressMakePort(row.kind, row.portName);
            EXPECT_EQ(addressPortName(address), row.portName);
        }
        EXPECT_EQ(std::memcmp(&address, &expected, sizeof(address)), 0) << "every other byte is 0";
    }
}

// A port is found in the list without regard to ASCII case, the first of a name counting; a Shift-JIS
// trail byte is not a letter. The listed port reads its registry value; a port listed second under the
// asked name (an Internet port, which does not resolve) must not be the one found.
TEST_F(PortResolutionTest, ListedPortsFoundWithoutRegardToCase) {
    const std::string latin = UniquePortName("Laser_P");
    std::string upper = latin;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string sjis = UniquePortName("\x83\x41P");  // a double-byte character with the trail byte 'A'
    std::string sjisOther = sjis;
    sjisOther[1] = 'a';  // another character, not the first in lower case
    struct Row {
        const char* what;
        std::string listed;
        std::string asked;
        bool resolves;
    };
    const Row rows[] = {
        {"the same name", latin, latin, true},
        {"other letter case", latin, upper, true},
        {"the same double-byte name", sjis, sjis, true},
        {"a trail byte differing in case is another character", sjis, sjisOther, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SpoolerSetup setup;
        setup.Port(row.listed, "", "Standard TCP/IP Port")
            .Port(row.asked, "Internet Port", "")
            .Registry("Standard TCP/IP Port", row.asked, "IPAddress", "10.6.6.6");
        setup.Apply();
        PrinterAddress address{};
        ASSERT_EQ(addressFromPortName(row.asked.c_str(), &address), row.resolves);
        if (row.resolves) {
            EXPECT_EQ(addressIpv4(address), (Ipv4{10, 6, 6, 6}));
        }
    }
}

// Null arguments and a NetWare name are answered with false. LPT1 then resolves although this
// setup lists no ports, because its name alone is enough.
TEST_F(PortResolutionTest, MissingArgumentsAndTheEmptyPortList) {
    SpoolerSetup setup;
    PrinterAddress address{};
    EXPECT_FALSE(addressFromPortName(nullptr, &address));
    EXPECT_FALSE(addressFromPortName("LPT1", nullptr));
    EXPECT_FALSE(portAddressFromRegistry(nullptr, "IPAddress", "P", &address));
    EXPECT_FALSE(addressFromNetWareName("\\\\server\\queue", &address));
    // No port listed at all: the name rules still apply.
    ASSERT_TRUE(addressFromPortName("LPT1", &address));
    EXPECT_EQ(addressKind(address), KRV_ADDR_LOCAL_PORT);
}

// The URL ports make the function open the printer, while LPT1 is settled by its name without an
// open. A name starting with two backslashes, as port or as printer, is refused before any open.
TEST_F(PortResolutionTest, PortsOfInstalledPrinters) {
    SpoolerSetup setup;
    setup.Port("http://10.5.6.7/ipp", "Internet Port", "")
        .Port("http://nohost.invalid/ipp", "Internet Port", "")
        .Printer("Web Printer", "http://10.5.6.7/ipp", "Driver")
        .Printer("Lost Printer", "http://nohost.invalid/ipp", "Driver");
    setup.Apply();

    struct Row {
        const char* port;
        const char* printer;
        intptr_t result;
        // Whether a successful open is expected, with a matching close.
        bool opens;
    };
    // In the third row the printer is not installed, so no open succeeds, yet the URL still gives
    // the address and the result is 0. In the second the printer opens but the host cannot be
    // resolved, which gives KRV_ERR_OPEN_FAILED; the close is still due.
    const Row rows[] = {
        {"http://10.5.6.7/ipp", "Web Printer", 0, true},
        {"http://nohost.invalid/ipp", "Lost Printer", KRV_ERR_OPEN_FAILED, true},
        {"http://10.5.6.7/ipp", "Not Installed", 0, false},
        {"LPT1", "Printer", 0, false},
        {"COM1", "Printer", KRV_ERR_SEARCH_TYPE, false},
        {"LPT1", "\\\\server\\queue", KRV_ERR_NETWARE_NAME, false},
        {"\\\\server\\queue", "Printer", KRV_ERR_NETWARE_NAME, false},
        {"\\\\server\\queue", "\\\\server\\queue", KRV_ERR_NETWARE_NAME, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.port) + " of " + row.printer);
        // The counters keep running from row to row, so the test compares differences and not
        // totals.
        const uint64_t opens = platform::SpoolerOpenCount();
        const uint64_t closes = platform::SpoolerCloseCount();
        PrinterAddress address{};
        EXPECT_EQ(addressFromPortAndPrinter(row.port, row.printer, &address), row.result);
        EXPECT_EQ(platform::SpoolerOpenCount() - opens, row.opens ? 1u : 0u);
        EXPECT_EQ(platform::SpoolerCloseCount() - closes, row.opens ? 1u : 0u) << "every open printer is closed";
        if (row.result == 0 && std::string(row.port).starts_with("http")) {
            EXPECT_EQ(addressIpv4(address), (Ipv4{10, 5, 6, 7}));
        }
    }
    PrinterAddress address{};
    EXPECT_EQ(addressFromPortAndPrinter(nullptr, "P", &address), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(addressFromPortAndPrinter("LPT1", nullptr, &address), KRV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(addressFromPortAndPrinter("LPT1", "P", nullptr), KRV_ERR_BAD_ARGUMENT);
}

// A URL and the IPv4 address it must give. The address is not looked at when resolves is false.
struct UrlCase {
    std::string url;
    bool resolves;
    Ipv4 ipv4;
};

std::vector<UrlCase> UrlCases() {
    // The head is 16 characters long, so 243 letters make a URL of 259, the longest accepted, and
    // 244 make one of 260, which is refused.
    const std::string head = "http://10.1.2.3/";
    return {
        {"http://10.1.2.3/printers/p", true, {10, 1, 2, 3}},
        {"http://10.1.2.3:631/ipp", true, {10, 1, 2, 3}},
        {"http://localhost:631/ipp", true, {127, 0, 0, 1}},
        {"http://localhost/", true, {127, 0, 0, 1}},
        {"http://10.1.2.3", false, {}},
        {"http:///path", false, {}},
        {"http://", false, {}},
        {"ftp://10.1.2.3/", false, {}},
        {"HTTP://10.1.2.3/", false, {}},
        {"http://nohost.invalid/p", false, {}},
        {head + std::string(259 - head.size(), 'p'), true, {10, 1, 2, 3}},
        {head + std::string(260 - head.size(), 'p'), false, {}},
        // A lead byte right before '/': no trail byte is '/', so the host ends there either way.
        {"http://localhost:80\x81/p", true, {127, 0, 0, 1}},
        {"http://localhost:80\xE0/p", true, {127, 0, 0, 1}},
        {"http://localhost:80\x83\x41/p", true, {127, 0, 0, 1}},
    };
}

TEST_F(PortResolutionTest, InternetPortUrls) {
#if defined(_WIN32)
    const char* languages[] = {nullptr};
#else
    const char* languages[] = {"0x0411", "0x0409"};
#endif
    for (const char* language : languages) {
        SCOPED_TRACE(language ? language : "system language");
        if (language) {
            SetSetting("KRV_SYSTEM_LANGID", language);
        }
        for (const UrlCase& row : UrlCases()) {
            SCOPED_TRACE(row.url);
            PrinterAddress address{};
            ASSERT_EQ(addressFromInternetPortUrl(row.url.c_str(), &address), row.resolves);
            if (row.resolves) {
                const PrinterAddress expected = addressMakeIp(row.ipv4);
                EXPECT_EQ(std::memcmp(&address, &expected, sizeof(address)), 0);
            }
        }
    }
    SetSetting("KRV_SYSTEM_LANGID", "");
    PrinterAddress address{};
    EXPECT_FALSE(addressFromInternetPortUrl(nullptr, &address));
    EXPECT_FALSE(addressFromInternetPortUrl("http://10.1.2.3/", nullptr));
}

}  // namespace
