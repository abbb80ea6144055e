// The administration exports' checks: the initialisation count, handles that are not open, one ticket
// given as request and answer, sessions of an unknown plug-in version; and the event callback.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "AdminFixture.h"
#include "KRVSRVC/AdminExports.h"
#include "KRVSRVC/ExclusiveAccess.h"
#include "KRVSRVC/SessionTable.h"

namespace {

using Calls = std::vector<std::string>;

// A plain TEST without the fixture, so nothing here starts the library. The handle is unknown and
// the tickets are null, which would give 10553 once started; -1 shows that the initialisation
// count is checked first.
TEST(AdminUninitialisedTest, EveryExportAnswersMinusOneBeforeInitialize) {
    KRV_HANDLE handle = 0;
    PrinterAddress address{};
    EXPECT_EQ(KRV_AdminOpen(&handle, &address, nullptr), -1);
    for (const HandleExport& e : HandleExports()) {
        EXPECT_EQ(e.call(0x10000001u, nullptr, nullptr), -1) << e.name;
    }
}

class AdminExportsTest : public AdminTest {};

TEST_F(AdminExportsTest, HandlesThatAreNotOpenAreRefusedWithoutCallingThePlugIn) {
    const KRV_HANDLE closed = Open();
    ASSERT_EQ(KRV_AdminClose(closed), 0);
    // Forgets the open and close above, so that an empty list at the end means none of the refused
    // calls got through.
    plugIns_.Reset();
    // Zero, two values that belong to no open session, and one handle that was good until its
    // close.
    const KRV_HANDLE notOpen[] = {0, 0x1000ABCDu, 0x20000001u, closed};
    for (KRV_HANDLE handle : notOpen) {
        for (const HandleExport& e : HandleExports()) {
            EXPECT_EQ(e.call(handle, request_, answer_), 10553) << e.name << " " << handle;
        }
    }
    EXPECT_TRUE(plugIns_.Calls().empty());
}

TEST_F(AdminExportsTest, OneTicketAsRequestAndAnswerOrANullCallbackIsRefused) {
    const KRV_HANDLE handle = Open();
    plugIns_.Reset();
    // Two null tickets are equal as well, so the same answer covers them. The cast gives both list
    // elements one type, which the braced list needs.
    for (KRV_TICKET same : {request_, static_cast<KRV_TICKET>(nullptr)}) {
        EXPECT_EQ(KRV_AdminGetInfo(handle, same, same), 10553);
        EXPECT_EQ(KRV_AdminSetInfo(handle, same, same), 10553);
        EXPECT_EQ(KRV_AdminControlInfo(handle, same, same), 10553);
    }
    // Handle and ticket are good here, so the null callback alone causes the refusal.
    EXPECT_EQ(KRV_AdminSetEventCallBack(handle, request_, nullptr, nullptr), 10553);
    EXPECT_TRUE(plugIns_.Calls().empty());
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

// Each entry answers a different code to show the mapping: -50 becomes 10553, 0x8001 becomes 16115
// and 0x800C becomes -9781, while 15834 and -9589 come through unchanged.
TEST_F(AdminExportsTest, PlugInResultsAreMapped) {
    const KRV_HANDLE handle = Open();
    plugIns_.Answers(1).get = -50;
    plugIns_.Answers(1).set = 0x8001;
    plugIns_.Answers(1).control = 15834;
    plugIns_.Answers(1).idle = 0x800C;
    plugIns_.Answers(1).dispose = -9589;
    EXPECT_EQ(KRV_AdminGetInfo(handle, request_, answer_), 10553);
    EXPECT_EQ(KRV_AdminSetInfo(handle, request_, answer_), 16115);
    EXPECT_EQ(KRV_AdminControlInfo(handle, request_, answer_), 15834);
    EXPECT_EQ(KRV_AdminIdleProc(handle), -9781);
    plugIns_.Answers(1).close = 20;  // not looked at
    EXPECT_EQ(KRV_AdminClose(handle), -9589) << "close answers the dispose result";
    EXPECT_EQ(KRV_AdminGetInfo(handle, request_, answer_), 10553) << "a failed close still removes the handle";
}

// KRV_AdminOpen makes sessions of version 1 or 2, so a version-3 session is put straight into the
// table.
TEST_F(AdminExportsTest, ASessionOfAnUnknownVersionAnswers15831AndCloseRemovesIt) {
    // Made before exclusiveCreate, so that its record begins with the create line.
    ExclusiveStandIn standIn;
    // Just an address to store as the context. No plug-in table serves version 3, so nothing reads
    // it as a recorded context; passing it to SessionContextName would.
    int context = 0;
    uintptr_t handle = 0;
    ASSERT_TRUE(sessionAddAdmin(&context, 3, &handle));
    const uintptr_t exclusive = exclusiveCreate("MVK1394_3", 32);
    ASSERT_NE(exclusive, 0u);
    // Ties the exclusive handle to the session, which is how the calls below find the right to
    // take and the handle to close.
    sessionSetExclusiveHandle(handle, exclusive);
    for (const HandleExport& e : HandleExports()) {
        EXPECT_EQ(e.call(handle, request_, answer_), 15831) << e.name;
    }
    EXPECT_TRUE(plugIns_.Calls().empty());
    // The loop's last call, Close, answered 15831 like the others, yet the handle is now unknown.
    EXPECT_EQ(KRV_AdminGetInfo(handle, request_, answer_), 10553) << "close removed the handle";
    // The right is taken around get, set, control and idle; close closes the exclusive handle.
    const std::string h = std::to_string(exclusive);
    const Calls around = {"acquire " + h, "release " + h};
    Calls expected = {"create MVK1394_3 32 " + h};
    // Get, set and control, one acquire and release each. Setting and resetting the callback add
    // no lines.
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), around.begin(), around.end());
    }
    expected.insert(expected.end(), around.begin(), around.end());  // idle
    expected.push_back("close " + h);
    EXPECT_EQ(standIn.Record(), expected);
}

