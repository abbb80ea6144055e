// Subscriptions through the wrapper: the callback and sink by plug-in version with the session record
// given, what reaches the client, the parameter checks, unsubscription, and lease expiry on the clock.
#include <gtest/gtest.h>

#include "EventFixture.h"
#include "platform/heap.h"

namespace {

using devsim::Op;
namespace ev = devsim::ev;

class EventSubscriptionTest : public EventFixture {};

// One running wrapper serves both versions, and each pass subscribes and emits on its own device.
// Checking version and session after each emission would catch a packet routed to the other
// version's sink or handed the other session record.
TEST_F(EventSubscriptionTest, EachVersionReachesItsSinkWithItsSession) {
    struct Case {
        int version;
    } cases[] = {{kXdmrPluginV1}, {kXdmrPluginV2}};
    startWrapper();
    // The devices are reached by index below, so version 1 has to be added first:
    // net().device(c.version - 1) is device 0 for version 1 and device 1 for version 2.
    addV1();
    addV2();
    // Only the addresses of these two ints matter: the sink's session is compared by pointer, so
    // each version needs an element of its own.
    int sessions[2] = {0, 0};
    for (const Case& c : cases) {
        const uint64_t binding = wrapBind(ipAddress(c.version == 1 ? "192.0.2.11" : "192.0.2.12"));
        ASSERT_EQ(subscribe(c.version, binding, kJobClass, {218}, &sessions[c.version - 1]), kXdmrSuccess);
        net().device(c.version - 1)->emit(kJobClass, {ev::jobNotice218(7, 1)});
        const std::vector<SeenPacket> packets = seen();
        // The seen packets add up over the passes: 1 after the version-1 pass and 2 after the
        // version-2 pass, which makes back() the packet of the current pass.
        ASSERT_EQ(packets.size(), static_cast<size_t>(c.version));
        EXPECT_EQ(packets.back().version, c.version);
        EXPECT_EQ(packets.back().session, &sessions[c.version - 1]);
    }
}

TEST_F(EventSubscriptionTest, ClientReceivesTheClassIdsAndLease) {
    // The ids are given out of numeric order, so the comparison below also shows that the client
    // gets them in the caller's order.
    const uint64_t binding = boundAndSubscribed(kXdmrPluginV1, {57, 24});
    const auto call = log().last(Op::SubscribeEvent);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->binding, binding);
    EXPECT_EQ(call->cls, kJobClass);
    EXPECT_EQ(call->eventIds, (std::vector<uint16_t>{57, 24}));
    EXPECT_EQ(call->lease, kLease);
    EXPECT_EQ(call->status, XDMR_OK);
    EXPECT_EQ(device_->subscriptions(), 1u);
}

TEST_F(EventSubscriptionTest, OnlyKindsOfTheSubscriptionAndItsClassArrive) {
    boundAndSubscribed(kXdmrPluginV1, {218});
    // First an unsubscribed kind (24) on the subscribed class, then the subscribed kind (218) on
    // another class (601). A match on just one of the two must not reach the sink.
    device_->emit(kJobClass, {ev::jobList24(1, 14)});
    device_->emit(601, {ev::jobNotice218(1, 2)});
    EXPECT_EQ(seenCount(), 0u);
    // Both kinds travel in one emission and only 218 was subscribed, so the count goes from 0 to 1
    // and not to 2.
    device_->emit(kJobClass, {ev::jobNotice218(1, 2), ev::jobList24(1, 14)});
    EXPECT_EQ(seenCount(), 1u);
}

