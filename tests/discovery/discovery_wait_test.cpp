// The discovery's wait on the test clock, the reach of its targets, its result codes, and the faults of
// the client's result callback (missing, late, repeated, failing) and of the answers it carries.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DiscoveryFixture.h"

namespace {

using devsim::Op;

class DiscoveryWaitTest : public DiscoveryFixture {};

// The result callback is dropped, so the worker can only leave its wait by the deadline. The clock
// is moved by hand to one millisecond before it and then onto it, which pins the length exactly.
TEST_F(DiscoveryWaitTest, TheWorkerWaitsItsTimeOutOnTheClockAndLogsWhenNoResultCame) {
    struct Case {
        const char* name;
        DiscoveryRequest request;
        // What the client itself is given: 0 becomes 10000, while 40000 is passed on unchanged
        // even though the worker's own wait stops growing at 30000.
        uint32_t clientTimeoutMs;
        uint64_t waitMs;
        const char* logged;
    };
    // The waits fit one and a half times the time-out, counted as 30000 at most, plus 5300 for IP
    // or 800 for IPX. Time-out 0 counts as 10000: 15000 + 5300 = 20300. IPX with 40000 gives 45000
    // + 800 = 45800, and with 100 it gives 150 + 800 = 950.
    const Case cases[] = {
        {"IP, time-out 0", ipRequest("255.255.255.255", 0), 10000, 20300, "2(20300ms)"},
        {"IP, 30000", ipRequest("255.255.255.255", 30000), 30000, 50300, "2(50300ms)"},
        {"IP, 40000", ipRequest("255.255.255.255", 40000), 40000, 50300, "2(50300ms)"},
        {"IPX, 40000", ipxRequest(0, 40000), 40000, 45800, "3(45800ms)"},
        {"IPX, 100", ipxRequest(0, 100), 100, 950, "3(950ms)"},
    };
    startWrapper();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(net().reset());
        net().on(Op::DiscoverAsync).dropCallback();
        // The worker's wait is told from any other by its deadline: the clock stands still until the
        // advances below.
        const uint64_t deadline = platform::TickMs() + c.waitMs;
        // The log file is shared by all rows, and the 30000 and 40000 rows log the same text, so
        // only the growth in matching lines can be checked.
        const size_t linesBefore = logLinesWith(c.logged).size();
        std::atomic<bool> done{false};
        intptr_t result = -99;
        FoundPrinterList found{};
        // The call blocks until the clock moves, so it runs on its own thread and leaves this one
        // free to move it.
        std::thread caller([&] {
            result = xdmrLibDiscover(&c.request, &found, 1);
            done.store(true);
        });
        const bool waiting = awaitClockWait(deadline, 10000);
        if (waiting) {
            // The short real sleep gives a worker that woke too early time to finish and be
            // noticed before the last millisecond is added.
            platform::TestClockAdvance(c.waitMs - 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_FALSE(done.load()) << "the wait ended before its deadline";
            EXPECT_EQ(logLinesWith(c.logged).size(), linesBefore);
            platform::TestClockAdvance(1);
        }
        const char* failure = waiting ? "the wait did not end at its deadline" : "the discovery did not end";
        // The thread is joined on every path, since it writes to this row's locals. After a
        // failure the test clock may have been turned off, so the remaining rows cannot run and
        // the test ends here.
        if (!joinOrRelease(caller, done, 10000, failure) || !waiting) {
            return;
        }
        // Running out of time is not an error: the call succeeds with an empty list and only the
        // log line tells of it.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(found.count, 0u);
        EXPECT_EQ(found.entries, nullptr);
        EXPECT_EQ(logLinesWith(c.logged).size(), linesBefore + 1);
        ASSERT_TRUE(log().last(Op::DiscoverAsync));
        EXPECT_EQ(log().last(Op::DiscoverAsync)->timeoutMs, c.clientTimeoutMs);
    }
}

TEST_F(DiscoveryWaitTest, TargetsReachTheirDevicesWithinTheTimeOut) {
    struct Case {
        const char* name;
        DiscoveryRequest request;
        std::vector<std::string> found;
        uint16_t kind;
    };
    const Case cases[] = {
        {"broadcast", ipRequest("255.255.255.255"), {"SimPrinter-1", "SimPrinter-2"}, KRV_ADDR_IP},
        {"no target", ipRequest("0.0.0.0"), {"SimPrinter-1", "SimPrinter-2"}, KRV_ADDR_IP},
        {"subnet", ipRequest("192.0.2.255"), {"SimPrinter-1", "SimPrinter-2"}, KRV_ADDR_IP},
        {"another subnet", ipRequest("192.0.3.255"), {}, KRV_ADDR_IP},
        {"unicast", ipRequest("192.0.2.12"), {"SimPrinter-2"}, KRV_ADDR_IP},
        {"a slow device within a longer time-out", ipRequest("192.0.2.13", 20000), {"SimPrinter-1"}, KRV_ADDR_IP},
        {"a slow device past the time-out", ipRequest("192.0.2.13"), {}, KRV_ADDR_IP},
        {"IPX, every network", ipxRequest(0), {"SimPrinter-2"}, KRV_ADDR_IPX},
        {"IPX, its network", ipxRequest(0x50), {"SimPrinter-2"}, KRV_ADDR_IPX},
        {"IPX, another network", ipxRequest(0x51), {}, KRV_ADDR_IPX},
    };
    addV1();
    addV2();
    net().add(devsim::profileV1().noAddresses().ip("192.0.2.13").discoverable(true, 15000));
    // Never expected in any row: although broadcast and subnet targets cover its address, it is
    // set not to be discoverable.
    net().add(devsim::profileV1().noAddresses().ip("192.0.2.14").discoverable(false));
    startWrapper();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FoundPrinterList found{};
        EXPECT_EQ(discoverOnClock(c.request, found), 0);
        EXPECT_EQ(names(found), c.found);
        for (uint32_t i = 0; i < found.count; ++i) {
            EXPECT_EQ(addressKind(found.entries[i].address), c.kind);
        }
        EXPECT_EQ(xdmrLibFreeFoundList(&found), 0);
    }
    // The result came when the last device answered: both built-in devices answer after 20 ms.
    log().clear();
    FoundPrinterList found{};
    // The slow device lies in this subnet too, but its 15000 is past the time-out of 10000, so it
    // does not hold the result back.
    EXPECT_EQ(discoverOnClock(ipRequest("192.0.2.255"), found), 0);
    const auto started = log().last(Op::DiscoverAsync);
    const auto delivered = log().last(Op::Callback);
    ASSERT_TRUE(started && delivered);
    // The difference can be exact because the clock runner moves the time onto the next deadline
    // and not beyond it.
    EXPECT_EQ(delivered->clockMs - started->clockMs, 20u);
    EXPECT_EQ(delivered->count, 2u);
    xdmrLibFreeFoundList(&found);
}

