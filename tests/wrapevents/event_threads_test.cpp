// Events flowing while the plug-in unsubscribes, unbinds or stops the stack: once the call has returned
// no sink call starts, and the queued events are cancelled by the client with nothing left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EventFixture.h"

namespace {

namespace ev = devsim::ev;

// The sink of these tests: counts its calls, and counts as late every call that starts after the test
// marked the session closed.
struct Watch {
    std::atomic<int> calls{0};
    std::atomic<int> late{0};
    std::atomic<bool> closed{false};
    // When set, the first call unsubscribes from inside the sink (on the callback thread).
    std::atomic<bool> unsubscribeInside{false};
    uint64_t binding = 0;
    uint32_t control[2] = {0, 0};
};

Watch* gWatch = nullptr;

uint16_t WatchSink(void*, const EventPacket*) {
    Watch& watch = *gWatch;
    if (watch.closed.load()) {
        watch.late.fetch_add(1);
    }
    if (watch.calls.fetch_add(1) == 0 && watch.unsubscribeInside.load()) {
        XdmrSubscribeRequest request{};
        request.objectClass = 501;
        xdmrWrapUnsubscribeEvent(watch.binding, watch.control, &request);
    }
    return 0;
}

class EventThreads : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        gWatch = &watch_;
        XdmrPluginHooks v1 = xdmrWrapPluginHooks(kXdmrPluginV1);
        v1.eventSink = WatchSink;
        xdmrWrapSetPluginHooks(kXdmrPluginV1, v1);
    }
    void TearDown() override {
        EventFixture::TearDown();
        gWatch = nullptr;
    }

    // Emits events on a thread of its own while `close` runs on this one once the first has arrived;
    // afterwards no sink call may start.
    template <class Close>
    void closeWhileFlowing(Close close) {
        watch_.binding = boundAndSubscribed(kXdmrPluginV1, {218});
        std::atomic<bool> stop{false};
        std::thread emitter([&] {
            while (!stop.load()) {
                device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
                std::this_thread::yield();
            }
        });
        for (int i = 0; i < 100000 && watch_.calls.load() == 0; ++i) {
            std::this_thread::yield();
        }
        close();
        watch_.closed.store(true);
        for (int i = 0; i < 200; ++i) {
            std::this_thread::yield();
        }
        stop.store(true);
        emitter.join();
        net().flushCallbacks();
        EXPECT_GT(watch_.calls.load(), 0);
        EXPECT_EQ(watch_.late.load(), 0) << "a sink call started after the close returned";
        EXPECT_EQ(device_->subscriptions(), 0u);
    }

    Watch watch_;
};

TEST_F(EventThreads, NoSinkCallAfterUnsubscribe) {
    closeWhileFlowing([&] { EXPECT_EQ(unsubscribe(kXdmrPluginV1, watch_.binding, kJobClass), kXdmrSuccess); });
}

TEST_F(EventThreads, NoSinkCallAfterUnbind) {
    closeWhileFlowing([&] { EXPECT_EQ(xdmrWrapUnbind(watch_.binding), kXdmrSuccess); });
}

TEST_F(EventThreads, NoSinkCallAfterTheStackStops) {
    closeWhileFlowing([&] { EXPECT_EQ(xdmrLibTerminate(), 0); });
}

// The first event, held at a gate, unsubscribes from inside its sink; the events queued behind it are
// cancelled and never delivered.
TEST_F(EventThreads, QueuedEventsAreCancelledByAnUnsubscribeOnTheCallbackThread) {
    watch_.binding = boundAndSubscribed(kXdmrPluginV1, {218});
    watch_.unsubscribeInside.store(true);
    devsim::Gate gate;
    device_->on(devsim::Op::Callback).hold(gate);
    for (int i = 0; i < 5; ++i) {
        device_->emit(kJobClass, {ev::jobNotice218(1, 2)});
    }
    ASSERT_TRUE(gate.awaitHeld(1));
    EXPECT_EQ(net().counters().queuedCallbacks, 5);
    gate.open();
    net().flushCallbacks();
    EXPECT_EQ(watch_.calls.load(), 1);
    EXPECT_EQ(net().counters().queuedCallbacks, 0);
    EXPECT_EQ(net().counters().records, 0);
}

}  // namespace
