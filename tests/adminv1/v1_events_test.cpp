// Version-1 events as a host receives them: the subscriptions an event request makes, the events of the
// device's job and printer changes delivered from KRV_AdminIdleProc, the timers of renewal and polling
// (the test clock's ticks), address types that cannot receive events, and the failures of the polls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdminSessionFixture.h"
#include "EventSuite.h"
#include "devsim/events.h"

namespace {

using devsim::Op;

constexpr const char* kJobEvent = "Quellan.AppendJobStateEvent";
constexpr const char* kStoreJobEvent = "Quellan.AppendStoreJobStateEvent";
constexpr const char* kComponentEvent = "Quellan.AppendComponentStateEvent";
constexpr const char* kEventKeys[] = {kJobEvent, kStoreJobEvent, kComponentEvent, "Quellan.AppendJobCompleteEvent",
                                      "Quellan.AppendJobWarningEvent"};

struct Subscription {
    uint32_t cls;
    std::vector<uint16_t> ids;
    uint32_t lease;
    bool operator==(const Subscription&) const = default;
};
void PrintTo(const Subscription& s, std::ostream* out) {
    *out << s.cls << " {";
    for (uint16_t id : s.ids) {
        *out << ' ' << id;
    }
    *out << " } lease " << s.lease;
}

class V1EventsTest : public EventSuite<AdminSessionTest> {
protected:
    static void SetUpTestSuite() { SetUpEventSuite(kV1EventStrings); }
    // What the host's callback saw: the event keys of each ticket, in order.
    static KRV_STATUS OnEvent(void* user, KRV_TICKET ticket) {
        static_cast<std::vector<std::vector<std::string>>*>(user)->push_back(EventKeysOf(ticket, kEventKeys));
        return 0;
    }
    KRV_STATUS SetEvents(KRV_HANDLE handle, KRV_TICKET request) {
        return KRV_AdminSetEventCallBack(handle, request, OnEvent, &seen_);
    }
    // One idle call; the tickets it delivered.
    std::vector<std::vector<std::string>> Idle(KRV_HANDLE handle, KRV_STATUS expected = 0) {
        seen_.clear();
        EXPECT_EQ(KRV_AdminIdleProc(handle), expected);
        return seen_;
    }
    static std::vector<Subscription> Subscriptions() {
        std::vector<Subscription> made;
        for (const devsim::LoggedCall& call : log().filter([](const devsim::LoggedCall& c) { return c.op == Op::SubscribeEvent; })) {
            made.push_back({call.cls, call.eventIds, call.lease});
        }
        return made;
    }
    std::string Cached(KRV_HANDLE handle, const char* key) {
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Request({key}), answer), 0);
        return AnswerText(answer, key);
    }
    std::optional<int32_t> CachedSInt32(KRV_HANDLE handle, const char* key) {
        KRV_TICKET request = NewTicket();
        SetUnknown(request, key, kUnknownCodeSInt32);
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
        return AnswerSInt32(answer, key);
    }

    using Tickets = std::vector<std::vector<std::string>>;
    Tickets seen_;
};

TEST_F(V1EventsTest, AnIpSessionSubscribesByClassAndDeliversTheDevicesChanges) {
    devsim::Device& device = addV1();
    devsim::JobSpec spec;
    spec.name = "report";
    const uint32_t job = device.addJob(spec);
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    log().clear();
    ASSERT_EQ(SetEvents(handle, EventRequest({{kJobEvent, 60}, {kComponentEvent, 120}})), 0);
    // 69 is not among the job events profileV1 lists, so the printer class carries 16 for progress.
    EXPECT_EQ(Subscriptions(), (std::vector<Subscription>{{501, {57, 24, 18}, 180000}, {101, {73}, 180000},
                                                          {601, {16}, 180000}}));
    EXPECT_EQ(device.subscriptions(), 3u);

    // The first polls run at once: the job list and the state both differ from the emptied caches.
    EXPECT_EQ(Idle(handle), (Tickets{{kJobEvent, kComponentEvent}}));

    Control(handle, "Quellan.PauseJob", static_cast<int32_t>(job));
    net().flushCallbacks();
    EXPECT_EQ(Idle(handle), (Tickets{{kJobEvent}}));

    Control(handle, "Quellan.PrinterDisable", 1);
    net().flushCallbacks();
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}}));
    EXPECT_EQ(Cached(handle, "Quellan.PrinterOnlineNotComm"), "false");
    Control(handle, "Quellan.PrinterEnable", 1);
    net().flushCallbacks();
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}}));
    EXPECT_EQ(Cached(handle, "Quellan.PrinterOnlineNotComm"), "true");

    log().clear();
    EXPECT_EQ(Idle(handle), Tickets{}) << "nothing due, nothing pending";
    EXPECT_EQ(Requests(), std::vector<Op>{});

    EXPECT_EQ(KRV_AdminResetEventCallBack(handle), 0);
    EXPECT_EQ(log().count(Op::UnsubscribeEvent), 3u);
    EXPECT_EQ(device.subscriptions(), 0u);
    EXPECT_EQ(Idle(handle), Tickets{}) << "no request, no poll after the reset";
}

TEST_F(V1EventsTest, RenewalAfterMoreThanTheReregistrationInterval) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kComponentEvent, 60}}, {{"Quellan.EventReregistSec", "5"}})), 0);
    Idle(handle);
    log().clear();
    Advance(300);
    Idle(handle);
    EXPECT_EQ(log().count(Op::SubscribeEvent), 0u) << "300 ticks (4800 ms) are not past the interval";
    Advance(1);
    Idle(handle);
    EXPECT_EQ(Subscriptions(), (std::vector<Subscription>{{101, {73}, 180000}})) << "renewed after 301 ticks";
}

