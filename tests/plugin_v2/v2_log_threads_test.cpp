// The log keys on several threads (run under ThreadSanitizer too): two sessions of one device fetch the
// job log at once while the records arrive on the client's callback thread, and a fetch whose deadline
// races its last batch.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "LogFixture.h"

namespace {

using devsim::Op;

using Xdmr2LogThreads = Xdmr2LogTest;

TEST_F(Xdmr2LogThreads, TwoSessionsAtOnceOneChannel) {
    const std::array<KRV_HANDLE, 2> handles = {OpenV2(), OpenPrinter(kV2UsbPrinter)};
    ASSERT_NE(handles[0], 0u);
    ASSERT_NE(handles[1], 0u);
    AddJobRecords(3);
    // The first collection to reach the device holds the channel until the gate opens.
    devsim::Gate gate;
    device().on(Op::AcquireRecords2).hold(gate);
    std::array<KRV_TICKET, 2> requests = {LogRequest({kJobNumbers}, 3, 3), LogRequest({kJobNumbers}, 3, 3)};
    std::array<KRV_TICKET, 2> answers = {NewTicket(), NewTicket()};
    std::array<std::atomic<KRV_STATUS>, 2> results = {-99, -99};
    std::vector<std::thread> hosts;
    for (size_t t = 0; t < 2; ++t) {
        hosts.emplace_back([&, t] { results[t].store(KRV_AdminGetInfo(handles[t], requests[t], answers[t])); });
    }
    ASSERT_TRUE(gate.awaitHeld(1));
    // The other request finds the channel reserved.
    for (int i = 0; i < 10000 && results[0].load() == -99 && results[1].load() == -99; ++i) {
        platform::SleepMs(1);
    }
    const size_t refused = results[0].load() != -99 ? 0 : 1;
    EXPECT_EQ(results[refused].load(), 16001);
    gate.open();
    for (std::thread& host : hosts) {
        host.join();
    }
    const size_t answered = 1 - refused;
    EXPECT_EQ(results[answered].load(), 0);
    EXPECT_EQ(ClassItems(answers[answered], "JobLog-"),
              (std::vector<std::string>{"JobLog-1", "JobLog-2", "JobLog-3"}));
    EXPECT_EQ(ClassItems(answers[refused], "JobLog-"), std::vector<std::string>{});
    ExpectChannelReleased(2);
    EXPECT_EQ(KRV_AdminClose(handles[0]), 0);
    EXPECT_EQ(KRV_AdminClose(handles[1]), 0);
}

TEST_F(Xdmr2LogThreads, ADeadlineThatRacesTheLastBatchEndsOnce) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    AddJobRecords(3);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Three records over IP wait 30000 ms; the batch comes due then.
        device().on(Op::AcquireRecords2).lateCallback(30000);
        KRV_TICKET answer = NewTicket();
        Pending pending(handle, LogRequest({kJobNumbers}, 3, 3), answer);
        platform::TestClockAdvance(30000);
        const KRV_STATUS result = pending.Finish();
        const std::vector<std::string> items = ClassItems(answer, "JobLog-");
        if (result == 0) {
            EXPECT_EQ(items, (std::vector<std::string>{"JobLog-1", "JobLog-2", "JobLog-3"}));
        } else {
            EXPECT_EQ(result, 16115) << "the deadline came first";
            EXPECT_EQ(items, std::vector<std::string>{});
        }
        net().flushCallbacks();
        ExpectChannelReleased();
        EXPECT_EQ(net().counters().records, 0) << "a late batch was kept";
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
