// A fixture for event delivery: the protocol stack started through the wrapper, a recording sink for
// each plug-in version that copies every packet during the call (walking its items as the plug-ins'
// readers do, so a packet that lets them read outside it fails under the address sanitizer), and helpers
// that subscribe a class as the plug-ins do.
#pragma once

#include <mutex>
#include <vector>

#include "DevsimFixture.h"
#include "EventPacketBytes.h"
#include "SubscriptionDescriptor.h"
#include "WrapXdmr/XdmrWrapComposite.h"
#include "WrapXdmr/XdmrWrapEvent.h"
#include "devsim/events.h"
#include "platform/bytes.h"

// One packet as a sink received it.
struct SeenPacket {
    int version = 0;
    void* session = nullptr;
    std::vector<uint8_t> bytes;
};

class EventFixture : public DevsimFixture {
protected:
    static constexpr uint32_t kJobClass = 501;
    static constexpr uint32_t kLease = 180000;

    void SetUp() override {
        DevsimFixture::SetUp();
        Seen().clear();
        XdmrPluginHooks v1 = xdmrWrapPluginHooks(kXdmrPluginV1);
        v1.eventSink = RecordV1;
        xdmrWrapSetPluginHooks(kXdmrPluginV1, v1);
        XdmrPluginHooks v2 = xdmrWrapPluginHooks(kXdmrPluginV2);
        v2.eventSink = RecordV2;
        xdmrWrapSetPluginHooks(kXdmrPluginV2, v2);
    }

    void TearDown() override {
        DevsimFixture::TearDown();
        Seen().clear();
    }

    // The packets seen so far (after the callbacks due have run).
    static std::vector<SeenPacket> seen() {
        net().flushCallbacks();
        std::lock_guard<std::mutex> hold(SeenMutex());
        return Seen();
    }
    static size_t seenCount() { return seen().size(); }

    // The parameter bytes of a subscription: count, ids, delivery mode 7, an IPv4 notify address, lease.
    static std::vector<uint8_t> parameters(const std::vector<uint16_t>& ids, uint32_t lease) {
        return SubscriptionDescriptor(ids, lease);
    }

    // Subscribes the class through the wrapper's operation of that version, with the plug-in's default
    // callback and `session` as context.
    XdmrStatus subscribe(int version, uint64_t binding, uint32_t cls, const std::vector<uint16_t>& ids,
                         void* session, uint32_t lease = kLease) {
        params_ = parameters(ids, lease);
        XdmrSubscribeRequest request{};
        request.operation = 3;
        request.objectClass = cls;
        request.listKind = 2;
        request.parameters = params_.data();
        request.parameterLength = static_cast<uint16_t>(params_.size());
        return version == kXdmrPluginV1
                   ? xdmrWrapSubscribeEvent(binding, control_, &request, nullptr, nullptr, session)
                   : xdmrWrapSubscribeEvent2(binding, control_, &request, nullptr, nullptr, session);
    }
    XdmrStatus unsubscribe(int version, uint64_t binding, uint32_t cls) {
        XdmrSubscribeRequest request{};
        request.objectClass = cls;
        return version == kXdmrPluginV1 ? xdmrWrapUnsubscribeEvent(binding, control_, &request)
                                        : xdmrWrapUnsubscribeEvent2(binding, control_, &request);
    }

    // A started stack with the device of that version bound and its job class subscribed to `ids`.
    uint64_t boundAndSubscribed(int version, const std::vector<uint16_t>& ids) {
        startWrapper();
        device_ = version == kXdmrPluginV1 ? &addV1() : &addV2();
        const uint64_t binding = wrapBind(ipAddress(version == kXdmrPluginV1 ? "192.0.2.11" : "192.0.2.12"));
        EXPECT_NE(binding, 0u);
        EXPECT_EQ(subscribe(version, binding, kJobClass, ids, &session_), kXdmrSuccess);
        return binding;
    }

    // The packet's expected bytes for items: 20 zeros, the event id, the count, then each item's kind,
    // length byte and payload (devsim's wire image of its value).
    static std::vector<uint8_t> expectedPacket(uint32_t eventId, const std::vector<devsim::EventItem>& items) {
        return EventPacketBytes(eventId, items);
    }

    // The packets recorded so far, to clear between the rounds of a test.
    static std::vector<SeenPacket>& Seen() {
        static std::vector<SeenPacket> seen;
        return seen;
    }

    uint32_t control_[2] = {0, 0};
    std::vector<uint8_t> params_;
    devsim::Device* device_ = nullptr;
    int session_ = 0;  // stands for the plug-in's session record

private:
    static std::mutex& SeenMutex() {
        static std::mutex mutex;
        return mutex;
    }
    // Copies the packet as far as its items reach.
    static uint16_t Record(int version, void* session, const EventPacket* packet) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
        size_t end = kEventPacketItemsOffset;
        for (uint8_t i = 0; i < bytes[kEventPacketCountOffset]; ++i) {
            end += kEventItemHeaderBytes + bytes[end + 2];
        }
        std::lock_guard<std::mutex> hold(SeenMutex());
        Seen().push_back(SeenPacket{version, session, std::vector<uint8_t>(bytes, bytes + end)});
        return 0;
    }
    static uint16_t RecordV1(void* session, const EventPacket* packet) { return Record(1, session, packet); }
    static uint16_t RecordV2(void* session, const EventPacket* packet) { return Record(2, session, packet); }
};
