// Version-2 events as a host receives them: the subscriptions an event request makes (class by class
// over SetListElement), the device's job and printer changes delivered from KRV_AdminIdleProc, the
// timers of renewal and polling on the test clock's ticks, address types that send nothing, the log
// write pointers, failed and busy polls, the reset, and allocation failures through all of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventSuite.h"
#include "FailureWalk.h"
#include "SubscriptionDescriptor.h"
#include "Xdmr2Fixture.h"
#include "devsim/events.h"
#include "devsim/profiles.h"

namespace {

using devsim::Op;

// The requests use these keys, and the expected tickets below are spelled with them too.
// kStoreJobEvent is the exception: it is asked for, but what comes back is kRefreshView, so it is
// in neither of the two tables that follow.
constexpr const char* kJobEvent = "Quellan.AppendJobStateEvent";
constexpr const char* kComponentEvent = "Quellan.AppendComponentStateEvent";
constexpr const char* kStoreJobEvent = "Quellan.AppendStoreJobStateEvent";
constexpr const char* kRefreshView = "Quellan.RefreshViewEvent";
constexpr const char* kJobLogEvent = "Quellan.AppendJobLogEvent";
constexpr const char* kServiceLogEvent = "Quellan.AppendSVCLogEvent";
// The order here is the order in which a ticket's keys appear in the expected lists: a ticket
// holding both changes must be written {kJobEvent, kComponentEvent}. Reordering the table breaks
// those comparisons.
constexpr const char* kUnknownKeys[] = {kJobEvent, kComponentEvent, kRefreshView};
constexpr const char* kNumberKeys[] = {kJobLogEvent, kServiceLogEvent};
constexpr uint32_t kJobLog = 500001;
constexpr uint16_t kAttrWritePointer = 11512;

// One logged subscribe or unsubscribe call, cut down to the fields the tests compare. An
// unsubscribe is expected with no ids and a lease of 0.
struct Subscription {
    Op op;
    uint32_t cls;
    std::vector<uint16_t> ids;
    uint32_t lease;
    // Compares ids as a sequence, so {155, 24, 18} and {18, 24, 155} differ: the tests pin the
    // order the ids are sent in as well as the set.
    bool operator==(const Subscription&) const = default;
};
// GoogleTest finds this by argument lookup and uses it when a comparison fails, so a mismatch
// reads as "+501 { 155 24 18 } lease 180000" and not as raw bytes. It must stay in the type's
// namespace.
void PrintTo(const Subscription& s, std::ostream* out) {
    *out << (s.op == Op::SubscribeEvent2 ? "+" : "-") << s.cls << " {";
    for (uint16_t id : s.ids) {
        *out << ' ' << id;
    }
    *out << " } lease " << s.lease;
}

class V2EventsTest : public EventSuite<Xdmr2Test> {
protected:
    static void SetUpTestSuite() { SetUpEventSuite(kV2EventStrings); }
    // What the host's callback saw: each ticket's event keys in the table's order, the log keys with
    // their values.
    static KRV_STATUS OnEvent(void* user, KRV_TICKET ticket) {
        // The user pointer is the address of seen_ handed over in SetEvents, so this cast must
        // name that member's exact type. Each ticket adds one inner list, which is how the tests
        // tell one ticket with two keys from two tickets with one key.
        static_cast<std::vector<std::vector<std::string>>*>(user)->push_back(
            EventKeysOf(ticket, kUnknownKeys, kNumberKeys));
        return 0;
    }
    KRV_STATUS SetEvents(KRV_HANDLE handle, KRV_TICKET request) {
        // The pointer to seen_ is used again long after this call, from later idle calls, so the
        // member must not be replaced by a local.
        return KRV_AdminSetEventCallBack(handle, request, OnEvent, &seen_);
    }
    using Tickets = std::vector<std::vector<std::string>>;
    // One idle call after the client's callbacks due have run; the tickets it delivered.
    Tickets Idle(KRV_HANDLE handle, KRV_STATUS expected = 0) {
        // Flushing first gives the device's events time to reach the session. The list is emptied
        // after that and before the idle call, so the result holds this pass's tickets and none
        // from an earlier one.
        net().flushCallbacks();
        seen_.clear();
        EXPECT_EQ(KRV_AdminIdleProc(handle), expected);
        return seen_;
    }
    // Returns the calls in the order logged, and everything since the log was last cleared. A test
    // that checks a renewal or a reset therefore clears the log first, or the original
    // subscriptions would be counted again.
    static std::vector<Subscription> Subscriptions() {
        std::vector<Subscription> made;
        for (const devsim::LoggedCall& call : log().filter([](const devsim::LoggedCall& c) {
                 return c.op == Op::SubscribeEvent2 || c.op == Op::UnsubscribeEvent2;
             })) {
            made.push_back({call.op, call.cls, call.eventIds, call.lease});
        }
        return made;
    }
    // Reads the session's remembered detail code without needing the device: the lost-session test
    // gets 1003 this way while the printer is unreachable. A failed read is recorded as a test
    // failure, but the helper goes on.
    std::optional<int32_t> CachedDetail(KRV_HANDLE handle) {
        KRV_TICKET request = NewTicket();
        SetUnknown(request, "Quellan.PrinterDetailCodeNotComm", kUnknownCodeSInt32);
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
        return AnswerSInt32(answer, "Quellan.PrinterDetailCodeNotComm");
    }
    std::string CachedOnline(KRV_HANDLE handle) {
        KRV_TICKET request = NewTicket();
        SetUnknown(request, "Quellan.PrinterOnlineNotComm", kUnknownCodeTriState);
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
        return AnswerText(answer, "Quellan.PrinterOnlineNotComm");
    }