TEST_F(EventSubscriptionTest, ParameterAndArgumentFaults) {
    startWrapper();
    addV1();
    const uint64_t binding = wrapBind(ipAddress("192.0.2.11"));
    const std::vector<uint8_t> full = parameters({57, 24}, kLease);
    // Each fault row spoils a single input, so a wrong status points at one check. The lengths
    // follow the block's layout: 2 bytes of count, 2 ids of 2 bytes each and 4 bytes of lease make
    // 10, so 9 is one byte short of a lease and 10 is accepted.
    struct Case {
        const char* name;
        uint64_t binding;
        bool control;
        bool request;
        bool bytes;
        size_t length;
        XdmrStatus status;
    } cases[] = {
        {"no binding", 0, true, true, true, full.size(), kXdmrBadArgument},
        {"no control", binding, false, true, true, full.size(), kXdmrBadArgument},
        {"no request", binding, true, false, true, full.size(), kXdmrBadArgument},
        {"no bytes", binding, true, true, false, full.size(), kXdmrBadArgument},
        {"no count", binding, true, true, true, 1, kXdmrBadArgument},
        {"ids without lease", binding, true, true, true, 2 + 4 + 3, kXdmrBadArgument},
        {"count, ids and lease", binding, true, true, true, 2 + 4 + 4, kXdmrSuccess},
    };
    for (const Case& c : cases) {
        XdmrSubscribeRequest request{};
        request.objectClass = kJobClass;
        // The length keeps its full value when the pointer is null, so the refusal comes from the
        // pointer and not from an empty block.
        request.parameters = c.bytes ? full.data() : nullptr;
        request.parameterLength = static_cast<uint16_t>(c.length);
        EXPECT_EQ(xdmrWrapSubscribeEvent(c.binding, c.control ? control_ : nullptr, c.request ? &request : nullptr,
                                         nullptr, nullptr, &session_),
                  c.status)
            << c.name;
    }
    // The last case hands the client the u32 that ends the given bytes.
    EXPECT_EQ(log().last(Op::SubscribeEvent)->lease, platform::LoadU32LE(full.data(), 2 + 4));
}

TEST_F(EventSubscriptionTest, IdBlockThatCannotBeHadGivesOutOfMemory) {
    startWrapper();
    addV1();
    const uint64_t binding = wrapBind(ipAddress("192.0.2.11"));
    {
        // The inner braces confine the heap failure to the one subscribe call; binding happens
        // before it and the log is read after it. The count of 0 shows that the wrapper gave up
        // before it called the client.
        platform::HeapFailureScope fail(1);
        EXPECT_EQ(subscribe(kXdmrPluginV1, binding, kJobClass, {57}, &session_), kXdmrOutOfMemory);
    }
    EXPECT_EQ(log().count(Op::SubscribeEvent), 0u);
}

// Before any start the operations answer 6 themselves; after a stop the session object stays, so the
// subscriptions pass the stopped client's 6 on and the unsubscriptions still give 1.
TEST_F(EventSubscriptionTest, StoppedStackGivesSix) {
    std::vector<uint8_t> bytes = parameters({57}, kLease);
    XdmrSubscribeRequest request{};
    request.parameters = bytes.data();
    request.parameterLength = static_cast<uint16_t>(bytes.size());
    EXPECT_EQ(xdmrWrapSubscribeEvent(1, control_, &request, nullptr, nullptr, nullptr), kXdmrNotStarted);
    EXPECT_EQ(xdmrWrapSubscribeEvent2(1, control_, &request, nullptr, nullptr, nullptr), kXdmrNotStarted);
    // The session object may be left over from an earlier test in the same process, so the
    // expected answer is chosen at run time. This keeps the test independent of the order in which
    // the tests run.
    const XdmrStatus unsubscribed = xdmrWrapObject() ? kXdmrSuccess : kXdmrNotStarted;
    EXPECT_EQ(xdmrWrapUnsubscribeEvent(1, control_, &request), unsubscribed);
    EXPECT_EQ(xdmrWrapUnsubscribeEvent2(1, control_, &request), unsubscribed);
}

TEST_F(EventSubscriptionTest, VersionTwoSubscriptionOnAVersionOneDeviceIsRefused) {
    startWrapper();
    addV1();
    const uint64_t binding = wrapBind(ipAddress("192.0.2.11"));
    // The expected status is the client's own XDMR_ code: the wrapper hands it through and does
    // not turn it into one of its kXdmr values.
    EXPECT_EQ(subscribe(kXdmrPluginV2, binding, kJobClass, {155}, &session_), XDMR_NOT_SUPPORTED);
}

