// Allocation failures walked through the version-2 event entries as a host calls them: setting an event
// request, resetting it, and an idle pass with every kind of event pending, first with the library's
// heap failing, then with the client's answers failing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EventSuite.h"
#include "FailureWalk.h"
#include "Xdmr2Fixture.h"
#include "devsim/events.h"
#include "plist/ObjPool.h"
#include "plist/ObjRuntime.h"

namespace {

constexpr const char* kEventKeys[] = {"Quellan.AppendJobStateEvent", "Quellan.AppendComponentStateEvent",
                                      "Quellan.AppendStoreJobStateEvent", "Quellan.AppendJobLogEvent",
                                      "Quellan.AppendSVCLogEvent"};

class V2EventFailureTest : public EventSuite<Xdmr2Test> {
protected:
    static void SetUpTestSuite() { SetUpEventSuite(kV2EventStrings); }
    // Every key of the event request; the store-job key's interval is far off, so that the idle passes
    // poll nothing after the first.
    KRV_TICKET EventRequest() {
        KRV_TICKET ticket = NewTicket();
        for (const char* key : kEventKeys) {
            SetSInt32(ticket, key, 1000000);
        }
        return ticket;
    }
    // Runs op with the n-th allocation failing: of the heap for n = 1 until a run fails nothing, or of the
    // client's arenas for the first kClientRuns (the client does not say whether its n-th came). before()
    // prepares each run outside the failure. Every run leaves the heap blocks and live objects as they
    // were after before() (before it, when what before() makes is op's to free). op answers the entry's
    // result; check looks at it (failed: an allocation may have failed).
    static uint64_t Walk(bool client, const std::function<void()>& before, const std::function<KRV_STATUS()>& op,
                     const std::function<void(KRV_STATUS, bool)>& check, bool opFreesWhatBeforeMade = false) {
        constexpr uint64_t kClientRuns = 24;
        for (uint64_t n = 1; n < (client ? kClientRuns : 2000); ++n) {
            SCOPED_TRACE(std::string(client ? "client arena " : "allocation ") + std::to_string(n) + " fails");
            ObjPoolReleaseKept();
            int64_t blocks = platform::HeapLiveBlocks();
            int64_t objects = ObjLiveCount();
            before();
            TakeChunksFromTheHeap();  // the operation's objects ask the heap for their chunks
            if (!opFreesWhatBeforeMade) {
                blocks = platform::HeapLiveBlocks();
                objects = ObjLiveCount();
            }
            const uint64_t heapBefore = platform::HeapAllocationCount();
            KRV_STATUS result = -1;
            bool failed = false;
            if (client) {
                net().failAlloc(static_cast<unsigned>(n));
                result = op();
                net().failAlloc(0);
                failed = true;
            } else {
                {
                    platform::HeapFailureScope fail(n);
                    result = op();
                }
                failed = platform::HeapAllocationCount() - heapBefore >= n;
            }
            check(result, failed);
            ObjPoolReleaseKept();
            EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
            EXPECT_EQ(ObjLiveCount(), objects);
            EXPECT_EQ(net().counters().arenas, 0) << "every answer of the client given back";
            if (!failed) {
                return n;
            }
        }
        if (!client) {
            ADD_FAILURE() << "the operation never ran out of allocations to fail";
        }
        return kClientRuns;
    }
    int delivered_ = 0;
};

TEST_F(V2EventFailureTest, SettingAndResettingAnEventRequestWithoutMemory) {
    profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    KRV_TICKET request = EventRequest();
    // A first set and reset loads the device's event masks, which the session keeps.
    ASSERT_EQ(KRV_AdminSetEventCallBack(handle, request, Count, &delivered_), 0);
    ASSERT_EQ(KRV_AdminResetEventCallBack(handle), 0);
    for (const bool client : {false, true}) {
        // A set that fails anywhere is reset whole: its copy of the request is gone after the reset.
        Walk(
            client, [] {},
            [&] {
                const KRV_STATUS result = KRV_AdminSetEventCallBack(handle, request, Count, &delivered_);
                platform::HeapFailOff();
                net().failAlloc(0);
                EXPECT_EQ(KRV_AdminResetEventCallBack(handle), 0);
                return result;
            },
            [](KRV_STATUS result, bool) {
                // -108, the ticket copy's -30884 (its XML text could not be parsed back) or the wrapper's
                // -32759 (0x8009).
                EXPECT_TRUE(result == 0 || result == -108 || result == -30884 || result == -32759) << result;
            });
        // A reset that runs out of memory still disposes the request and answers 0.
        Walk(
            client, [&] { ASSERT_EQ(KRV_AdminSetEventCallBack(handle, request, Count, &delivered_), 0); },
            [&] { return KRV_AdminResetEventCallBack(handle); },
            [](KRV_STATUS result, bool) { EXPECT_EQ(result, 0); }, true);
    }
}

TEST_F(V2EventFailureTest, AnIdlePassWithEveryKindPendingWithoutMemory) {
    devsim::Device& device = profileV2();
    devsim::JobSpec spec;
    spec.name = "walked";
    const uint32_t job = device.addJob(spec);
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_EQ(KRV_AdminSetEventCallBack(handle, EventRequest(), Count, &delivered_), 0);
    ASSERT_EQ(KRV_AdminIdleProc(handle), 0);  // the first polls fill the cache
    uint32_t pointer = 0;
    for (const bool client : {false, true}) {
        const uint64_t runs = Walk(
            client,
            [&] {
                // Drains what an earlier run left, then makes every kind pending: the job's attributes
                // (state 5) and state (event 14) to refresh, the printer state, both log pointers.
                EXPECT_EQ(KRV_AdminIdleProc(handle), 0);
                ++pointer;
                device.emit(501, {devsim::ev::jobState155(job, 5, 0, {}, "W"), devsim::ev::jobList24(job, 14),
                                  devsim::ev::printerState153(pointer % 2 == 0 ? 3 : 4, {pointer}, 1),
                                  devsim::ev::log94(500001, pointer), devsim::ev::log94(500002, pointer)});
                net().flushCallbacks();
                delivered_ = 0;
            },
            [&] { return KRV_AdminIdleProc(handle); },
            [&](KRV_STATUS result, bool failed) {
                if (!failed) {
                    EXPECT_EQ(result, 0);
                    EXPECT_EQ(delivered_, 1);
                    return;
                }
                // A failed refresh marks the session lost and is reported as a component change, not
                // through the result; only a ticket that cannot be made is returned, and never delivered
                // (-30891 when its tree node could not be made, as its creation reports it).
                EXPECT_TRUE(result == 0 || result == -108 || result == -30891) << result;
                EXPECT_EQ(delivered_, result == 0 ? 1 : 0);
            });
        EXPECT_GT(runs, 10u) << "the refreshes' requests and the ticket's items were walked";
    }
}

}  // namespace