    Tickets seen_;
};

TEST_F(V2EventsTest, AnIpSessionSubscribesByClassAndDeliversTheDevicesChanges) {
    devsim::Device& device = profileV2();
    devsim::JobSpec spec;
    spec.name = "report";
    // With a job on the device, the first poll finds a list that differs from the emptied cache.
    // That is why kJobEvent is in the first ticket here, while a device without jobs reports the
    // component change alone.
    const uint32_t job = device.addJob(spec);
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    // Drops what opening the session sent, so that the subscriptions checked next belong to the
    // event request.
    log().clear();
    ASSERT_EQ(SetEvents(handle, EventRequest({{kJobEvent, 60}, {kComponentEvent, 60}})), 0);
    // 154 is listed beside 155, so it is left out.
    EXPECT_EQ(Subscriptions(), (std::vector<Subscription>{{Op::SubscribeEvent2, 501, {155, 24, 18}, 180000},
                                                          {Op::SubscribeEvent2, 601, {153}, 180000}}));
    const auto calls = log().filter([](const devsim::LoggedCall& c) { return c.op == Op::SubscribeEvent2; });
    // This has to be fatal, since the next lines index calls[0] and calls[1].
    ASSERT_EQ(calls.size(), 2u);
    // The earlier check compared the decoded fields; this one compares the bytes sent, so a wrong
    // layout shows even when the ids and the lease decode correctly.
    EXPECT_EQ(calls[0].bytes, SubscriptionDescriptor({155, 24, 18}, 180000, {192, 0, 2, 12}, 47545));
    EXPECT_EQ(calls[1].bytes, SubscriptionDescriptor({153}, 180000, {192, 0, 2, 12}, 47545));
    EXPECT_EQ(device.subscriptions(), 2u);

    // The first polls run at once: the cache and the state were emptied by the reset.
    EXPECT_EQ(Idle(handle), (Tickets{{kJobEvent, kComponentEvent}}));

    // The test clock has not moved, so no poll is due and the ticket must come from the device's
    // own event.
    Control(handle, "Quellan.PauseJob", static_cast<int32_t>(job));
    EXPECT_EQ(Idle(handle), (Tickets{{kJobEvent, kComponentEvent}})) << "a job change is a component change too";

    log().clear();
    EXPECT_EQ(Idle(handle), Tickets{}) << "nothing due, nothing pending";
    EXPECT_EQ(Requests(), std::vector<Op>{});

    // Subscribed events poll and renew every 3600 ticks, not before.
    Advance(3600);
    EXPECT_EQ(Idle(handle), Tickets{});
    EXPECT_EQ(Requests(), std::vector<Op>{});
    // A timer is due once more than its interval has passed: 3600 ticks are not enough, 3601 are.
    // The 60 asked for plays no part here, because both classes were subscribed.
    Advance(1);
    EXPECT_EQ(Idle(handle), Tickets{}) << "renewed and polled, nothing changed";
    // The log was last cleared before the clock moved, so this list is the renewal alone. It holds
    // two subscribes and no unsubscribe, in the same order as the first time.
    EXPECT_EQ(Subscriptions(), (std::vector<Subscription>{{Op::SubscribeEvent2, 501, {155, 24, 18}, 180000},
                                                          {Op::SubscribeEvent2, 601, {153}, 180000}}));
    EXPECT_EQ(log().count(Op::ListObjects2), 1u) << "the job list polled once";
    EXPECT_EQ(device.subscriptions(), 2u) << "the renewal replaced the subscriptions";

    // Disabling the printer touches no job, so the ticket has the component key alone, unlike the
    // paused job above. No poll is due in between, so the new online state arrives through the
    // event.
    Control(handle, "Quellan.PrinterDisable", 1);
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}}));
    EXPECT_EQ(CachedOnline(handle), "false");
    Control(handle, "Quellan.PrinterEnable", 1);
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}}));
    EXPECT_EQ(CachedOnline(handle), "true");
}

