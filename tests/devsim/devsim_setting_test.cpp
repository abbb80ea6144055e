// The setting KRV_DEVSIM: the devices its text describes, and when the client's start applies it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevsimFixture.h"
#include "devsim/setting.h"

namespace {

// The versions stand in the order of the surviving entries; an empty list means that the text
// gives no device.
struct SettingCase {
    const char* text;
    std::vector<int> versions;
};

TEST(DevsimSetting, TextsGiveTheirDevicesAndMalformedEntriesAreLeftOut) {
    const SettingCase cases[] = {
        {"v1@192.0.2.11,USB001;v2@192.0.2.12", {1, 2}},
        {"", {}},
        {" ; ;", {}},
        {" V2 @ 192.0.2.5 ; ", {2}},
        {"v3@192.0.2.1;v1@192.0.2.2", {1}},
        {"v1", {}},
        {"v1@", {}},
        {"v1@192.0.2.300", {}},
        {"v1@192.0.2", {}},
        {"v1@192.0.2.1.5", {}},
        {"v1@LPT1,,USB001", {}},
        {"v1@1USB", {}},
        {"v1@USB0123456789ABCDE", {}},
        {"v2@USB0123456789ABC;v1@192.0.2.9", {2, 1}},
        // An address named twice belongs to the later entry; an entry left with none is left out.
        {"v1@192.0.2.11;v2@192.0.2.11", {2}},
        {"v2@usb001;v1@192.0.2.11;v1@USB001", {1, 1}},
        {"v1@192.0.2.11,USB001;v2@usb001;v2@192.0.2.11", {2, 2}},
        {"v1@192.0.2.11;v2@192.0.2.11;v2@192.0.2.300", {2}},
    };
    for (const SettingCase& c : cases) {
        const std::vector<devsim::DeviceBuilder> devices = devsim::devicesFromSetting(c.text);
        std::vector<int> versions;
        for (const devsim::DeviceBuilder& device : devices) {
            versions.push_back(device.spec().version);
        }
        // Comparing whole vectors checks order as well as count; the quoted text identifies the
        // failing case, even when it is empty or only blanks.
        EXPECT_EQ(versions, c.versions) << '"' << c.text << '"';
    }
}

TEST(DevsimSetting, AnEntryKeepsOnlyItsOwnAddresses) {
    const auto devices = devsim::devicesFromSetting("v2@192.0.2.40,usb009");
    // The assertion stops the test here, since indexing an empty vector below would be undefined.
    ASSERT_EQ(devices.size(), 1u);
    const devsim::DeviceSpec& spec = devices[0].spec();
    EXPECT_EQ(spec.model, "SimPrinter-2");
    ASSERT_TRUE(spec.ipv4.has_value());
    EXPECT_EQ(*spec.ipv4, (std::array<uint8_t, 4>{192, 0, 2, 40}));
    // The port keeps the case in which the setting wrote it, although matching ignores case.
    EXPECT_EQ(spec.ports, (std::vector<std::string>{"usb009"}));
    EXPECT_FALSE(spec.ipx.has_value());
}

TEST(DevsimSetting, AnAddressNamedAgainBelongsToTheLaterEntryOnly) {
    const auto devices = devsim::devicesFromSetting("v1@192.0.2.11,USB001,LPT1;v2@usb001;v2@192.0.2.11");
    // The first entry loses USB001 to the second and its IP address to the third, yet stays a
    // device because LPT1 is still its own.
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_FALSE(devices[0].spec().ipv4.has_value());
    EXPECT_EQ(devices[0].spec().ports, (std::vector<std::string>{"LPT1"}));
    EXPECT_EQ(devices[1].spec().ports, (std::vector<std::string>{"usb001"}));
    ASSERT_TRUE(devices[2].spec().ipv4.has_value());
    EXPECT_EQ(*devices[2].spec().ipv4, (std::array<uint8_t, 4>{192, 0, 2, 11}));
}

class DevsimSettingStart : public DevsimFixture {};

TEST_F(DevsimSettingStart, UnsetGivesTheTwoBuiltInDevicesAndEmptyGivesNone) {
    net().useSetting();
    // A null pointer stands for an unset setting and gives the built-in devices, while the empty
    // string further down gives none.
    net().configureForStart(nullptr);
    ASSERT_EQ(net().deviceCount(), 2u);
    EXPECT_EQ(net().device(0)->version(), 1);
    EXPECT_EQ(net().device(1)->version(), 2);
    XDMR_ADDRESS v1 = ipProtocolAddress("192.0.2.11");
    XDMR_ADDRESS v2 = ipProtocolAddress("192.0.2.12");
    // Comparing pointers shows that the address leads to this very device, not merely to one of
    // the same version.
    EXPECT_EQ(net().resolve(v1.bytes), net().device(0));
    EXPECT_EQ(net().resolve(v2.bytes), net().device(1));
    net().configureForStart("");
    EXPECT_EQ(net().deviceCount(), 0u);
    // Each call replaces the previous devices instead of adding to them, so the count is 1 here
    // and again after the next text.
    net().configureForStart("v2@192.0.2.7");
    EXPECT_EQ(net().deviceCount(), 1u);
    net().configureForStart("v1@192.0.2.7;v2@192.0.2.7");
    ASSERT_EQ(net().deviceCount(), 1u) << "one device answers at the address";
    XDMR_ADDRESS shared = ipProtocolAddress("192.0.2.7");
    ASSERT_NE(net().resolve(shared.bytes), nullptr);
    EXPECT_EQ(net().resolve(shared.bytes)->version(), 2);
}

TEST_F(DevsimSettingStart, ANetworkATestBuiltIsNotReplacedAtTheStart) {
    addV2();
    // An empty text would leave no devices if it were applied, so a count of 1 shows that it was
    // ignored. The second check covers the client's real start.
    net().configureForStart("");
    EXPECT_EQ(net().deviceCount(), 1u);
    startClient();
    EXPECT_EQ(net().deviceCount(), 1u);
}

}  // namespace
