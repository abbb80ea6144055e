// Start and stop of the protocol stack: the session object, the transports' orders, the client's start
// and its failure, and allocation failures walked through start, bind, unbind and stop.
#include <gtest/gtest.h>

#include <vector>

#include "DevsimFixture.h"
#include "FailureWalk.h"
#include "WrapXdmr/XdmrWrap.h"

namespace {

using devsim::Op;

constexpr uint32_t kStop = kAuTransStopMark;
const std::vector<uint32_t> kStarts = {2, 6, 0x9707, 0x9777, 0x9A21};
const std::vector<uint32_t> kStops = {0x9A21 | kStop, 0x9707 | kStop, 0x9777 | kStop, 6 | kStop, 2 | kStop};

std::vector<uint32_t> TransportCalls() {
    uint32_t calls[64];
    const size_t n = AuTransTestCalls(calls, 64);
    return std::vector<uint32_t>(calls, calls + n);
}

std::vector<uint32_t> Joined(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class XdmrStartTest : public DevsimFixture {
protected:
    void SetUp() override {
        DevsimFixture::SetUp();
        addV1();
    }
};

TEST_F(XdmrStartTest, ASecondStartLeavesTransportsAndClientAsTheyAre) {
    ASSERT_EQ(xdmrLibInitialize(), 0);
    XdmrWrapClass* object = XdmrWrapClass::Existing();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->state, 1u);
    EXPECT_EQ(object->clientStatus, kXdmrSuccess);
    EXPECT_NE(object->clientHandle, 0u);
    EXPECT_EQ(xdmrWrapObject(), object);
    ASSERT_EQ(xdmrLibInitialize(), 0);
    EXPECT_EQ(XdmrWrapClass::Existing(), object);
    EXPECT_EQ(log().count(Op::Initialize), 1u);
    EXPECT_EQ(TransportCalls(), kStarts);
    for (const TransportEntry& entry : object->transports) {
        EXPECT_EQ(entry.active, 1u) << entry.family;
    }

    ASSERT_EQ(xdmrLibTerminate(), 0);
    EXPECT_EQ(object->state, 0u);
    EXPECT_EQ(object->clientStatus, kXdmrNotStarted);
    EXPECT_EQ(TransportCalls(), Joined(kStarts, kStops));
    for (const TransportEntry& entry : object->transports) {
        EXPECT_EQ(entry.active, 0u) << entry.family;
    }
    // A stop of a stopped object does nothing more; the object stays for the next start.
    ASSERT_EQ(xdmrLibTerminate(), 0);
    EXPECT_EQ(log().count(Op::Terminate), 1u);
    EXPECT_EQ(XdmrWrapClass::Existing(), object);
    XdmrStatus status = 0;
    EXPECT_EQ(wrapBind(ipAddress("192.0.2.11"), &status), 0u);
    EXPECT_EQ(status, kXdmrNotStarted);
    EXPECT_EQ(xdmrWrapUnbind(1), kXdmrBadArgument);

    // The next start runs on the same object.
    ASSERT_EQ(xdmrLibInitialize(), 0);
    EXPECT_EQ(XdmrWrapClass::Existing(), object);
    EXPECT_EQ(log().count(Op::Initialize), 2u);
}

TEST_F(XdmrStartTest, TerminateUnbindsLastFirstThenStopsClientAndTransports) {
    ASSERT_EQ(xdmrLibInitialize(), 0);
    const uint64_t first = wrapBind(ipAddress("192.0.2.11"));
    const uint64_t second = wrapBind(portAddress("USB001"));
    const uint64_t third = wrapBind(ipAddress("192.0.2.11"));
    ASSERT_TRUE(first != 0 && second != 0 && third != 0);
    EXPECT_EQ(XdmrWrapClass::Existing()->boundHandles.count, 3u);
    log().clear();
    ASSERT_EQ(xdmrLibTerminate(), 0);
    const auto calls = log().entries();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].op, Op::Unbind);
    EXPECT_EQ(calls[0].binding, third);
    EXPECT_EQ(calls[1].binding, second);
    EXPECT_EQ(calls[2].binding, first);
    EXPECT_EQ(calls[3].op, Op::Terminate);
    EXPECT_EQ(XdmrWrapClass::Existing()->boundHandles.count, 0u);
    EXPECT_EQ(XdmrWrapClass::Existing()->boundHandles.items, nullptr);
}