TEST_F(V2EventsTest, AUsbSessionCannotSubscribeAndPollsAtTheAskedInterval) {
    profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2UsbPrinter);
    ASSERT_NE(handle, 0u);
    log().clear();
    EXPECT_EQ(SetEvents(handle, EventRequest({{kComponentEvent, 600}})), 0) << "the subscription's 2 is benign";
    EXPECT_EQ(Subscriptions(), std::vector<Subscription>{});
    // Nothing has been read before this pass, so the first state read counts as a change.
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}})) << "the first poll reports a change";
    log().clear();
    Advance(600);
    EXPECT_EQ(Idle(handle), Tickets{});
    EXPECT_EQ(Requests(), std::vector<Op>{});
    Advance(1);
    EXPECT_EQ(Idle(handle), Tickets{}) << "polled after 601 ticks, unchanged";
    EXPECT_FALSE(Requests().empty());
    // Without a subscription the change waits for the next poll. The timer restarted at the poll
    // just made, so another 601 ticks must pass.
    Control(handle, "Quellan.PrinterDisable", 1);
    Advance(601);
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}}));
}

TEST_F(V2EventsTest, AnIpxSessionSubscribesNothingAndPollsAtTheAskedIntervalNot3600) {
    net().add(devsim::profileV2().ipx(0x00000052, {0x00, 0x00, 0x5E, 0x00, 0x00, 0x12}));
    KRV_PRINTERLIST list = nullptr;
    KRV_HANDLE handle = 0;
    // A fatal failure inside the helper returns from the helper alone. The macro stops this test
    // as well, which would otherwise go on with a handle of 0.
    ASSERT_NO_FATAL_FAILURE(OpenOverIpx(&list, &handle));
    log().clear();
    EXPECT_EQ(SetEvents(handle, EventRequest({{kComponentEvent, 600}})), 0) << "nothing sent: 0";
    EXPECT_EQ(Subscriptions(), std::vector<Subscription>{}) << "an IPX address has no notify address";
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}}));
    log().clear();
    Advance(600);
    // The tickets do not matter here; the pass is run for the requests it does or does not send.
    Idle(handle);
    EXPECT_EQ(Requests(), std::vector<Op>{});
    Advance(1);
    Idle(handle);
    EXPECT_FALSE(Requests().empty()) << "polled after 601 ticks: nothing was subscribed";
    // The session is closed before the list it was opened through is disposed; keep that order.
    EXPECT_EQ(KRV_AdminClose(handle), 0);
    KRV_PrinterListDispose(list);
}

