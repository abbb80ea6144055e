// The client's callback thread under concurrency: draining at Unbind and Terminate, calls made from the
// callback thread itself, and threads that bind while another stops the protocol stack.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DevsimFixture.h"
#include "WrapXdmr/XdmrWrap.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace {

using devsim::Op;

// What a test callback does: counts its runs, may wait at a gate, and may call back into the client.
struct Probe {
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};
    devsim::Gate* gate = nullptr;
    uint64_t client = 0;
    std::atomic<int> terminateStatus{0};
    std::atomic<int> unbindStatus{0};
    bool unbindItself = false;
    bool terminate = false;
};

void ProbeCallback(uint64_t binding, void* context) {
    auto* probe = static_cast<Probe*>(context);
    probe->runs.fetch_add(1);
    if (probe->gate) {
        probe->gate->pass();
    }
    if (probe->terminate) {
        probe->terminateStatus.store(XDMR_Terminate(probe->client));
    }
    if (probe->unbindItself) {
        probe->unbindStatus.store(XDMR_Unbind(binding));
    }
    probe->finished.store(true);
}

// True once the earliest timed wait on the test clock has that deadline; false after 10 s of real time.
bool AwaitEarliestDeadline(uint64_t deadlineMs) {
    for (int i = 0; i < 10000; ++i) {
        platform::ClockWaiter waiter{};
        if (platform::TestClockWaiters(&waiter, 1) != 0 && waiter.deadlineMs == deadlineMs) {
            return true;
        }
        platform::SleepMs(1);
    }
    return false;
}

class XdmrCallbackThreads : public DevsimFixture {
protected:
    void SetUp() override {
        DevsimFixture::SetUp();
        addV1();
        startClient();
        binding_ = bindDirect(ipProtocolAddress("192.0.2.11"));
        ASSERT_NE(binding_, 0u);
    }
    uint64_t binding_ = 0;
};

TEST_F(XdmrCallbackThreads, UnbindDuringAHeldCallbackReturnsAfterIt) {
    devsim::Gate gate;
    Probe probe;
    probe.gate = &gate;
    ASSERT_EQ(XDMR_TestQueueCallback(binding_, 0, ProbeCallback, &probe), XDMR_OK);
    ASSERT_TRUE(gate.awaitHeld(1));
    std::atomic<bool> finishedAtReturn{false};
    std::thread unbinder([&] {
        EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
        finishedAtReturn.store(probe.finished.load());
    });
    platform::SleepMs(20);  // lets the unbind reach its wait; the check below holds either way
    gate.open();
    unbinder.join();
    EXPECT_TRUE(finishedAtReturn.load()) << "Unbind returned while the binding's callback still ran";
    EXPECT_EQ(probe.runs.load(), 1);
}

TEST_F(XdmrCallbackThreads, NothingIsDeliveredAfterUnbindOrTerminate) {
    Probe probe;
    for (uint32_t delay : {0u, 100u, 100u, 5000u}) {
        ASSERT_EQ(XDMR_TestQueueCallback(binding_, delay + 1, ProbeCallback, &probe), XDMR_OK);
    }
    EXPECT_EQ(net().counters().queuedCallbacks, 4);
    ASSERT_EQ(XDMR_Unbind(binding_), XDMR_OK);
    EXPECT_EQ(net().counters().queuedCallbacks, 0);
    EXPECT_EQ(XDMR_TestQueueCallback(binding_, 0, ProbeCallback, &probe), XDMR_BAD_ARGUMENT);
    platform::TestClockAdvance(10000);
    net().flushCallbacks();

    const uint64_t other = bindDirect(ipProtocolAddress("192.0.2.11"));
    ASSERT_EQ(XDMR_TestQueueCallback(other, 50, ProbeCallback, &probe), XDMR_OK);
    stopClient();
    EXPECT_EQ(net().counters(), devsim::Counters{});
    platform::TestClockAdvance(100);
    EXPECT_EQ(probe.runs.load(), 0);
    EXPECT_EQ(log().count(Op::Callback), 0u);
}

TEST_F(XdmrCallbackThreads, CallbacksRunInDueOrderWhenTheClockReachesThem) {
    struct Ordered {
        std::atomic<int> order{0};
        int seen[3] = {-1, -1, -1};
    };
    static Ordered ordered;
    ordered.order.store(0);
    auto record = [](uint64_t, void* context) {
        ordered.seen[ordered.order.fetch_add(1)] = static_cast<int>(reinterpret_cast<intptr_t>(context));
    };
    ASSERT_EQ(XDMR_TestQueueCallback(binding_, 200, record, reinterpret_cast<void*>(2)), XDMR_OK);
    ASSERT_EQ(XDMR_TestQueueCallback(binding_, 100, record, reinterpret_cast<void*>(0)), XDMR_OK);
    ASSERT_EQ(XDMR_TestQueueCallback(binding_, 100, record, reinterpret_cast<void*>(1)), XDMR_OK);
    // The callback thread waits on the clock for the earliest due time (it may first have waited for the
    // one queued first, and is woken by each later queueing).
    EXPECT_TRUE(AwaitEarliestDeadline(kStartMs + 100));
    net().flushCallbacks();
    EXPECT_EQ(ordered.order.load(), 0) << "nothing is due yet";
    platform::TestClockAdvance(100);
    net().flushCallbacks();
    EXPECT_EQ(ordered.order.load(), 2);
    platform::TestClockAdvance(100);
    net().flushCallbacks();
    ASSERT_EQ(ordered.order.load(), 3);
    EXPECT_EQ(ordered.seen[0], 0);
    EXPECT_EQ(ordered.seen[1], 1) << "equal due times run first in, first out";
    EXPECT_EQ(ordered.seen[2], 2);
    EXPECT_EQ(log().count(Op::Callback), 3u);
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
}