TEST_F(XdmrStartTest, AClientThatDoesNotStartStopsTheTransportsAndTheObjectGoes) {
    net().on(Op::Initialize).status(XDMR_NO_MEMORY);
    EXPECT_EQ(xdmrLibInitialize(), -1);
    EXPECT_EQ(XdmrWrapClass::Existing(), nullptr);
    EXPECT_EQ(xdmrWrapObject(), nullptr);
    EXPECT_EQ(TransportCalls(), Joined(kStarts, kStops));
    XdmrStatus status = 0;
    EXPECT_EQ(wrapBind(ipAddress("192.0.2.11"), &status), 0u);
    EXPECT_EQ(status, kXdmrNotStarted);
    EXPECT_EQ(xdmrWrapUnbind(1), kXdmrNotStarted);
    EXPECT_EQ(xdmrLibTerminate(), -1) << "no object to stop";

    // The next start makes a new object and tries again.
    ASSERT_EQ(xdmrLibInitialize(), 0);
    EXPECT_NE(XdmrWrapClass::Existing(), nullptr);
    EXPECT_EQ(log().count(Op::Initialize), 2u);
}

TEST_F(XdmrStartTest, TheLibrarysFirstStartAndLastStopRunTheProtocolStack) {
    ASSERT_EQ(KRV_Initialize(), KRV_OK);
    ASSERT_EQ(KRV_Initialize(), KRV_OK);
    const uint64_t binding = wrapBind(ipAddress("192.0.2.11"));
    EXPECT_NE(binding, 0u);
    KRV_Terminate();
    EXPECT_EQ(log().count(Op::Terminate), 0u) << "the count is not yet 0";
    KRV_Terminate();
    EXPECT_EQ(log().ops(), (std::vector<Op>{Op::Initialize, Op::Bind, Op::Unbind, Op::Terminate}));
    EXPECT_EQ(TransportCalls(), Joined(kStarts, kStops));
}

TEST_F(XdmrStartTest, StopBeforeAnyStartAnswersMinusOne) {
    XdmrWrapClass::DestroyInstance();
    EXPECT_EQ(xdmrLibTerminate(), -1);
}

// Every allocation of a start, a bind, an unbind and a stop fails in turn: the start answers -1 or the
// bind 6, and nothing is left behind (the walk begins and ends without the session object).
TEST_F(XdmrStartTest, AllocationFailuresLeaveNothingBehind) {
    XdmrWrapClass::DestroyInstance();
    const PrinterAddress ip = ipAddress("192.0.2.11");
    const uint64_t allocations = WalkAllocationFailures([&] {
        bool ok = false;
        if (xdmrLibInitialize() == 0) {
            XDMR_ADDRESS protocol{};
            XDMR_ADDRESS copy{};
            uint64_t binding = 0;
            const XdmrStatus bound = xdmrWrapBind(&ip, &protocol, &copy, &binding);
            EXPECT_TRUE(bound == kXdmrSuccess || bound == kXdmrNotStarted) << bound;
            ok = bound == kXdmrSuccess && xdmrWrapUnbind(binding) == kXdmrSuccess;
            EXPECT_EQ(xdmrLibTerminate(), 0);
        }
        EXPECT_EQ(net().counters(), devsim::Counters{});
        xdmrWrapForget();
        XdmrWrapClass::DestroyInstance();
        return ok;
    });
    // The object, its lock, the callback thread's start and the handle array at least.
    EXPECT_GE(allocations, 4u);
}

}  // namespace
