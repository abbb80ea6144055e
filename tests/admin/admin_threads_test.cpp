// Threads: one port's right taken by two threads in turn, and a close that races a call still running.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "AdminFixture.h"
#include "KRVSRVC/ExclusiveAccess.h"
#include "platform/sync.h"

namespace {

using Calls = std::vector<std::string>;

class AdminThreads : public AdminTest {};

// Waits (up to 30 s) until the stand-in has a caller waiting in acquire.
bool WaitForWaiter(const ExclusiveStandIn& standIn) {
    for (int i = 0; i < 30000 && standIn.Waiting() == 0; ++i) {
        platform::SleepMs(1);
    }
    // Asks once more instead of returning the loop's last answer, so a waiter that arrives during
    // the final sleep still counts.
    return standIn.Waiting() != 0;
}

TEST_F(AdminThreads, TwoThreadsTakeOnePortsRightInTurn) {
    ExclusiveStandIn standIn;
    const uintptr_t first = exclusiveCreate("MVK1394_2", 32);
    const uintptr_t second = exclusiveCreate("MVK1394_2", 32);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);

    exclusiveAcquire(first);
    std::atomic<bool> secondHolds{false};
    std::thread other([&] {
        exclusiveAcquire(second);
        secondHolds = true;
        exclusiveRelease(second);
    });
    // Without this wait, secondHolds could be false merely because the other thread had not run
    // yet, and the check below would prove nothing.
    ASSERT_TRUE(WaitForWaiter(standIn));
    EXPECT_FALSE(secondHolds) << "the second handle waits while the first holds the port's right";
    exclusiveRelease(first);
    other.join();
    EXPECT_TRUE(secondHolds);
    exclusiveClose(first);
    exclusiveClose(second);
    const std::string a = std::to_string(first);
    const std::string b = std::to_string(second);
    // The second acquire was called before the first release but stands after it: the record shows
    // when the right was granted.
    EXPECT_EQ(standIn.Record(), (Calls{"create MVK1394_2 32 " + a, "create MVK1394_2 32 " + b, "acquire " + a,
                                      "release " + a, "acquire " + b, "release " + b, "close " + a, "close " + b}));
    EXPECT_EQ(standIn.OpenHandles(), 0u);
}

TEST_F(AdminThreads, ACloseDuringACallIsFinishedOnceWhenTheCallReturns) {
    ExclusiveStandIn standIn;
    const KRV_HANDLE handle = Open();
    plugIns_.Reset();
    plugIns_.CloseGate();
    std::future<KRV_STATUS> get =
        std::async(std::launch::async, [&] { return KRV_AdminGetInfo(handle, request_, answer_); });
    // The call must be inside the plug-in before the close starts; otherwise the close could win
    // and the get would answer 10553.
    ASSERT_TRUE(plugIns_.WaitInGate());

    EXPECT_EQ(KRV_AdminClose(handle), 0) << "the close is left to the call in flight";
    EXPECT_EQ(KRV_AdminGetInfo(handle, request_, answer_), 10553) << "the handle is gone at once";
    EXPECT_EQ(KRV_AdminClose(handle), 10553);
    EXPECT_EQ(plugIns_.Calls(), (Calls{"v1 get #1"})) << "nothing closed while the call runs";

    plugIns_.OpenGate();
    EXPECT_EQ(get.get(), 0);
    EXPECT_EQ(plugIns_.Calls(), (Calls{"v1 get #1", "v1 close #1", "v1 dispose #1"}));
    EXPECT_EQ(plugIns_.LiveContexts(), 0);
    // The first acquire and release pair belongs to Open, the second to the held get; the close
    // follows the release.
    EXPECT_EQ(standIn.Record(),
              (Calls{"create MVK1394_1 32 1", "acquire 1", "release 1", "acquire 1", "release 1", "close 1"}));
}

TEST_F(AdminThreads, CallsFromSeveralThreadsAndACloseAmongThemCloseTheSessionOnce) {
    ExclusiveStandIn standIn;
    const KRV_HANDLE handle = Open();
    plugIns_.Reset();
    constexpr int kThreads = 4;
    constexpr int kCalls = 50;
    std::atomic<int> started{0};
    std::vector<std::future<std::vector<KRV_STATUS>>> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.push_back(std::async(std::launch::async, [&] {
            std::vector<KRV_STATUS> results;
            for (int i = 0; i < kCalls; ++i) {
                results.push_back(KRV_AdminGetInfo(handle, request_, answer_));
                ++started;
            }
            return results;
        }));
    }
    // Counts finished calls, not threads: four calls of one thread are enough, so the close may
    // come before another thread's first call.
    while (started < kThreads) {
        std::this_thread::yield();
    }
    const KRV_STATUS closed = KRV_AdminClose(handle);
    EXPECT_EQ(closed, 0);
    for (auto& caller : callers) {
        for (KRV_STATUS result : caller.get()) {
            // A call that found the session answers 0, one that came after the close 10553; both
            // are correct in any mixture.
            EXPECT_TRUE(result == 0 || result == 10553) << result;
        }
    }
    const Calls calls = plugIns_.Calls();
    ASSERT_GE(calls.size(), 2u);
    // Close and dispose must be the last two entries: a get after them would have used a context
    // already disposed.
    EXPECT_EQ(calls[calls.size() - 2], "v1 close #1");
    EXPECT_EQ(calls.back(), "v1 dispose #1");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "v1 dispose #1"), 1);
    EXPECT_EQ(plugIns_.LiveContexts(), 0);
    EXPECT_EQ(standIn.OpenHandles(), 0u);
    EXPECT_EQ(standIn.Record().back(), "close 1");
}

}  // namespace