// The same device is reached twice, by its IP address and by its IPX network, and each result is
// read with the accessors of its own family. The list is freed in between because found is used
// again.
TEST_F(DiscoveryWaitTest, FoundAddressesAreConvertedByType) {
    addV1();
    addV2();
    startWrapper();
    FoundPrinterList found{};
    ASSERT_EQ(discoverOnClock(ipRequest("192.0.2.12"), found), 0);
    ASSERT_EQ(found.count, 1u);
    EXPECT_EQ(addressFamily(found.entries[0].address), KRV_FAMILY_IPV4);
    EXPECT_EQ(addressIpPort(found.entries[0].address), kProtocolPort);
    EXPECT_EQ(addressIpv4(found.entries[0].address), (std::array<uint8_t, 4>{192, 0, 2, 12}));
    xdmrLibFreeFoundList(&found);
    ASSERT_EQ(discoverOnClock(ipxRequest(0x50), found), 0);
    ASSERT_EQ(found.count, 1u);
    EXPECT_EQ(addressFamily(found.entries[0].address), KRV_FAMILY_IPX);
    EXPECT_EQ(addressIpxNetwork(found.entries[0].address), 0x50u);
    EXPECT_EQ(addressIpxNode(found.entries[0].address), (std::array<uint8_t, 6>{0x00, 0x00, 0x5E, 0x00, 0x00, 0x12}));
    EXPECT_EQ(addressIpxSocket(found.entries[0].address), kIpxProtocolSocket);
    xdmrLibFreeFoundList(&found);
}

