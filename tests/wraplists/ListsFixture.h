// A fixture for the wrapper's paged lists: a version-2 device at an IP address and three local ports,
// the wrapper started, plug-in packet-size queries of the test's choosing, and session records made as
// a plug-in makes them (the bound protocol address type at 32 of the bound-address record).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "DevsimFixture.h"
#include "WrapXdmr/XdmrWrapLists.h"
#include "devsim/listing.h"

// The request-control pair the tests' plug-in keeps.
inline constexpr uint32_t kControl[2] = {7, 9};

class ListsFixture : public DevsimFixture {
protected:
    // A binding and the session record that names it.
    struct Session {
        std::array<uint8_t, 64> record{};
        XdmrWrapSession session{};
        const XdmrWrapSession* get() {
            session.bindAddressRecord = record.data();
            return &session;
        }
    };

    void SetUp() override {
        DevsimFixture::SetUp();
        setPacketSizes(2048, 2048);
    }

    // The packet sizes the plug-ins' queries answer.
    static void setPacketSizes(uint32_t v1, uint32_t v2) {
        packetV1() = v1;
        packetV2() = v2;
        XdmrPluginHooks hooks1 = xdmrWrapPluginHooks(kXdmrPluginV1);
        hooks1.packetSize = [](uint64_t) { return packetV1(); };
        xdmrWrapSetPluginHooks(kXdmrPluginV1, hooks1);
        XdmrPluginHooks hooks2 = xdmrWrapPluginHooks(kXdmrPluginV2);
        hooks2.packetSize = [](uint64_t) { return packetV2(); };
        xdmrWrapSetPluginHooks(kXdmrPluginV2, hooks2);
    }

    // Binds through the wrapper; the record carries the protocol address type the binding made.
    Session bind(const PrinterAddress& address) {
        Session s;
        XdmrProtocolAddress protocol{};
        XdmrProtocolAddress copy{};
        uint64_t binding = 0;
        EXPECT_EQ(xdmrWrapBind(&address, &protocol, &copy, &binding), kXdmrSuccess);
        s.record[kBindRecordAddressTypeOffset] = protocol.bytes[0];
        s.record[kBindRecordAddressTypeOffset + 1] = protocol.bytes[1];
        s.session.binding = binding;
        return s;
    }

    // The u32 handles of a block.
    static std::vector<uint32_t> Handles(const uint8_t* block, uint16_t length) {
        std::vector<uint32_t> out;
        for (uint16_t at = 0; block && at + 4 <= length; at += 4) {
            out.push_back(static_cast<uint32_t>(block[at] | block[at + 1] << 8 | block[at + 2] << 16 |
                                                static_cast<uint32_t>(block[at + 3]) << 24));
        }
        return out;
    }

private:
    static uint32_t& packetV1() {
        static uint32_t size = 2048;
        return size;
    }
    static uint32_t& packetV2() {
        static uint32_t size = 2048;
        return size;
    }
};