TEST_F(V2EventsTest, StoredJobsAreReportedAsARefreshOfTheViewWithoutARequest) {
    profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kStoreJobEvent, 120}})), 0);
    log().clear();
    // This timer compares nothing, so each time it runs out it reports again: at tick 0, at 121
    // and at 242, counted from the first pass. A component poll would stay silent while the state
    // is unchanged.
    EXPECT_EQ(Idle(handle), (Tickets{{kRefreshView}}));
    EXPECT_EQ(Idle(handle), Tickets{});
    Advance(120);
    EXPECT_EQ(Idle(handle), Tickets{});
    Advance(1);
    EXPECT_EQ(Idle(handle), (Tickets{{kRefreshView}}));
    Advance(121);
    EXPECT_EQ(Idle(handle), (Tickets{{kRefreshView}}));
    EXPECT_EQ(Requests(), std::vector<Op>{});
}

TEST_F(V2EventsTest, AJobLogWritePointerThatMovesIsReportedWithItsValue) {
    devsim::Device& device = profileV2();
    // The pointer must be in place before the first poll, which reports it as a change from
    // nothing.
    device.state().put(kJobLog, kAttrWritePointer, devsim::V::u32(17));
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kJobLogEvent, 60}})), 0);
    EXPECT_EQ(Subscriptions(), (std::vector<Subscription>{{Op::SubscribeEvent2, 2012, {94}, 180000}}));
    EXPECT_EQ(Idle(handle), (Tickets{{std::string(kJobLogEvent) + "=17"}})) << "the first poll sees 17";
    // The device's own log event moves it on; no poll is due.
    device.emit(2012, {devsim::ev::log94(kJobLog, 18)});
    EXPECT_EQ(Idle(handle), (Tickets{{std::string(kJobLogEvent) + "=18"}}));
    device.emit(2012, {devsim::ev::log94(kJobLog, 18)});
    // The event is compared with the last value reported, 18, and dropped because it is equal. A
    // repeated event therefore costs the host no ticket.
    EXPECT_EQ(Idle(handle), Tickets{}) << "the same pointer again";
}

TEST_F(V2EventsTest, APollThatFailsMarksTheSessionLostUntilTheStateIsReadAgain) {
    devsim::Device& device = profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2UsbPrinter);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kComponentEvent, 60}, {kJobEvent, 60}})), 0);
    // Uses up the first polls, so that the later passes depend on the 61-tick steps alone.
    ASSERT_EQ(Idle(handle).size(), 1u);
    // 6 is benign: it folds to 0 and marks nothing.
    device.on(Op::Get2).status(6).always();
    Advance(61);
    EXPECT_EQ(Idle(handle), Tickets{});
    EXPECT_EQ(CachedDetail(handle), 2002) << "the device's own";
    // Lifts the fault on Get2 before the next one is set, so that the following passes fail for
    // one reason: the job list.
    device.faults().clear();
    device.on(Op::ListObjects2).status(20).always();
    Advance(61);
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}})) << "the failure is reported as a component change";
    EXPECT_EQ(CachedDetail(handle), 1003);
    // The timer is set anew after a failed poll too, so the retry comes 61 ticks later and not on
    // the next idle call.
    Advance(61);
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}})) << "and again while it fails";
    EXPECT_EQ(CachedDetail(handle), 1003);
    device.faults().clear();
    Advance(61);
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}})) << "the state read again; the device holds no job";
    // Going from 1003 back to the device's 2002 is itself a change, which is why the recovery
    // above yields a ticket although nothing happened at the printer.
    EXPECT_EQ(CachedDetail(handle), 2002);
}

TEST_F(V2EventsTest, ABusyDeviceEndsThePassWithoutAnEventOrAnError) {
    devsim::Device& device = profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2UsbPrinter);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kJobEvent, 60}, {kComponentEvent, 60}})), 0);
    device.on(Op::ListObjects2).status(16003).always();
    // The job list is polled before the printer state, and 16003 ends the pass there. Otherwise
    // the first state poll would have reported a component change, as it does in the other tests.
    // The idle call still returns 0.
    EXPECT_EQ(Idle(handle), Tickets{});
    EXPECT_EQ(CachedDetail(handle), 0) << "not marked lost; the state poll after the busy one did not run";
}