TEST_F(EventSubscriptionTest, UnsubscribeGivesOneAndEndsDelivery) {
    for (int version : {kXdmrPluginV1, kXdmrPluginV2}) {
        const uint64_t binding = boundAndSubscribed(version, {218});
        EXPECT_EQ(unsubscribe(version, binding, kJobClass), kXdmrSuccess);
        // Nothing is left to remove at the second call. The client logs XDMR_NO_SUCH_OBJECT,
        // checked below, while the wrapper's caller still gets success.
        EXPECT_EQ(unsubscribe(version, binding, kJobClass), kXdmrSuccess) << "the client's 8 still gives 1";
        // Each plug-in version goes through a client operation of its own, so the log has to be
        // searched under the matching one.
        const Op op = version == 1 ? Op::UnsubscribeEvent : Op::UnsubscribeEvent2;
        EXPECT_EQ(log().last(op)->status, XDMR_NO_SUCH_OBJECT);
        device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
        EXPECT_EQ(seenCount(), 0u);
        EXPECT_EQ(device_->subscriptions(), 0u);
        // The next pass starts and binds again through boundAndSubscribed, so the stack is stopped
        // and the net reset first. The reset is asserted because a second pass on leftover state
        // would prove nothing.
        xdmrLibTerminate();
        ASSERT_TRUE(net().reset());
    }
}

// The event-subscription list element subscribes as the version-2 plug-in does: its events reach the
// version-2 sink with the session given, and removing the element ends them.
TEST_F(EventSubscriptionTest, TheSubscriptionListElementReachesTheVersionTwoSink) {
    startWrapper();
    devsim::Device& device = addV2();
    const uint64_t binding = wrapBind(ipAddress("192.0.2.12"));
    // The request points into params_ and is used again for the removal below, so the bytes have
    // to stay in place until the second call has returned.
    params_ = parameters({218}, kLease);
    XdmrWrapSetListElementRequest request{};
    request.operation = 1;
    request.object = kJobClass;
    request.kind = kXdmrEventSubscriptionList;
    request.value = params_.data();
    request.valueLength = static_cast<uint16_t>(params_.size());
    uint32_t answer[2] = {};
    ASSERT_EQ(xdmrWrapSetListElement(binding, control_, &request, answer, nullptr, &session_), kXdmrSuccess);
    device.emit(kJobClass, {ev::jobNotice218(3, 1)});
    const std::vector<SeenPacket> packets = seen();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].version, kXdmrPluginV2);
    EXPECT_EQ(packets[0].session, &session_);
    // Operation 1 added the element; 3 removes it. The rest of the request is unchanged, so the
    // same class and descriptor name the subscription to end.
    request.operation = 3;
    EXPECT_EQ(xdmrWrapSetListElement(binding, control_, &request, answer, nullptr, &session_), kXdmrSuccess);
    device.emit(kJobClass, {ev::jobNotice218(4, 1)});
    EXPECT_EQ(seenCount(), 1u);
    EXPECT_EQ(device.subscriptions(), 0u);
}

TEST_F(EventSubscriptionTest, DescriptorOfCountZeroRemovesTheSubscription) {
    const uint64_t binding = boundAndSubscribed(kXdmrPluginV2, {218});
    // An empty id list on the same binding and class acts as a removal and still answers success;
    // no unsubscribe call is made.
    EXPECT_EQ(subscribe(kXdmrPluginV2, binding, kJobClass, {}, &session_, 0), kXdmrSuccess);
    EXPECT_EQ(device_->subscriptions(), 0u);
    device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
    EXPECT_EQ(seenCount(), 0u);
}

