// Version-1 sessions on several threads (run under ThreadSanitizer too): two sessions with two devices
// opened, asked and closed at once, a "TCPIP" search while a session is asked, and a close while a call
// on the same session is held at the device.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AdminSessionFixture.h"
#include "SearchRun.h"
#include "platform/sync.h"

namespace {

using devsim::Op;

class V1SessionThreads : public AdminSessionTest {
protected:
    static constexpr const char* kSecondPrinter = "Sim Second Printer";
    static constexpr const char* kSecondAddress = "192.0.2.21";

    // A version-1 device like profileV1's, at the second address only.
    static devsim::Device& addSecondV1() { return net().add(devsim::profileV1().noAddresses().ip(kSecondAddress)); }

    // The bindings made to the device at index, and how many of them were unbound.
    static std::set<uint64_t> bindings(int device) {
        std::set<uint64_t> made;
        for (const devsim::LoggedCall& call : log().filter([&](const devsim::LoggedCall& c) {
                 return c.op == Op::Bind && c.device == device && c.status == 1;
             })) {
            made.insert(call.binding);
        }
        return made;
    }
    static size_t unbound(const std::set<uint64_t>& made) {
        return log().filter([&](const devsim::LoggedCall& c) { return c.op == Op::Unbind && made.count(c.binding); })
            .size();
    }
};

// What one round of a thread saw: the open, the request and the close, and the model answered.
struct Round {
    KRV_STATUS open = -99;
    KRV_STATUS get = -99;
    KRV_STATUS close = -99;
    std::string protocol;
    std::string model;
    bool operator==(const Round&) const = default;
};

void PrintTo(const Round& round, std::ostream* out) {
    *out << "{open " << round.open << ", get " << round.get << ", close " << round.close << ", \""
         << round.protocol << "\", \"" << round.model << "\"}";
}

TEST_F(V1SessionThreads, TwoSessionsWithTwoDevicesOpenAndCloseAtOnce) {
    addV1();
    addSecondV1();
    AddIpPrinter(kSecondPrinter, kSecondAddress);
    const PrinterAddress* addresses[2] = {Address(kIpPrinter), Address(kSecondPrinter)};
    ASSERT_TRUE(addresses[0] && addresses[1]);
    // Each thread has tickets of its own: one ticket is never changed by two threads at a time.
    KRV_TICKET requests[2] = {Request({"Quellan.ProtocolName", "Quellan.ComponentModel"}),
                              Request({"Quellan.ProtocolName", "Quellan.ComponentModel"})};
    KRV_TICKET answers[2] = {NewTicket(), NewTicket()};

    constexpr int kRounds = 10;
    std::vector<Round> seen[2];
    std::atomic<int> ready{0};
    auto work = [&](int side) {
        ready.fetch_add(1);
        while (ready.load() < 2) {
            std::this_thread::yield();
        }
        for (int i = 0; i < kRounds; ++i) {
            Round round;
            KRV_HANDLE handle = 0;
            round.open = KRV_AdminOpen(&handle, addresses[side], nullptr);
            round.get = KRV_AdminGetInfo(handle, requests[side], answers[side]);
            round.protocol = AnswerText(answers[side], "Quellan.ProtocolName");
            round.model = AnswerText(answers[side], "Quellan.ComponentModel");
            round.close = KRV_AdminClose(handle);
            seen[side].push_back(round);
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();

    const Round expected{0, 0, 0, "XDMRv1.0", "SimPrinter-1"};
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(seen[side], std::vector<Round>(kRounds, expected));
        const std::set<uint64_t> made = bindings(side);
        EXPECT_EQ(made.size(), size_t{kRounds}) << "each session bound its own device";
        EXPECT_EQ(unbound(made), size_t{kRounds});
    }
    EXPECT_EQ(net().counters().bindings, 0);
}

TEST_F(V1SessionThreads, ATcpipSearchRunsBesideAnOpenSession) {
    devsim::Device& device = addV1();
    addV2();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = Request({"Quellan.ProtocolName", "Quellan.ComponentModel"});
    KRV_TICKET answer = NewTicket();

    // The next model request the device receives is the search's probe (the version-1 model reader on
    // its own zeroed discovery record); it is held there while the session is asked.
    devsim::Gate gate;
    device.on(Op::ListAttributes).hold(gate);
    KRV_PRINTERLIST list = nullptr;
    KRV_STATUS status = -99;
    std::atomic<bool> searched{false};
    std::thread searcher([&] {
        status = SearchOnClock("TCPIP", "SimPrinter", &list);
        searched.store(true);
    });
    const bool probing = gate.awaitHeld(1);

    // The session's own requests pass while the probe waits; the asking must not wait for the search.
    constexpr int kRounds = 3;
    std::vector<Round> seen;
    std::atomic<bool> asked{false};
    std::thread asker([&] {
        for (int i = 0; i < kRounds; ++i) {
            Round round{0, -99, 0, "", ""};
            round.get = KRV_AdminGetInfo(handle, request, answer);
            round.protocol = AnswerText(answer, "Quellan.ProtocolName");
            round.model = AnswerText(answer, "Quellan.ComponentModel");
            seen.push_back(round);
        }
        asked.store(true);
    });
    // Up to 10 s of real time; an asker still waiting then is released by the gate's opening.
    for (int ms = 0; probing && !asked.load() && ms < 10000; ++ms) {
        platform::SleepMs(1);
    }
    const bool askedWhileProbing = asked.load();
    gate.open();
    asker.join();
    searcher.join();

    EXPECT_TRUE(probing) << "the search's model request never reached the device";
    EXPECT_TRUE(askedWhileProbing) << "the session waited for the search";
    EXPECT_TRUE(searched.load());
    EXPECT_EQ(seen, std::vector<Round>(kRounds, Round{0, 0, 0, "XDMRv1.0", "SimPrinter-1"}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(PrinterListNames(list),
              (std::vector<std::string>{"SimPrinter-1 (192.0.2.11)", "SimPrinter-2 (192.0.2.12)"}));
    KRV_PrinterListDispose(list);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
    EXPECT_EQ(net().counters().bindings, 0) << "the search's probes and the session are all unbound";
}

TEST_F(V1SessionThreads, ACloseWhileAGetInfoIsHeldAtTheDeviceEndsTheSessionWhenTheCallReturns) {
    devsim::Device& device = addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = Request({"Quellan.ComponentModel"});
    KRV_TICKET answer = NewTicket();
    KRV_TICKET other = NewTicket();
    devsim::Gate gate;
    device.on(Op::ListAttributes).hold(gate);
    log().clear();

    KRV_STATUS held = -99;
    std::thread caller([&] { held = KRV_AdminGetInfo(handle, request, answer); });
    if (!gate.awaitHeld(1)) {
        gate.open();
        caller.join();
        FAIL() << "the model request never reached the device";
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0) << "the close is left to the call in flight";
    EXPECT_EQ(KRV_AdminGetInfo(handle, request, other), 10553) << "the handle is gone at once";
    EXPECT_EQ(KRV_AdminClose(handle), 10553);
    EXPECT_TRUE(HoldsNoItem(other));
    EXPECT_EQ(log().count(Op::Unbind), 0u) << "nothing is unbound while the call runs";
    EXPECT_EQ(net().counters().bindings, 1);

    gate.open();
    caller.join();
    EXPECT_EQ(held, 0);
    EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), "SimPrinter-1");
    EXPECT_EQ(log().ops(), (std::vector<Op>{Op::ListAttributes, Op::Unbind})) << "closed once, after the call";
    EXPECT_EQ(net().counters().bindings, 0);
}

}  // namespace
