// A test fixture over the simulated device network: every test starts with an empty network, no
// transport forced off, the test clock set and the plug-ins' hooks saved; at the end it stops what is
// still started and checks that the client holds nothing (arenas, records, bindings, queued callbacks),
// that the wrapper holds no bound handle, and the live object, handle and heap counts.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "KRVSRVC/PrinterAddressLayout.h"
#include "LeakCheck.h"
#include "WrapXdmr/ProtocolXDMRLibrary.h"
#include "WrapXdmr/XdmrWrap.h"
#include "WrapXdmr/XdmrWrapClass.h"
#include "WrapXdmr/XdmrWrapHooks.h"
#include "devsim/network.h"
#include "devsim/profiles.h"
#include "platform/timeclock.h"
#include "siblings/krvtrn6/krvtrn6.h"
#include "siblings/krvxdm6/xdmr.h"

class DevsimFixture : public LeakCheckedTest {
protected:
    // Where the test clock stands when a test starts.
    static constexpr uint64_t kStartMs = 1000000;
    static constexpr platform::LocalTime kStartTime{2030, 6, 1, 15, 12, 0, 0, 0};

    void SetUp() override {
        ASSERT_TRUE(net().reset()) << "a test before this one left client state behind";
        AuTransTestReset();
        platform::TestClockSet(kStartMs, kStartTime);
        hooksV1_ = xdmrWrapPluginHooks(kXdmrPluginV1);
        hooksV2_ = xdmrWrapPluginHooks(kXdmrPluginV2);
        LeakCheckedTest::SetUp();
    }

    void TearDown() override {
        platform::HeapFailOff();
        xdmrLibTerminate();
        stopClient();
        EXPECT_EQ(net().counters(), devsim::Counters{}) << "the client still holds memory, bindings or callbacks";
        // A start that failed destroyed the object; the next start would make it again.
        const XdmrWrapClass* object = XdmrWrapClass::GetInstance();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->boundHandles.count, 0u) << "the wrapper still lists bound handles";
        xdmrWrapSetPluginHooks(kXdmrPluginV1, hooksV1_);
        xdmrWrapSetPluginHooks(kXdmrPluginV2, hooksV2_);
        AuTransTestReset();
        platform::TestClockOff();
        net().failAlloc(0);
        LeakCheckedTest::TearDown();
    }

    static devsim::Network& net() { return devsim::Network::instance(); }
    static devsim::RequestLog& log() { return net().log(); }

    // The built-in profiles, added to the network.
    static devsim::Device& addV1() { return net().add(devsim::profileV1()); }
    static devsim::Device& addV2() { return net().add(devsim::profileV2()); }

    // Starts the client directly (without the wrapper); stopped again at tear-down.
    uint64_t startClient() {
        EXPECT_EQ(XDMR_Initialize(XDMR_VERSION, XDMR_FLAGS, &client_), XDMR_OK);
        return client_;
    }
    void stopClient() {
        if (client_ != 0) {
            XDMR_Terminate(client_);
            client_ = 0;
        }
    }
    // Binds an address of the given type directly through the client; 0 when it fails.
    uint64_t bindDirect(const XDMR_ADDRESS& address) {
        const XDMR_BIND_PARAMS params{10000, 1, 500, 0};
        uint64_t binding = 0;
        XDMR_Bind(client_, &address, 0, &params, &binding);
        return binding;
    }

    // Starts the protocol stack through the wrapper; stopped again at tear-down.
    static void startWrapper() { ASSERT_EQ(xdmrLibInitialize(), 0); }
    // Binds a printer address through the wrapper as a plug-in does; 0 when it fails (the status in
    // `status` when given). The caller unbinds it with xdmrWrapUnbind, or the tear-down's stop does.
    static uint64_t wrapBind(const PrinterAddress& address, XdmrStatus* status = nullptr) {
        XdmrProtocolAddress protocol{};
        XdmrProtocolAddress copy{};
        uint64_t binding = 0;
        const XdmrStatus result = xdmrWrapBind(&address, &protocol, &copy, &binding);
        if (status) {
            *status = result;
        }
        return binding;
    }

    // Printer addresses of the kinds the wrapper binds.
    static PrinterAddress ipAddress(std::string_view dotted, uint16_t kind = KRV_ADDR_IP, uint16_t port = kProtocolPort) {
        const auto ipv4 = devsim::parseIpv4(dotted);
        PrinterAddress address = addressMakeIp(ipv4.value_or(std::array<uint8_t, 4>{}));
        addressSetKind(address, kind);
        addressSetIpPort(address, port);
        return address;
    }
    static PrinterAddress portAddress(std::string_view name, uint16_t kind = KRV_ADDR_LOCAL_PORT) {
        return addressMakePort(kind, name);
    }
    // The IPv4 protocol address a device answers at.
    static XDMR_ADDRESS ipProtocolAddress(std::string_view dotted) {
        XDMR_ADDRESS address{};
        address.bytes[0] = XDMR_ADDR_IP;
        const auto ipv4 = devsim::parseIpv4(dotted).value_or(std::array<uint8_t, 4>{});
        for (size_t i = 0; i < ipv4.size(); ++i) {
            address.bytes[XDMR_ADDRESS_IPV4_OFFSET + i] = ipv4[i];
        }
        platform::StoreU16LE(address.bytes, XDMR_ADDRESS_IP_PORT_OFFSET, kProtocolPort);
        return address;
    }

    uint64_t client_ = 0;

private:
    XdmrPluginHooks hooksV1_;
    XdmrPluginHooks hooksV2_;
};