TEST_F(V2EventsTest, TimersFirePastA32BitTickCount) {
    profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2UsbPrinter);
    // Starts 30 ticks short of 2^32, at 4294967266. After 60 ticks the count is 2^32 + 30, after
    // one more 2^32 + 31. Cut to 32 bits these would be 30 and 31, which look earlier than the
    // start, so the timer would be misjudged.
    platform::TestClockSet(((uint64_t{1} << 32) - 30) * kTickMs, kStartTime);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kStoreJobEvent, 60}})), 0);
    EXPECT_EQ(Idle(handle).size(), 1u);
    Advance(60);
    EXPECT_EQ(Idle(handle), Tickets{});
    Advance(1);
    EXPECT_EQ(Idle(handle), (Tickets{{kRefreshView}})) << "due across 2^32 ticks";
}

TEST_F(V2EventsTest, ResetRemovesEveryClassSubscribedAndRepeatsHarmlessly) {
    devsim::Device& device = profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kJobEvent, 60}, {kComponentEvent, 60}, {kServiceLogEvent, 60}})), 0);
    // Set again: the first request's copy is disposed (the fixture counts what is left).
    ASSERT_EQ(SetEvents(handle, EventRequest({{kJobEvent, 60}, {kComponentEvent, 60}, {kServiceLogEvent, 60}})), 0);
    // Three classes after two requests: the second request replaced the subscriptions and did not
    // add to them, which would have given six.
    EXPECT_EQ(device.subscriptions(), 3u);
    log().clear();
    EXPECT_EQ(KRV_AdminResetEventCallBack(handle), 0);
    // An unsubscribe names the class alone. The order is fixed: 601, then 501, then the log class.
    EXPECT_EQ(Subscriptions(), (std::vector<Subscription>{{Op::UnsubscribeEvent2, 601, {}, 0},
                                                          {Op::UnsubscribeEvent2, 501, {}, 0},
                                                          {Op::UnsubscribeEvent2, 2012, {}, 0}}));
    EXPECT_EQ(device.subscriptions(), 0u);
    log().clear();
    EXPECT_EQ(KRV_AdminResetEventCallBack(handle), 0);
    // Classes 601 and 501 are sent an unsubscribe even when none is held; 2012 is sent one while
    // it is subscribed and not otherwise.
    EXPECT_EQ(Subscriptions(), (std::vector<Subscription>{{Op::UnsubscribeEvent2, 601, {}, 0},
                                                          {Op::UnsubscribeEvent2, 501, {}, 0}}))
        << "nothing subscribed: the log class is left alone";
    EXPECT_EQ(Idle(handle), Tickets{}) << "no request, no poll after the reset";
}

TEST_F(V2EventsTest, ALostSessionIsNotUnsubscribed) {
    devsim::Device& device = profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_EQ(SetEvents(handle, EventRequest({{kJobEvent, 60}, {kComponentEvent, 60}})), 0);
    net().unreachable(device, true);
    // The first poll fails because the device cannot be reached, and this marks the session lost.
    // The job key is missing, since no job list was read.
    EXPECT_EQ(Idle(handle), (Tickets{{kComponentEvent}}));
    EXPECT_EQ(CachedDetail(handle), 1003);
    log().clear();
    EXPECT_EQ(KRV_AdminResetEventCallBack(handle), 0);
    // The reset must not send to a device already known to be lost, but it still has to clear the
    // session's own state, as the next line checks.
    EXPECT_EQ(Subscriptions(), std::vector<Subscription>{});
    EXPECT_EQ(CachedDetail(handle), 0) << "the reset counts the session as live again";
    net().unreachable(device, false);
}

TEST_F(V2EventsTest, TheEntriesRefuseMissingArguments) {
    profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    // A refused request leaves no callback behind, so the idle call and the reset that follow both
    // succeed with nothing to do.
    EXPECT_EQ(KRV_AdminSetEventCallBack(handle, nullptr, OnEvent, &seen_), 10553);
    EXPECT_EQ(Idle(handle), Tickets{}) << "no event request: nothing to do";
    EXPECT_EQ(KRV_AdminResetEventCallBack(handle), 0) << "nothing set: nothing to reset";
}

}  // namespace