TEST_F(V1EventsTest, ALongAvailabilityHoldsTheLeaseAtItsLargest) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    log().clear();
    ASSERT_EQ(SetEvents(handle, EventRequest({{kComponentEvent, 60}}, {{"Quellan.EventAvailableSecStr", "5000000"}})), 0);
    EXPECT_EQ(Subscriptions(), (std::vector<Subscription>{{101, {73}, 0xFFFFFFFFu}}));
}

TEST_F(V1EventsTest, TimersFirePastA32BitTickCount) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    platform::TestClockSet(((uint64_t{1} << 32) + 5) * kTickMs, kStartTime);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kComponentEvent, 60}}, {{"Quellan.EventReregistSec", "1"}})), 0);
    Idle(handle);
    log().clear();
    Advance(61);
    Idle(handle);
    EXPECT_EQ(Subscriptions(), (std::vector<Subscription>{{101, {73}, 180000}})) << "renewal past 2^32 ticks";
}

TEST_F(V1EventsTest, AUsbSessionCannotSubscribeAndPollsAtTheAskedInterval) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kUsbPrinter);
    ASSERT_NE(handle, 0u);
    log().clear();
    EXPECT_EQ(SetEvents(handle, EventRequest({{kComponentEvent, 600}})), 0) << "the subscription's 2 is benign";
    EXPECT_EQ(log().count(Op::SubscribeEvent), 0u);
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}})) << "the first poll reports: the saved state was emptied";
    log().clear();
    Advance(600);
    EXPECT_EQ(Idle(handle), Tickets{});
    EXPECT_EQ(Requests(), std::vector<Op>{});
    Advance(1);
    EXPECT_EQ(Idle(handle), Tickets{}) << "polled, unchanged";
    EXPECT_FALSE(Requests().empty());
    Control(handle, "Quellan.PrinterDisable", 1);
    Advance(601);
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}}));
}

TEST_F(V1EventsTest, AnIpxSessionSubscribesNothingAndPollsAtTheAskedIntervals) {
    net().add(devsim::profileV1().ipx(0x00000051, {0x00, 0x00, 0x5E, 0x00, 0x00, 0x11}));
    KRV_PRINTERLIST list = nullptr;
    KRV_HANDLE handle = 0;
    ASSERT_NO_FATAL_FAILURE(OpenOverIpx(&list, &handle));
    log().clear();
    EXPECT_EQ(SetEvents(handle, EventRequest({{kJobEvent, 60}, {kComponentEvent, 90}})), 0);
    EXPECT_EQ(log().count(Op::SubscribeEvent), 0u) << "an IPX address has no notify address";
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}})) << "the first polls";
    log().clear();
    Advance(60);
    Idle(handle);
    EXPECT_EQ(Requests(), std::vector<Op>{});
    Advance(1);
    Idle(handle);
    EXPECT_FALSE(Requests().empty()) << "the job list after 61 ticks";
    const size_t jobPoll = Requests().size();
    Advance(30);
    Idle(handle);
    EXPECT_GT(Requests().size(), jobPoll) << "the state after 91 ticks";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
    KRV_PrinterListDispose(list);
}

TEST_F(V1EventsTest, APollThatFailsMarksTheSessionLostUntilTheEventsAreSetAgain) {
    devsim::Device& device = addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kJobEvent, 60}, {kComponentEvent, 60}})), 0);
    net().unreachable(device, true);
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}})) << "the failure is reported as a component change";
    EXPECT_EQ(CachedSInt32(handle, "Quellan.PrinterDetailCodeNotComm"), 1003);

    log().clear();
    EXPECT_EQ(KRV_AdminResetEventCallBack(handle), 0);
    EXPECT_EQ(log().count(Op::UnsubscribeEvent), 0u) << "a lost session is not unsubscribed";
    net().unreachable(device, false);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kComponentEvent, 60}})), 0);
    EXPECT_EQ(CachedSInt32(handle, "Quellan.PrinterDetailCodeNotComm"), 0);
}

TEST_F(V1EventsTest, ABusyDeviceEndsThePassWithoutAnEvent) {
    devsim::Device& device = addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    devsim::JobSpec spec;
    spec.name = "waiting";
    device.addJob(spec);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kJobEvent, 60}})), 0);
    device.on(Op::ListHandleAttributes).status(16003).always();
    EXPECT_EQ(Idle(handle), Tickets{});
    EXPECT_EQ(CachedSInt32(handle, "Quellan.PrinterDetailCodeNotComm"), 0);
}

TEST_F(V1EventsTest, BothJobKeysServePrintJobsOnly) {
    devsim::Device& device = addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kJobEvent, 60}, {kStoreJobEvent, 60}})), 0);
    Idle(handle);
    device.emit(501, {devsim::ev::jobState57(700, 23, 0)});
    net().flushCallbacks();
    EXPECT_EQ(Idle(handle), Tickets{}) << "a stored job's change is not reported";
    device.emit(501, {devsim::ev::jobState57(701, 5, 0)});
    net().flushCallbacks();
    EXPECT_EQ(Idle(handle), (Tickets{{kJobEvent}}));
}

TEST_F(V1EventsTest, TheEntriesRefuseMissingArguments) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    EXPECT_EQ(KRV_AdminSetEventCallBack(handle, nullptr, OnEvent, &seen_), 10553);
    EXPECT_EQ(Idle(handle), Tickets{}) << "no event request: nothing to do";
    EXPECT_EQ(KRV_AdminResetEventCallBack(handle), 0) << "nothing set: nothing to reset";
}

}  // namespace