// ---- The event callback ----

struct CallBackLog {
    std::vector<std::pair<void*, KRV_TICKET>> calls;
    KRV_STATUS answer = 0;
    // Runs within the callback, and so within the idle call that delivers the event; empty for
    // none.
    std::function<void()> inside;
};

KRV_STATUS LoggingCallBack(void* data, KRV_TICKET ticket) {
    auto* log = static_cast<CallBackLog*>(data);
    // Logged before inside runs, so the call is kept whatever inside does to the session.
    log->calls.emplace_back(data, ticket);
    if (log->inside) {
        log->inside();
    }
    return log->answer;
}

KRV_AdminEventCallBack StoredCallBack(KRV_HANDLE handle) {
    // Stays null when the handle isn't found, so a null result doesn't tell a missing session from
    // one without a callback.
    KRV_AdminEventCallBack callBack = nullptr;
    sessionLookup(handle, nullptr, &callBack, nullptr, nullptr, nullptr);
    return callBack;
}

class AdminCallBackTest : public AdminTest {};

TEST_F(AdminCallBackTest, TheCallbackIsStoredBeforeThePlugInSeesTheTicketAndIdleDeliversEvents) {
    const KRV_HANDLE handle = Open();
    const std::string context = SessionContextName(handle);
    plugIns_.Reset();
    // Set after Reset, which would clear it. "stored" in the setEvent line proves that the
    // callback was in the session before the plug-in got the ticket.
    plugIns_.SetProbe([&] { return StoredCallBack(handle) ? std::string("stored") : std::string("none"); });
    CallBackLog log;
    log.answer = -50;
    ASSERT_EQ(KRV_AdminSetEventCallBack(handle, request_, LoggingCallBack, &log), 0);
    plugIns_.SetIdleEventTicket(answer_);
    // Idle answers the plug-in's own 0; the callback's failure goes back to the plug-in through
    // the dispatch and no further.
    EXPECT_EQ(KRV_AdminIdleProc(handle), 0);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].first, &log);
    EXPECT_EQ(log.calls[0].second, answer_);
    EXPECT_EQ(plugIns_.Calls(), (Calls{"v1 setEvent " + context + " stored",
                                        "v1 idle " + context + " stored handle " + std::to_string(handle),
                                        "v1 dispatched 10553"}))
        << "the block is three zero words and the dispatch function; the callback's -50 comes back as 10553";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(AdminCallBackTest, ARefusedTicketLeavesNoCallbackForLaterIdleCalls) {
    const KRV_HANDLE handle = Open();
    // Mapped to 16115 like 0x8001, and the callback stored ahead of the plug-in call has to be
    // taken out again.
    plugIns_.Answers(1).setEvent = 0x8003;
    CallBackLog log;
    EXPECT_EQ(KRV_AdminSetEventCallBack(handle, request_, LoggingCallBack, &log), 16115);
    EXPECT_EQ(StoredCallBack(handle), nullptr);
    // Also puts the setEvent answer back to 0. The event ticket must be set after this, since
    // Reset clears it.
    plugIns_.Reset();
    plugIns_.SetIdleEventTicket(answer_);
    EXPECT_EQ(KRV_AdminIdleProc(handle), 0);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(plugIns_.Calls().back(), "v1 dispatched 0") << "no callback: the dispatch answers 0";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(AdminCallBackTest, ResetClearsTheCallbackEvenWhenThePlugInFails) {
    const KRV_HANDLE handle = Open();
    CallBackLog log;
    ASSERT_EQ(KRV_AdminSetEventCallBack(handle, request_, LoggingCallBack, &log), 0);
    plugIns_.Answers(1).resetEvent = -9589;
    // The plug-in's code is reported although the callback is gone, so a caller can't read this
    // failure as "still set".
    EXPECT_EQ(KRV_AdminResetEventCallBack(handle), -9589);
    EXPECT_EQ(StoredCallBack(handle), nullptr);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(AdminCallBackTest, TheDispatchChecksItsArguments) {
    const KRV_HANDLE handle = Open();
    // A zero handle, a null ticket and an unknown handle give 10553; a good session without a
    // callback is no error and gives 0.
    EXPECT_EQ(krvAdminEventDispatch(0, answer_), 10553);
    EXPECT_EQ(krvAdminEventDispatch(handle, nullptr), 10553);
    EXPECT_EQ(krvAdminEventDispatch(0x1000ABCDu, answer_), 10553);
    EXPECT_EQ(krvAdminEventDispatch(handle, answer_), 0) << "no callback stored";
    CallBackLog log;
    log.answer = 15834;
    ASSERT_EQ(KRV_AdminSetEventCallBack(handle, request_, LoggingCallBack, &log), 0);
    // 15834 comes back unchanged, whereas the -50 of the earlier test was mapped: callback answers
    // follow the same mapping as plug-in results.
    EXPECT_EQ(krvAdminEventDispatch(handle, answer_), 15834);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
    EXPECT_EQ(krvAdminEventDispatch(handle, answer_), 10553) << "closed";
}

// Closing from inside the callback has two stages: the handle is removed and 0 answered at once,
// but the plug-in's close and dispose wait until its idle entry has returned, so its context isn't
// freed while in use.
TEST_F(AdminCallBackTest, ACloseFromTheCallbackIsFinishedWhenTheIdleCallReturns) {
    // Made before Open, so the session's exclusive handle is its handle 1.
    ExclusiveStandIn standIn;
    const KRV_HANDLE handle = Open();
    const std::string context = SessionContextName(handle);
    CallBackLog log;
    Calls seenInside;
    // Starts at a value the test doesn't accept, so a callback that never ran fails the check
    // below.
    KRV_STATUS closeInside = -1;
    log.inside = [&] {
        closeInside = KRV_AdminClose(handle);
        // A snapshot from within the callback; it must hold the idle line and nothing after it.
        seenInside = plugIns_.Calls();
        EXPECT_EQ(KRV_AdminGetInfo(handle, request_, answer_), 10553) << "the handle is gone at once";
    };
    ASSERT_EQ(KRV_AdminSetEventCallBack(handle, request_, LoggingCallBack, &log), 0);
    plugIns_.Reset();
    plugIns_.SetIdleEventTicket(answer_);
    EXPECT_EQ(KRV_AdminIdleProc(handle), 0);
    EXPECT_EQ(closeInside, 0);
    const std::string idle = "v1 idle " + context + " handle " + std::to_string(handle);
    EXPECT_EQ(seenInside, (Calls{idle})) << "nothing closed while the idle call runs";
    // "dispatched 0" is written after the callback returns, still inside the idle entry; close and
    // dispose follow it.
    EXPECT_EQ(plugIns_.Calls(), (Calls{idle, "v1 dispatched 0", "v1 close " + context, "v1 dispose " + context}));
    const Calls record = standIn.Record();
    ASSERT_EQ(record.size(), 6u);
    // Entries 0 to 2 come from before the idle call and aren't checked here.
    EXPECT_EQ(record[3], "acquire 1") << "the idle call's right";
    EXPECT_EQ(record[4], "release 1");
    EXPECT_EQ(record[5], "close 1") << "the exclusive handle is closed after the right is given back";
    EXPECT_EQ(KRV_AdminClose(handle), 10553);
}

}  // namespace
