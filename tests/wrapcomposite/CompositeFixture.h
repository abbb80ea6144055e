// A fixture for the wrapper's composite operations: a version-2 device at an IP address and a local
// port holding objects whose attributes the batched lists read, the wrapper started, the plug-ins'
// packet-size queries answering 2048, and session records made as a plug-in makes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DevsimFixture.h"
#include "WrapXdmr/XdmrWrapComposite.h"
#include "devsim/listing.h"
#include "platform/bytes.h"

namespace composite {

using devsim::Op;
using devsim::V::u16;
using devsim::V::u32;
using devsim::V::u8;

inline constexpr uint32_t kControl[2] = {7, 9};
inline constexpr uint32_t kClassMany = 1020;
inline constexpr uint32_t kFirst = 0x7000;
inline constexpr uint32_t kObjects = 10;
inline constexpr uint32_t kClassLong = 1021;  // objects whose attributes take more than one packet
inline constexpr uint32_t kFirstLong = 0x7100;
inline constexpr uint32_t kLongObjects = 12;
inline constexpr uint16_t kAttrName = 4;      // GlueText, 35 bytes in a packet
inline constexpr uint16_t kAttrLocation = 6;  // GlueText, 23
inline constexpr uint16_t kAttrSerial = 124;  // GlueBytes, 65
inline constexpr uint16_t kAttrCount = 20;    // u32
inline constexpr uint16_t kAttrVariable = 63; // u16 n x {u16, u8}: no fixed size
inline constexpr uint16_t kAttrCopies = 2007;  // u16, held by no object of the many
inline constexpr uint32_t kOdd = 0x7200;       // an object whose attribute has no Glue layout
inline constexpr uint16_t kAttrNoLayout = 9999;

// The name of object i of the many.
inline std::string NameOf(uint32_t i) { return "obj" + std::to_string(i); }

inline devsim::DeviceBuilder Device() {
    devsim::DeviceBuilder builder = devsim::profileV2();
    builder.port("LPT1");
    for (uint32_t i = 0; i < kObjects; ++i) {
        builder.object(kFirst + i, kClassMany)
            .attr(kFirst + i, kAttrName, devsim::V::text(0, NameOf(i)))
            .attr(kFirst + i, kAttrLocation, devsim::V::text(0, "room"))
            .attr(kFirst + i, kAttrSerial, devsim::V::bytes("sn"))
            .attr(kFirst + i, kAttrCount, u32(100 + i))
            .attr(kFirst + i, kAttrVariable, devsim::V::flagged({{1, 1}}));
    }
    for (uint32_t i = 0; i < kLongObjects; ++i) {
        builder.object(kFirstLong + i, kClassLong)
            .attr(kFirstLong + i, kAttrName, devsim::V::text(0, std::string(30, static_cast<char>('a' + i))))
            .attr(kFirstLong + i, kAttrLocation, devsim::V::text(0, std::string(20, 'l')));
    }
    builder.object(kOdd, kClassMany).attr(kOdd, kAttrNoLayout, u8(1)).attr(kOdd, kAttrCount, u32(5));
    return builder;
}

class CompositeTest : public DevsimFixture {
protected:
    // A binding and the session record that names it.
    struct Session {
        std::array<uint8_t, 64> record{};
        XdmrWrapSession session{};
        XdmrProtocolAddress protocol{};
        const XdmrWrapSession* get() {
            session.bindAddressRecord = record.data();
            return &session;
        }
    };

    void SetUp() override {
        DevsimFixture::SetUp();
        for (int version : {kXdmrPluginV1, kXdmrPluginV2}) {
            XdmrPluginHooks hooks = xdmrWrapPluginHooks(version);
            hooks.packetSize = [](uint64_t) -> uint32_t { return 2048; };
            xdmrWrapSetPluginHooks(version, hooks);
        }
        device_ = &net().add(Device());
        startWrapper();
    }

    devsim::Device& dev() { return *device_; }

    // Binds through the wrapper; the record carries the protocol address type the binding made.
    Session bind(const PrinterAddress& address) {
        Session s;
        XdmrProtocolAddress copy{};
        uint64_t binding = 0;
        EXPECT_EQ(xdmrWrapBind(&address, &s.protocol, &copy, &binding), kXdmrSuccess);
        s.record[kBindRecordAddressTypeOffset] = s.protocol.bytes[0];
        s.record[kBindRecordAddressTypeOffset + 1] = s.protocol.bytes[1];
        s.session.binding = binding;
        return s;
    }
    Session bindIp() { return bind(ipAddress("192.0.2.12")); }
    Session bindPort() { return bind(portAddress("LPT1")); }

    // The handles of the many objects, first to last.
    static std::vector<uint32_t> Many(uint32_t count = kObjects) {
        std::vector<uint32_t> handles;
        for (uint32_t i = 0; i < count; ++i) {
            handles.push_back(kFirst + i);
        }
        return handles;
    }

    // The handle counts of the logged calls of an op, in order.
    static std::vector<size_t> HandleCounts(Op op) {
        std::vector<size_t> counts;
        for (const devsim::LoggedCall& call : log().filter([op](const devsim::LoggedCall& c) { return c.op == op; })) {
            counts.push_back(call.handles.size());
        }
        return counts;
    }

    devsim::Device* device_ = nullptr;
};

// A Glue reader over an answer's bytes, for the tests' expectations.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}
    bool done() const { return at_ >= length_; }
    bool ok() const { return ok_; }
    uint32_t u32() { return take(4); }
    uint16_t u16() { return static_cast<uint16_t>(take(2)); }
    uint8_t u8() { return static_cast<uint8_t>(take(1)); }
    std::string text() {
        u16();
        const uint8_t n = u8();
        return chars(n);
    }
    std::string bytes() { return chars(u8()); }
    size_t at() const { return at_; }

private:
    uint32_t take(size_t width) {
        if (!bytes_ || at_ + width > length_) {
            ok_ = false;
            return 0;
        }
        uint32_t v = 0;
        for (size_t i = 0; i < width; ++i) {
            v |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
        }
        at_ += width;
        return v;
    }
    std::string chars(size_t n) {
        if (!bytes_ || at_ + n > length_) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(bytes_ + at_), n);
        at_ += n;
        return s;
    }
    const uint8_t* bytes_;
    size_t length_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace composite
