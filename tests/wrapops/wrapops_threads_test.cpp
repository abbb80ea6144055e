// Two requests on one binding at the same time: the operations take no lock of their own, so both are
// at the device together, and each gets its own answer.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "WrapOpsFixture.h"

namespace {

using devsim::Op;

class WrapOpsThreads : public WrapOpsFixture {};

TEST_F(WrapOpsThreads, TwoRequestsOnOneBindingRunAtOnce) {
    devsim::Gate gate;
    v2_->on(Op::Echo).times(2).hold(gate);
    const std::string question(devsim::kVersion2Question);
    const std::string other = "ping";
    // Each thread writes only its own slot, and the slots are read after both joins, so no lock is
    // needed.
    XdmrStatus statuses[2] = {0, 0};
    std::string copies[2];
    auto echo = [&](int slot, const std::string& data) {
        const XdmrWrapEchoRequest request{reinterpret_cast<const uint8_t*>(data.data()),
                                          static_cast<uint32_t>(data.size())};
        XdmrWrapEchoAnswer answer{};
        statuses[slot] = xdmrWrapEcho(b2_, control_, &request, &answer);
        // The data has to be copied out before it is freed; an answer without data leaves the slot
        // empty.
        copies[slot].assign(reinterpret_cast<const char*>(answer.data), answer.data ? answer.length : 0);
        xdmrWrapFree(answer.data);
    };
    std::thread first(echo, 0, question);
    std::thread second(echo, 1, other);
    // Both requests are held at the device at once before either is let go.
    const bool bothHeld = gate.awaitHeld(2);
    // Opened and joined before any assertion: if the wait fails, an early return would destroy
    // running std::thread objects and end the program, and gate would go out of scope while still
    // in use.
    gate.open();
    first.join();
    second.join();
    ASSERT_TRUE(bothHeld);
    EXPECT_EQ(statuses[0], kXdmrSuccess);
    EXPECT_EQ(statuses[1], kXdmrSuccess);
    EXPECT_EQ(copies[0], "yes");
    EXPECT_EQ(copies[1], "ping");
    EXPECT_EQ(log().count(Op::Echo), 2u);
}

TEST_F(WrapOpsThreads, MethodsAndSetsFromSeveralThreadsKeepTheDeviceConsistent) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    std::thread threads[kThreads];
    for (int t = 0; t < kThreads; ++t) {
        threads[t] = std::thread([this, t] {
            for (int round = 0; round < kRounds; ++round) {
                // The thread number sits in the high byte of the little-endian count, so thread 2
                // sends 0 0 0 2 and the device receives 2 0 0 0; the rest is the same for all.
                const uint8_t params[9] = {0, 0, 0, static_cast<uint8_t>(t), 0, 1, 0, 2, 3};
                const XdmrWrapMethodRequest method{devsim::kClassPrinter, 16391, params, sizeof(params)};
                XdmrWrapMethodAnswer answer{};
                EXPECT_EQ(xdmrWrapExecuteMethod(b1_, control_, &method, &answer), kXdmrSuccess);
                EXPECT_EQ(answer.length, 9);
                xdmrWrapFree(answer.block);
                const std::vector<uint8_t> text = glueText("T" + std::to_string(t));
                const XdmrWrapSetRequest set{devsim::kClassDevice, 1018, text.data(), 0,
                                             static_cast<uint16_t>(text.size())};
                XdmrWrapAttributeAnswer setAnswer{};
                EXPECT_EQ(xdmrWrapSet(b1_, control_, &set, &setAnswer), kXdmrSuccess);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Four threads of twenty rounds give 80 requests; fewer would mean one was lost.
    EXPECT_EQ(log().count(Op::ExecuteMethod), size_t{kThreads * kRounds});
    // Which thread writes last is open, so only the size is checked: T0 to T3 are all two bytes.
    EXPECT_EQ(v1_->attribute(devsim::kClassDevice, 1018)->bytes.size(), 2u);
}

}  // namespace