TEST_F(DiscoveryWaitTest, ResultCodes) {
    FoundPrinterList found{};
    const DiscoveryRequest ip = ipRequest("255.255.255.255");
    // A start that fails destroys the session object: no object, -1.
    net().on(Op::Initialize).status(20);
    EXPECT_EQ(xdmrLibInitialize(), -1);
    // The calls in this test need no clock runner, because each returns before it would wait for a
    // result.
    EXPECT_EQ(xdmrLibDiscover(&ip, &found, 1), -1);
    PrinterAddress usb = portAddress("USB001");
    const PrinterAddressSet set{1, &usb};
    EXPECT_EQ(xdmrLibCheckAddresses(&set, &found, 0), -1);

    // Turned off before the wrapper starts, so the IPX discovery below is refused while IP still
    // works.
    AuTransTestSetOff(KRV_FAMILY_IPX, true);
    startWrapper();
    DiscoveryRequest local{};
    local.target = portAddress("LPT1");
    EXPECT_EQ(xdmrLibDiscover(&local, &found, 1), 10552);
    const DiscoveryRequest ipx = ipxRequest(0);
    EXPECT_EQ(xdmrLibDiscover(&ipx, &found, 1), 10552) << "IPX with its transport off";
    // Neither the port target nor the IPX one got as far as the client; both were turned down in
    // the wrapper.
    EXPECT_EQ(log().count(Op::DiscoverAsync), 0u);
    net().on(Op::DiscoverAsync).status(11);
    // The client's status 11 is not passed on; the caller sees -50 instead.
    EXPECT_EQ(xdmrLibDiscover(&ip, &found, 1), -50) << "the client refused";
    EXPECT_EQ(found.count, 0u);
    xdmrLibTerminate();
    // A wrapper that was stopped answers differently from one whose start failed, which gave -1
    // above.
    EXPECT_EQ(xdmrLibDiscover(&ip, &found, 1), 10552) << "after the stop the client is not ready";
}

// The three blocks share one wrapper, one call log and one log file, so the counts in the later
// blocks include what the earlier ones left.
TEST_F(DiscoveryWaitTest, LateRepeatedAndFailingCallbacksLeaveOneListAndEveryRecordReleased) {
    addV1();
    addV2();
    startWrapper();
    const DiscoveryRequest request = ipRequest("255.255.255.255");
    const std::vector<std::string> both = {"SimPrinter-1", "SimPrinter-2"};
    {
        SCOPED_TRACE("late: after the worker stopped waiting");
        // The delay counts from the end of the client's time-out: 10000 + 10301 = 20301, one
        // millisecond after the worker's wait of 20300 ends.
        net().on(Op::DiscoverAsync).lateCallback(10301);
        FoundPrinterList found{};
        EXPECT_EQ(discoverOnClock(request, found), 0);
        EXPECT_EQ(found.count, 0u);
        EXPECT_EQ(logLinesWith("2(20300ms)").size(), 1u);
        EXPECT_EQ(net().counters().queuedCallbacks, 1);
        // One millisecond is left until the callback is due, so 10 is enough. With no caller
        // waiting any more, the record must still be released.
        runLateCallbacks(10);
        EXPECT_EQ(net().counters().records, 0) << "the late record was given back";
    }
    {
        SCOPED_TRACE("repeated");
        net().on(Op::DiscoverAsync).duplicateCallback();
        FoundPrinterList found{};
        EXPECT_EQ(discoverOnClock(request, found), 0);
        EXPECT_EQ(names(found), both);
        // The second copy may still be queued when the discovery returns, so it is run before
        // anything is counted.
        net().flushCallbacks();
        // One from the late block and two from this one.
        EXPECT_EQ(log().count(Op::Callback), 3u);
        EXPECT_EQ(net().counters().records, 0);
        xdmrLibFreeFoundList(&found);
    }
    {
        SCOPED_TRACE("failing");
        net().on(Op::DiscoverAsync).callbackStatus(20);
        FoundPrinterList found{};
        EXPECT_EQ(discoverOnClock(request, found), 0);
        EXPECT_EQ(found.count, 0u);
        // The single line is the one the late block logged; a second would mean the failed result
        // had been treated as no result.
        EXPECT_EQ(logLinesWith("ms)").size(), 1u) << "a failing result is a result: no second wait line";
    }
}

// Unlike the check of a port list, which stops at a kind it cannot bind, the conversion of a
// discovery result skips the odd address and goes on. The odd one comes first here, so stopping at
// it would lose SimPrinter-2.
TEST_F(DiscoveryWaitTest, AnAnswerOfAnotherTypeIsLeftOutAndTheLaterDevicesStay) {
    devsim::Device& v1 = addV1();
    addV2();
    // The first device answers with a local-port address, which the wrapper does not discover.
    std::vector<uint8_t> local(32, 0);
    local[0] = XDMR_ADDR_PORT;
    local[8] = 0x20;
    local[9] = 'U';
    v1.on(Op::DiscoverAsync).answer(local);
    startWrapper();
    FoundPrinterList found{};
    EXPECT_EQ(discoverOnClock(ipRequest("255.255.255.255"), found), 0);
    EXPECT_EQ(names(found), std::vector<std::string>{"SimPrinter-2"});
    ASSERT_TRUE(log().last(Op::Callback));
    // Two addresses were delivered and one was listed, so the other was dropped by the wrapper and
    // not by the simulated network.
    EXPECT_EQ(log().last(Op::Callback)->count, 2u) << "devsim answered with both";
    xdmrLibFreeFoundList(&found);
}

}  // namespace
