// Probing found and local addresses: the two Echo questions choose the plug-in whose reader names the
// device, devices that do not answer are left out, the walk stops at a kind the wrapper does not bind,
// and allocation failures leave nothing behind. Also the network search over the built-in devices.
#include <gtest/gtest.h>

#include <cstring>

#include "DiscoveryFixture.h"
#include "FailureWalk.h"
#include "SearchRun.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"

namespace {

using devsim::Op;

// The hooks are plain functions with no argument for the fixture, so they reach the running test's
// list through this pointer. It is set in SetUp and cleared at the end of TearDown, and the
// readers use it without a null check.
std::vector<int>* gReaders = nullptr;

// Notes the call before passing it on, so a read that fails still shows up as a 1. The result is
// the real getter's, so the name still comes from the device.
int32_t ReadV1(void* session, uint8_t* model) {
    gReaders->push_back(1);
    return xdmr1GetComponentModel(session, model);
}
int32_t ReadV2(void* session, uint8_t* model) {
    gReaders->push_back(2);
    return xdmr2GetComponentModel(session, model);
}

class DiscoveryProbeTest : public DiscoveryFixture {
protected:
    void SetUp() override {
        DiscoveryFixture::SetUp();
        gReaders = &readers_;
        // Each set starts as a copy of the wrapper's current hooks and has just its model reader
        // replaced. Building it from an empty struct would lose the other hooks.
        XdmrPluginHooks v1 = xdmrWrapPluginHooks(kXdmrPluginV1);
        XdmrPluginHooks v2 = xdmrWrapPluginHooks(kXdmrPluginV2);
        v1.readComponentModel = ReadV1;
        v2.readComponentModel = ReadV2;
        xdmrWrapSetPluginHooks(kXdmrPluginV1, v1);
        xdmrWrapSetPluginHooks(kXdmrPluginV2, v2);
    }
    // The base goes first, so the list is still reachable while it takes the network down.
    void TearDown() override {
        DiscoveryFixture::TearDown();
        gReaders = nullptr;
    }

    // Takes the addresses by value because the set only points into the vector, which has to stay
    // alive until the check returns.
    intptr_t check(std::vector<PrinterAddress> addresses, FoundPrinterList& found, uint8_t retry = 0) {
        const PrinterAddressSet set{static_cast<uint32_t>(addresses.size()), addresses.data()};
        return xdmrLibCheckAddresses(&set, &found, retry);
    }

