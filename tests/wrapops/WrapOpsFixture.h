// A fixture for the wrapper's device operations: the stack started over the simulated network with one
// device of each profile bound through the wrapper, a control pair, session records whose bound-address
// record names the bound protocol address type, and helpers that build Glue values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DevsimFixture.h"
#include "WrapXdmr/XdmrWrapOps.h"
#include "devsim/methods.h"
#include "platform/bytes.h"

class WrapOpsFixture : public DevsimFixture {
protected:
    static constexpr char kV1Ip[] = "192.0.2.11";
    static constexpr char kV2Ip[] = "192.0.2.12";
    static constexpr uint32_t kBox = 0x3001;
    static constexpr uint32_t kBoxPassword = 1234;
    static constexpr uint32_t kOpenBox = 0x3002;

    void SetUp() override {
        DevsimFixture::SetUp();
        v1_ = &net().add(devsim::profileV1()
                             .method(devsim::kClassPrinter, 16391, devsim::methods::paperAmount())
                             .method(devsim::kClassPrinter, 16394, devsim::methods::preInfo()));
        v2_ = &net().add(devsim::profileV2()
                             .fileBox(kBox, 7, "Locked", kBoxPassword)
                             .fileBox(kOpenBox, 8, "Open", std::nullopt)
                             .user(42, 4242));
        startWrapper();
        b1_ = wrapBind(ipAddress(kV1Ip));
        b2_ = wrapBind(ipAddress(kV2Ip));
        ASSERT_NE(b1_, 0u);
        ASSERT_NE(b2_, 0u);
        log().clear();
    }

    // A session record over a binding whose bound address is of the given protocol type.
    struct Session {
        std::array<uint8_t, 96> record{};
        XdmrWrapSession session{};
        Session(uint64_t binding, uint16_t type) {
            platform::StoreU16LE(record.data(), kBindRecordAddressTypeOffset, type);
            session = XdmrWrapSession{record.data(), binding};
        }
        const XdmrWrapSession* get() const { return &session; }
    };

    // The Glue form of a text parameter: u16 code, u8 length, the bytes.
    static std::vector<uint8_t> glueText(const std::string& text, uint16_t code = 0) {
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8),
                                      static_cast<uint8_t>(text.size())};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    }

    static std::vector<uint8_t> bytesOf(const uint8_t* data, size_t length) {
        return data ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>{};
    }

    const uint32_t control_[2] = {0, 0};
    devsim::Device* v1_ = nullptr;
    devsim::Device* v2_ = nullptr;
    uint64_t b1_ = 0;
    uint64_t b2_ = 0;
};
