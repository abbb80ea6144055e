// The platform's text and name services as the searches use them: ANSI and UTF-16 with the ANSI code
// page, the system language, dotted addresses and host names (from the tests' own answers, and from the
// system's resolver only for a name of the machine's hosts file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "HostAnswers.h"
#include "SpoolerSetup.h"
#include "WideText.h"
#include "platform/net.h"
#include "platform/text.h"

namespace {

using platform::WideText;

#if !defined(_WIN32)
// The first line of the file at path whose first word is key, the rest of that line; none when there is
// no such line or no file. Text after '#' is a comment.
std::optional<std::string> LineOf(const std::string& path, const std::string& key) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        line.resize(std::min(line.size(), line.find('#')));
        std::istringstream words(line);
        std::string first;
        if (words >> first && first == key) {
            std::string rest;
            std::getline(words, rest);
            return rest;
        }
    }
    return std::nullopt;
}
#endif

// The IPv4 address that the machine's hosts file gives "localhost" (its first line that names it), when
// the system's resolver reads that file before it asks a name server; none otherwise.
std::optional<platform::Ipv4Bytes> LocalhostOfHostsFile() {
#if defined(_WIN32)
    const char* root = std::getenv("SystemRoot");
    const std::string path = std::string(root ? root : "C:\\Windows") + "\\System32\\drivers\\etc\\hosts";
#else
    // Without a hosts line the C library asks a name server first.
    const auto sources = LineOf("/etc/nsswitch.conf", "hosts:");
    std::istringstream order(sources.value_or(""));
    std::string first;
    if (!(order >> first) || first != "files") {
        return std::nullopt;
    }
    const std::string path = "/etc/hosts";
#endif
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        line.resize(std::min(line.size(), line.find('#')));
        std::istringstream words(line);
        std::string address;
        if (!(words >> address) || std::count(address.begin(), address.end(), '.') != 3) {
            continue;
        }
        const uint32_t value = platform::Ipv4FromText(address.c_str());
        for (std::string name; value != 0xFFFFFFFFu && words >> name;) {
            if (name == "localhost") {
                return platform::Ipv4BytesOf(value);
            }
        }
    }
    return std::nullopt;
}

TEST(TextServicesTest, AnsiAndWideWithTheAnsiCodePage) {
    if (platform::AnsiCodePage() != 932) {
        GTEST_SKIP() << "the ANSI code page is not Shift-JIS";
    }
    struct Row {
        std::string ansi;
        WideText wide;
        bool converts;
    };
    const Row rows[] = {
        {"", {}, true},
        {"Printer 1", KRV_W("Printer 1"), true},
        {"\x83\x76\x83\x8A\x83\x93\x83\x5E", {0x30D7, 0x30EA, 0x30F3, 0x30BF}, true},
        {"\xB1\xB2", {0xFF71, 0xFF72}, true},  // half-width katakana are single bytes
        {"\x81", {}, false},                   // a lead byte without its trail byte
        {"\xFF", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ansi);
        WideText wide;
        ASSERT_EQ(platform::AnsiToWide(row.ansi, wide), row.converts);
        if (row.converts) {
            EXPECT_EQ(wide, row.wide);
            std::string back;
            ASSERT_TRUE(platform::WideToAnsi(wide, back));
            EXPECT_EQ(back, row.ansi);
        }
    }
    std::string ansi;
    EXPECT_FALSE(platform::WideToAnsi(WideText{0x00E9}, ansi)) << "e with acute has only a best fit";
    EXPECT_FALSE(platform::WideToAnsi(WideText{0xD83D, 0xDE00}, ansi));
}

#if !defined(_WIN32)
TEST(TextServicesTest, SettingsOfLinux) {
    EXPECT_EQ(platform::AnsiCodePage(), 932u);
    EXPECT_EQ(platform::SystemDefaultLangId(), 0x0411);
    SetSetting("KRV_ANSI_CODEPAGE", "1252");
    SetSetting("KRV_SYSTEM_LANGID", "0x0409");
    EXPECT_EQ(platform::AnsiCodePage(), 1252u);
    EXPECT_EQ(platform::SystemDefaultLangId(), 0x0409);
    WideText wide;
    ASSERT_TRUE(platform::AnsiToWide("\xE9", wide));
    EXPECT_EQ(wide, WideText{0x00E9});
    SetSetting("KRV_ANSI_CODEPAGE", "cp1252");
    SetSetting("KRV_SYSTEM_LANGID", "1033");
    EXPECT_EQ(platform::AnsiCodePage(), 932u) << "a setting that is not a number keeps the default";
    EXPECT_EQ(platform::SystemDefaultLangId(), 1033);
    SetSetting("KRV_ANSI_CODEPAGE", "");
    SetSetting("KRV_SYSTEM_LANGID", "");
}
#else
// The test command runs this program under wine with LC_ALL=ja_JP.UTF-8.
TEST(TextServicesTest, JapaneseLocaleUnderWine) {
    const char* locale = std::getenv("LC_ALL");
    if (!locale || std::string(locale) != "ja_JP.UTF-8") {
        GTEST_SKIP() << "not started with LC_ALL=ja_JP.UTF-8";
    }
    EXPECT_EQ(platform::SystemDefaultLangId(), 0x0411);
    EXPECT_EQ(platform::AnsiCodePage(), 932u);
}
#endif