    std::vector<int> readers_;
};

TEST_F(DiscoveryProbeTest, TheEchoAnswersChooseTheReaderOrLeaveTheDeviceOut) {
    struct Case {
        const char* name;
        int profile;                       // 1 or 2
        std::vector<uint8_t> firstEcho;    // empty: as the device answers
        std::optional<std::vector<uint8_t>> secondEcho;
        bool failRead;
        std::vector<std::string> found;
        std::vector<int> readers;
    };
    const std::vector<uint8_t> yesMore = {'y', 'e', 's', '!'};
    const Case cases[] = {
        {"version 2", 2, {}, std::nullopt, false, {"SimPrinter-2"}, {2}},
        {"version 1 echoes the question", 1, {}, std::nullopt, false, {"SimPrinter-1"}, {1}},
        {"yes with more text", 2, {}, yesMore, false, {"SimPrinter-2"}, {1}},
        {"a one-byte answer", 2, {}, std::vector<uint8_t>{'y'}, false, {"SimPrinter-2"}, {1}},
        {"an empty answer", 2, {}, std::vector<uint8_t>{}, false, {"SimPrinter-2"}, {1}},
        {"the empty Echo answers 15", 1, {15}, std::nullopt, false, {}, {}},
        {"the reader fails", 1, {}, std::nullopt, true, {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(net().reset());
        readers_.clear();
        devsim::Device& device = c.profile == 1 ? addV1() : addV2();
        if (!c.firstEcho.empty()) {
            device.on(Op::Echo).answer(c.firstEcho);
        }
        if (c.secondEcho) {
            device.on(Op::Echo).nth(2).answer(*c.secondEcho);
        }
        if (c.failRead) {
            // A failed request, not a missing attribute: 9 would send the reader on to the printer's name.
            device.on(Op::ListAttributes).status(20);
        }
        startWrapper();
        FoundPrinterList found{};
        EXPECT_EQ(check({portAddress(c.profile == 1 ? "USB001" : "USB002")}, found), 0);
        EXPECT_EQ(names(found), c.found);
        EXPECT_EQ(readers_, c.readers);
        EXPECT_EQ(log().count(Op::Unbind), 1u) << "every attempt is unbound";
        xdmrLibFreeFoundList(&found);
        xdmrLibTerminate();
    }
}

TEST_F(DiscoveryProbeTest, ProbingBindsWithTheCallersRetryFlagAndAsksTheQuestionOnce) {
    addV2();
    startWrapper();
    FoundPrinterList found{};
    EXPECT_EQ(check({ipAddress("192.0.2.12")}, found, 1), 0);
    EXPECT_EQ(names(found), std::vector<std::string>{"SimPrinter-2"});
    ASSERT_TRUE(log().last(Op::Bind));
    // The flag passed was 1 and the bind carries 2, so the flag is not handed through as the
    // number itself.
    EXPECT_EQ(log().last(Op::Bind)->retries, 2);
    const auto echoes = log().filter([](const devsim::LoggedCall& call) { return call.op == Op::Echo; });
    // Exactly two: the empty Echo and then the question. A third would mean the question was asked
    // again under the retry flag.
    ASSERT_EQ(echoes.size(), 2u);
    EXPECT_TRUE(echoes[0].bytes.empty());
    EXPECT_EQ(std::string(echoes[1].bytes.begin(), echoes[1].bytes.end()), "Support XDMR v2 Operations?");
    xdmrLibFreeFoundList(&found);
}

TEST_F(DiscoveryProbeTest, ALocalPortListStopsAtAKindTheWrapperDoesNotBind) {
    addV1();
    addV2();
    startWrapper();
    PrinterAddress other{};
    addressSetKind(other, 999);
    struct Case {
        const char* name;
        std::vector<PrinterAddress> addresses;
        intptr_t result;
        std::vector<std::string> found;
    };
    // An unbound kind ends the walk but keeps what was found before it: in the first row USB001 is
    // listed, USB002 is never reached, and the result is 0. The same kind in first place gives
    // 10552. A port without a device, such as LPT9, is merely skipped.
    const Case cases[] = {
        {"in the middle", {portAddress("USB001"), other, portAddress("USB002")}, 0, {"SimPrinter-1"}},
        {"first", {other, portAddress("USB001")}, 10552, {}},
        {"no device at the first", {portAddress("LPT9"), portAddress("USB002")}, 0, {"SimPrinter-2"}},
        {"nothing answers", {portAddress("LPT9")}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FoundPrinterList found{};
        EXPECT_EQ(check(c.addresses, found), c.result);
        EXPECT_EQ(names(found), c.found);
        if (c.found.empty()) {
            EXPECT_EQ(found.entries, nullptr);
        }
        // Freeing has to work on an empty list too, where entries is null.
        EXPECT_EQ(xdmrLibFreeFoundList(&found), 0);
        EXPECT_EQ(found.count, 0u);
    }
}

TEST_F(DiscoveryProbeTest, AllocationFailuresInTheCheckLeaveNothingBehind) {
    addV1();
    addV2();
    startWrapper();
    WalkAllocationFailures([&] {
        FoundPrinterList found{};
        const intptr_t result = check({portAddress("USB001"), portAddress("USB002")}, found);
        EXPECT_TRUE(result == 0 || result == -108) << result;
        if (result == -108) {
            EXPECT_EQ(found.count, 0u);
        }
        // Tells the walk whether this run came through complete. A result of 0 with fewer than two
        // devices is accepted above but is not whole, since a failed allocation may cost one
        // device without failing the check.
        const bool whole = result == 0 && found.count == 2;
        xdmrLibFreeFoundList(&found);
        return whole;
    });
}

TEST_F(DiscoveryProbeTest, AllocationFailuresInTheResultCallbackLeaveNothingBehind) {
    addV1();
    addV2();
    startWrapper();
    WalkAllocationFailures([&] {
        FoundPrinterList found{};
        // The result arrives by callback on the test clock, so the call needs the clock runner; a
        // direct call would wait with nobody moving the time.
        const intptr_t result = discoverOnClock(ipRequest("255.255.255.255"), found);
        // -1: no discovery block; -50: the client could not make its record.
        EXPECT_TRUE(result == 0 || result == -1 || result == -50 || result == -108) << result;
        const bool whole = result == 0 && found.count == 2;
        xdmrLibFreeFoundList(&found);
        return whole;
    });
    // The conversion itself: an array that cannot be had is -108, not an empty success.
    std::vector<uint8_t> record(XDMR_DISCOVERY_ADDRESSES_OFFSET + 32, 0);
    // One IP address in the record, so the conversion has an array to allocate and the forced
    // failure has something to hit.
    record[0] = 1;
    record[XDMR_DISCOVERY_ADDRESSES_OFFSET] = XDMR_ADDR_IP;
    // Starts at 7 so that the 0 expected below proves the failing conversion wrote the count.
    uint32_t count = 7;
    PrinterAddress* addresses = nullptr;
    {
        // The inner block ends the forced failure before the checks after it run.
        platform::HeapFailureScope fail(1);
        EXPECT_EQ(xdmrConvertDiscovered(record.data(), &count, &addresses), -108);
    }
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(addresses, nullptr);
}

TEST_F(DiscoveryProbeTest, ATcpipSearchWithoutTheSettingFindsTheBuiltInPrinters) {
    net().useSetting();
    BuiltInPrintersSetting builtIn;
    ASSERT_EQ(KRV_Initialize(), 0);
    KRV_PRINTERLIST list = nullptr;
    EXPECT_EQ(SearchOnClock("TCPIP", "SimPrinter", &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(PrinterListNames(list),
              (std::vector<std::string>{"SimPrinter-1 (192.0.2.11)", "SimPrinter-2 (192.0.2.12)"}));
    KRV_PrinterListDispose(list);
    KRV_Terminate();
}

}  // namespace