TEST_F(XdmrCallbackThreads, TheCallbackThreadCannotTerminateAndDoesNotWaitForItself) {
    Probe probe;
    probe.client = client_;
    probe.terminate = true;
    probe.unbindItself = true;
    ASSERT_EQ(XDMR_TestQueueCallback(binding_, 0, ProbeCallback, &probe), XDMR_OK);
    net().flushCallbacks();
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_EQ(probe.terminateStatus.load(), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(probe.unbindStatus.load(), XDMR_OK) << "its own binding's unbind returns on the callback thread";
    EXPECT_EQ(net().counters().bindings, 0);
}

// Four threads bind and unbind through the wrapper while a fifth stops the stack: every call answers a
// status of the set, and nothing stays bound.
TEST_F(XdmrCallbackThreads, ThreadsBindWhileTheStackStops) {
    stopClient();
    ASSERT_EQ(xdmrLibInitialize(), 0);
    const PrinterAddress ip = ipAddress("192.0.2.11");
    std::atomic<int> started{0};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> binders;
    for (int t = 0; t < 4; ++t) {
        binders.emplace_back([&] {
            started.fetch_add(1);
            for (int i = 0; i < 40; ++i) {
                XDMR_ADDRESS protocol{};
                XDMR_ADDRESS copy{};
                uint64_t binding = 0;
                const XdmrStatus bound = xdmrWrapBind(&ip, &protocol, &copy, &binding);
                if (bound == kXdmrSuccess) {
                    const XdmrStatus unbound = xdmrWrapUnbind(binding);
                    unexpected.fetch_add(unbound == kXdmrSuccess || unbound == kXdmrBadArgument ? 0 : 1);
                } else {
                    unexpected.fetch_add(bound == kXdmrNotStarted && binding == 0 ? 0 : 1);
                }
            }
        });
    }
    std::thread stopper([&] {
        while (started.load() < 4) {
            std::this_thread::yield();
        }
        EXPECT_EQ(xdmrLibTerminate(), 0);
    });
    for (std::thread& binder : binders) {
        binder.join();
    }
    stopper.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(XdmrWrapClass::Existing()->boundHandles.count, 0u);
    EXPECT_EQ(net().counters().bindings, 0);
}

// The test clock drives timed waits: a wait ends at its virtual deadline, not before, and real time does
// not end it.
class ClockThreads : public ::testing::Test {
protected:
    void SetUp() override { platform::TestClockSet(5000, platform::LocalTime{2030, 1, 2, 1, 0, 0, 0, 0}); }
    void TearDown() override { platform::TestClockOff(); }
};

TEST_F(ClockThreads, AWaitWakesAtItsDeadlineNotBefore) {
    platform::Event event(false);
    std::atomic<bool> woke{false};
    std::atomic<uint64_t> wokeAt{0};
    bool signalled = true;
    std::thread waiter([&] {
        signalled = event.Wait(3000);
        wokeAt.store(platform::NowMs());
        woke.store(true);
    });
    ASSERT_TRUE(platform::TestClockAwaitWaiters(1, 10000));
    platform::ClockWaiter pending{};
    ASSERT_EQ(platform::TestClockWaiters(&pending, 1), 1u);
    EXPECT_EQ(pending.deadlineMs, 8000u);
    platform::TestClockAdvance(2999);
    platform::SleepMs(30);
    EXPECT_FALSE(woke.load()) << "woke before the deadline";
    platform::TestClockAdvance(1);
    waiter.join();
    EXPECT_FALSE(signalled);
    EXPECT_EQ(wokeAt.load(), 8000u);
    EXPECT_EQ(platform::TestClockWaiters(nullptr, 0), 0u);
}

TEST_F(ClockThreads, ASetEventEndsAVirtualWaitAtOnce) {
    platform::Event event(true);
    bool signalled = false;
    std::thread waiter([&] { signalled = event.Wait(60000); });
    ASSERT_TRUE(platform::TestClockAwaitWaiters(1, 10000));
    event.Set();
    waiter.join();
    EXPECT_TRUE(signalled);
    EXPECT_EQ(platform::NowMs(), 5000u);
}

TEST_F(ClockThreads, AwaitingWaitersThatNeverComeFailsAfterItsGuard) {
    EXPECT_FALSE(platform::TestClockAwaitWaiters(1, 20));
}

}  // namespace