TEST(NetServicesTest, DottedAddressesAndHostNames) {
    struct Row {
        const char* text;
        // Serves to tell two kinds of row apart: 0xFFFFFFFF expects exactly that answer, while 0
        // is no expected value but sends the check to bytes.
        uint32_t value;  // as it lies in memory, bytes a.b.c.d
        platform::Ipv4Bytes bytes;
    };
    // With fewer than four parts, the last part fills all remaining bytes: in "127.1" the 1
    // spreads over three bytes as 0, 0, 1, and in "10.1.2" the 2 becomes 0, 2. A part may also be
    // hex, so 0x7f is 127.
    const Row rows[] = {
        {"10.1.2.3", 0, {10, 1, 2, 3}},
        {"127.1", 0, {127, 0, 0, 1}},
        {"0x7f.0.0.1", 0, {127, 0, 0, 1}},
        {"255.255.255.255", 0xFFFFFFFFu, {}},
        {"10.1.2", 0, {10, 1, 0, 2}},
        {"host.example", 0xFFFFFFFFu, {}},
        {"10.1.2.3.4", 0xFFFFFFFFu, {}},
        {"300.1.2.3", 0xFFFFFFFFu, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const uint32_t value = platform::Ipv4FromText(row.text);
        if (row.value == 0xFFFFFFFFu) {
            EXPECT_EQ(value, 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(platform::Ipv4BytesOf(value), row.bytes);
        }
    }
    EXPECT_EQ(platform::Ipv4FromText(nullptr), 0xFFFFFFFFu);

    platform::Ipv4Bytes bytes{};
    ASSERT_TRUE(platform::ResolveHostIpv4("localhost", bytes));
    EXPECT_EQ(bytes, (platform::Ipv4Bytes{127, 0, 0, 1}));
    // The top-level name "invalid" is reserved and does not resolve.
    EXPECT_FALSE(platform::ResolveHostIpv4("nohost.invalid", bytes));
    EXPECT_FALSE(platform::ResolveHostIpv4("", bytes));
    EXPECT_FALSE(platform::ResolveHostIpv4(nullptr, bytes));
}

TEST(NetServicesTest, HostNamesFromTheTestsAnswers) {
    ScopedHostAnswers hosts({{"printer.test", {10, 20, 30, 40}}, {"twice.test", {10, 0, 0, 1}},
                             {"TWICE.test", {10, 0, 0, 2}}});
    struct Row {
        const char* name;
        bool resolves;
        platform::Ipv4Bytes bytes;
    };
    const Row rows[] = {
        {"printer.test", true, {10, 20, 30, 40}},
        {"Printer.TEST", true, {10, 20, 30, 40}},
        {"twice.test", true, {10, 0, 0, 1}},  // the first entry counts
        {"printer", false, {}},
        {"localhost", false, {}},  // only the names given
        {"", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const platform::Ipv4Bytes before{9, 9, 9, 9};
        platform::Ipv4Bytes bytes = before;
        ASSERT_EQ(platform::ResolveHostIpv4(row.name, bytes), row.resolves);
        EXPECT_EQ(bytes, row.resolves ? row.bytes : before) << "untouched on failure";
    }
}

// The system's resolver itself, only for a name that the hosts file answers: nothing leaves the machine.
TEST(NetServicesTest, LocalhostThroughTheSystemResolver) {
    const auto expected = LocalhostOfHostsFile();
    if (!expected) {
        GTEST_SKIP() << "the hosts file does not answer localhost before a name server";
    }
    ScopedSystemResolver system;
    platform::Ipv4Bytes bytes{};
    ASSERT_TRUE(platform::ResolveHostIpv4("localhost", bytes));
    EXPECT_EQ(bytes, *expected);
}

}  // namespace
