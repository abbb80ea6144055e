// Allocation failures walked through the version-1 event entries as a host calls them: setting an event
// request, and an idle pass that has pending events to report, whose ticket or items cannot be made.
#include <gtest/gtest.h>

#include "AdminSessionFixture.h"
#include "EventSuite.h"
#include "FailureWalk.h"
#include "devsim/events.h"
#include "plist/ObjRuntime.h"

namespace {

constexpr const char* kJobEvent = "Quellan.AppendJobStateEvent";
constexpr const char* kComponentEvent = "Quellan.AppendComponentStateEvent";

class V1EventFailureTest : public EventSuite<AdminSessionTest> {
protected:
    static void SetUpTestSuite() { SetUpEventSuite(kV1EventStrings); }
    KRV_TICKET EventRequest() {
        KRV_TICKET ticket = NewTicket();
        SetSInt32(ticket, kJobEvent, 60);
        SetSInt32(ticket, kComponentEvent, 60);
        SetText(ticket, "Quellan.EventReregistSec", "100");
        return ticket;
    }
    int delivered_ = 0;
};

TEST_F(V1EventFailureTest, SettingAnEventRequestWithoutMemory) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    KRV_TICKET request = EventRequest();
    // A first set and reset loads the device's event masks, which the session keeps.
    ASSERT_EQ(KRV_AdminSetEventCallBack(handle, request, Count, &delivered_), 0);
    ASSERT_EQ(KRV_AdminResetEventCallBack(handle), 0);
    WalkAllocationFailures(
        [&] {
            const KRV_STATUS result = KRV_AdminSetEventCallBack(handle, request, Count, &delivered_);
            platform::HeapFailOff();
            // A failure answers the code of the layer it met: -108, the ticket copy's -30884 (its XML
            // text could not be parsed back) or the wrapper's -32759 (0x8009).
            EXPECT_TRUE(result == 0 || result == -108 || result == -30884 || result == -32759) << result;
            EXPECT_EQ(KRV_AdminResetEventCallBack(handle), 0);
            EXPECT_EQ(net().counters().arenas, 0) << "every answer of the client given back";
            return result == 0;
        },
        FailedRuns::kMaySucceed);  // a failure inside the monitor-function probe is not the set's
}

TEST_F(V1EventFailureTest, AnIdlePassWhoseTicketCannotBeMadeReportsTheFailureOnce) {
    devsim::Device& device = addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_EQ(KRV_AdminSetEventCallBack(handle, EventRequest(), Count, &delivered_), 0);
    ASSERT_EQ(KRV_AdminIdleProc(handle), 0);  // the first polls; the next ones are 100 s away
    // The n-th allocation of the pass fails; the event comes before, with nothing failing.
    int failedRuns = 0;
    for (uint64_t n = 1; n < 200; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of the pass fails");
        device.emit(101, {devsim::ev::componentState73(0, static_cast<uint32_t>(n), n % 2)});
        net().flushCallbacks();
        // Kept chunks of the object pool go back to the heap and those with room are set aside, so that
        // the ticket's objects ask it anew.
        TakeChunksFromTheHeap();
        const int64_t blocks = platform::HeapLiveBlocks();
        const int64_t objects = ObjLiveCount();
        delivered_ = 0;
        const uint64_t before = platform::HeapAllocationCount();
        KRV_STATUS result = -1;
        {
            platform::HeapFailureScope fail(n);
            result = KRV_AdminIdleProc(handle);
        }
        const bool failed = platform::HeapAllocationCount() - before >= n;
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
        EXPECT_EQ(ObjLiveCount(), objects);
        if (failed) {
            // -30891: the new ticket's tree node could not be made, as its creation reports it.
            EXPECT_TRUE(result == -108 || result == -30891) << result;
            EXPECT_EQ(delivered_, 0) << "a ticket without its items is never delivered";
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(delivered_, 1);
        }
        delivered_ = 0;
        EXPECT_EQ(KRV_AdminIdleProc(handle), 0);
        EXPECT_EQ(delivered_, 0) << "the pending bits taken are not raised again";
        if (!failed) {
            break;
        }
        ++failedRuns;
    }
    EXPECT_GE(failedRuns, 1) << "the pass made the ticket from the heap";
}

}  // namespace