TEST_F(EventSubscriptionTest, LeaseExpiryOnTheClockStopsDelivery) {
    boundAndSubscribed(kXdmrPluginV1, {218});
    device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
    EXPECT_EQ(seenCount(), 1u);
    // One unit before the end the subscription must still deliver. The second emission does not
    // renew the lease either, since one more unit ends it.
    platform::TestClockAdvance(kLease - 1);
    device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
    EXPECT_EQ(seenCount(), 2u);
    // The clock now stands at exactly kLease after the subscription, and that moment already
    // counts as expired, so the count stays at 2.
    platform::TestClockAdvance(1);
    EXPECT_EQ(device_->subscriptions(), 0u);
    device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
    EXPECT_EQ(seenCount(), 2u);
}

TEST_F(EventSubscriptionTest, UnbindEndsTheBindingsSubscriptions) {
    const uint64_t binding = boundAndSubscribed(kXdmrPluginV1, {218});
    // No unsubscribe comes first: unbinding alone has to drop the subscription on the device.
    EXPECT_EQ(xdmrWrapUnbind(binding), kXdmrSuccess);
    EXPECT_EQ(device_->subscriptions(), 0u);
    device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
    EXPECT_EQ(seenCount(), 0u);
}

}  // namespace

namespace {

class EventSubscriptionEdges : public EventFixture {};

TEST_F(EventSubscriptionEdges, WithoutASinkTheRecordIsStillGivenBack) {
    boundAndSubscribed(kXdmrPluginV1, {218});
    // The current hooks are read, changed and written back, so that only the sink is cleared and
    // the other version-1 hooks stay as they were.
    XdmrPluginHooks hooks = xdmrWrapPluginHooks(kXdmrPluginV1);
    hooks.eventSink = nullptr;
    xdmrWrapSetPluginHooks(kXdmrPluginV1, hooks);
    device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
    EXPECT_EQ(seenCount(), 0u);
    // The callback still ran once although no sink was there to call. The record counter at 0
    // shows that this path also returned the event record.
    EXPECT_EQ(log().count(Op::Callback), 1u);
    EXPECT_EQ(net().counters().records, 0);
}

// The client reads a version-2 descriptor with a bounded reader: only the whole, consistent block of
// mode 7 subscribes.
TEST_F(EventSubscriptionEdges, DescriptorsTheClientRefuses) {
    startWrapper();
    addV2();
    const uint64_t binding = wrapBind(ipAddress("192.0.2.12"));
    // With two ids the mode starts at offset 2 + 4 = 6 and the notify address length stands at 2 +
    // 4 + 4 = 10. The variants below patch these offsets, so a different number of ids here would
    // shift them.
    const std::vector<uint8_t> good = parameters({155, 24}, kLease);
    std::vector<uint8_t> mode1 = good;
    mode1[2 + 4] = 1;
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<uint8_t> longAddress = good;
    longAddress[2 + 4 + 4] = 40;  // the notify address claims more bytes than follow
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        XdmrStatus status;
    } cases[] = {
        {"mode 1", &mode1, XDMR_BAD_ARGUMENT},
        {"a byte after the lease", &trailing, XDMR_BAD_ARGUMENT},
        {"notify address past the end", &longAddress, XDMR_BAD_ARGUMENT},
        {"whole", &good, kXdmrSuccess},
    };
    // The whole descriptor comes last, so the single subscription counted afterwards shows that
    // the three refused ones left nothing on the device.
    for (const Case& c : cases) {
        XdmrSubscribeRequest request{};
        request.objectClass = kJobClass;
        request.parameters = c.bytes->data();
        request.parameterLength = static_cast<uint16_t>(c.bytes->size());
        EXPECT_EQ(xdmrWrapSubscribeEvent2(binding, control_, &request, nullptr, nullptr, &session_), c.status) << c.name;
    }
    EXPECT_EQ(net().device(0)->subscriptions(), 1u);
    EXPECT_EQ(log().last(Op::SubscribeEvent2)->eventIds, (std::vector<uint16_t>{155, 24}));
}

}  // namespace
