// The version-2 event sink on packets built from devsim's event items, over a session record of the
// test's own: what each kind does to the job cache, the printer state and the log write pointers, the
// pending bits and refresh marks it leaves, the kinds it skips, and items too short for their layout.
// Also the item readers' defaults and refusals, and the finds and adds that run out of memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EventPacketBytes.h"
#include "FailureWalk.h"
#include "LeakCheck.h"
#include "devsim/events.h"
#include "plist/MemHandle.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Events.h"
#include "plugin_v2/Xdmr2Idle.h"
#include "plugin_v2/Xdmr2JobCache.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

namespace ev = devsim::ev;
namespace V = devsim::V;
using devsim::EventItem;

class V2EventSinkTest : public LeakCheckedTest {
public:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        void* context = nullptr;
        ASSERT_EQ(xdmr2CreateContext(&context, nullptr), 0);
        context_ = static_cast<Xdmr2Context*>(context);
        session_ = reinterpret_cast<Xdmr2Session*>(MemNewPtrClear(sizeof(Xdmr2Session)));
        record_ = reinterpret_cast<plugin::BindAddressRecord*>(MemNewPtrClear(sizeof(plugin::BindAddressRecord)));
        ASSERT_TRUE(session_ && record_);
        record_->pluginContext = context_;
        session_->bindRecord = record_;
    }
    void TearDown() override {
        xdmr2ClearJobCache(session_);
        MemDisposePtr(record_);
        MemDisposePtr(session_);
        xdmr2DisposeContext(context_);
        LeakCheckedTest::TearDown();
    }
    const EventPacket* Packet(const std::vector<EventItem>& items) {
        packet_ = EventPacketBytes(1, items);
        return reinterpret_cast<const EventPacket*>(packet_.data());
    }
    uint16_t Sink(const std::vector<EventItem>& items) { return xdmr2HandleDeviceEvent(session_, Packet(items)); }
    uint32_t TakePending() { return context_->pendingEvents.exchange(0); }
    // A cached job with a document and binder (or the job alone).
    Xdmr2JobRecord* Cache(uint32_t job, bool withDocument = true) {
        Xdmr2JobRecord* record = xdmr2FindOrAddJobRecord(&session_->jobList, job);
        record->jobHandle = job;
        if (withDocument) {
            Xdmr2DocumentRecord* document = xdmr2FindOrAddDocumentRecord(&session_->documentList, job);
            document->documentHandle = job + 1000;
            xdmr2FindOrAddBinderRecord(&session_->binderList, job, 0);
        }
        return record;
    }
    Xdmr2JobRecord* Job(uint32_t job) { return xdmr2FindJobRecord(session_->jobList, job); }
    static std::string Text(const uint8_t* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

    Xdmr2Context* context_ = nullptr;
    Xdmr2Session* session_ = nullptr;
    plugin::BindAddressRecord* record_ = nullptr;
    std::vector<uint8_t> packet_;
};

TEST_F(V2EventSinkTest, EachKindChangesTheCacheAndLeavesItsPendingBits) {
    constexpr uint32_t kJob = 41;
    struct Case {
        const char* what;
        uint32_t flags;                              // the context's event flags
        std::function<void(V2EventSinkTest&)> seed;  // the cache before
        std::vector<EventItem> items;
        uint32_t pending;
        std::function<void(V2EventSinkTest&)> check;
    };
    const Case cases[] = {
        {"a finished job stays while job events are not subscribed", 0, [](V2EventSinkTest& t) { t.Cache(kJob); },
         {ev::jobState155(kJob, 9, 0, {}, "")}, 0, [](V2EventSinkTest& t) { EXPECT_NE(t.Job(kJob), nullptr); }},
        {"a finished job goes while they are", kXdmr2SubscribedJobs, [](V2EventSinkTest& t) { t.Cache(kJob); },
         {ev::jobState155(kJob, 18, 0, {}, "")}, kXdmr2PendingJobs,
         [](V2EventSinkTest& t) {
             EXPECT_EQ(t.Job(kJob), nullptr);
             EXPECT_EQ(t.session_->documentList, nullptr);
             EXPECT_EQ(t.session_->binderList, nullptr);
         }},
        {"a printing job is added with mark 32 and its state", 0, [](V2EventSinkTest&) {},
         {ev::jobState155(kJob, 5, 3, {0x11, 0x22}, "C-17")}, kXdmr2PendingJobs | kXdmr2PendingJobAttributes,
         [](V2EventSinkTest& t) {
             const Xdmr2JobRecord* job = t.Job(kJob);
             ASSERT_NE(job, nullptr);
             EXPECT_EQ(job->refreshMarks, kXdmr2MarkAttributes);
             EXPECT_EQ(job->jobStatus, 5);
             EXPECT_EQ(job->jobReason, 3);
             EXPECT_EQ(Text(job->clientJobNumber), "C-17");
             EXPECT_EQ(std::memcmp(job->clientJobId + 48, "C-17", 4), 0);
             EXPECT_NE(xdmr2FindJobDocument(t.session_->documentList, kJob), nullptr);
             EXPECT_NE(xdmr2FindBinderRecord(t.session_->binderList, kJob, 0), nullptr);
         }},
        {"an old-style job state of 16 marks 64", 0, [](V2EventSinkTest& t) { t.Cache(kJob); },
         {ev::raw(154, ev::jobState155(kJob, 16, 0, {}, "").value)}, kXdmr2PendingJobs | kXdmr2PendingJobStates,
         [](V2EventSinkTest& t) { EXPECT_EQ(t.Job(kJob)->refreshMarks, kXdmr2MarkState); }},
        {"job event 14 adds an empty job with mark 64", 0, [](V2EventSinkTest&) {}, {ev::jobList24(kJob, 14)},
         kXdmr2PendingJobs | kXdmr2PendingJobAttributes,
         [](V2EventSinkTest& t) {
             const Xdmr2JobRecord* job = t.Job(kJob);
             ASSERT_NE(job, nullptr);
             EXPECT_EQ(job->refreshMarks, kXdmr2MarkState);
             EXPECT_EQ(job->jobName[0], 0);
         }},
        {"job event 8 removes the job", 0, [](V2EventSinkTest& t) { t.Cache(kJob); }, {ev::jobList24(kJob, 8)},
         kXdmr2PendingJobs, [](V2EventSinkTest& t) { EXPECT_EQ(t.session_->jobList, nullptr); }},
        {"another job event does nothing", 0, [](V2EventSinkTest& t) { t.Cache(kJob); }, {ev::jobList24(kJob, 3)}, 0,
         [](V2EventSinkTest& t) { EXPECT_NE(t.Job(kJob), nullptr); }},
        {"progress of a job without a document changes nothing", 0,
         [](V2EventSinkTest& t) { t.Cache(kJob, false)->impressionCount = 4; }, {ev::progress18(kJob, 7, 8, 2, 9)},
         kXdmr2PendingJobs,
         [](V2EventSinkTest& t) {
             EXPECT_EQ(t.Job(kJob)->impressionCount, 4u);
             EXPECT_EQ(t.Job(kJob)->completedImpressionCount, 0u);
         }},
        {"progress of a cached job with its document and binder", 0, [](V2EventSinkTest& t) { t.Cache(kJob); },
         {ev::progress18(kJob, 7, 8, 2, 9)}, kXdmr2PendingJobs,
         [](V2EventSinkTest& t) {
             EXPECT_EQ(t.Job(kJob)->impressionCount, 9u);
             EXPECT_EQ(t.Job(kJob)->completedImpressionCount, 2u);
             EXPECT_EQ(t.session_->documentList->documentHandle, 7u);
             EXPECT_EQ(t.session_->binderList->binderHandle, 8u);
         }},
        {"printer state: the largest code below the limit, offline on status 3", 0,
         [](V2EventSinkTest& t) { t.session_->stateReason = 6; }, {ev::printerState153(4, {5, 7, 0x5000000}, 3)},
         kXdmr2PendingComponent,
         [](V2EventSinkTest& t) {
             EXPECT_EQ(t.session_->detailCode, 7u);
             EXPECT_EQ(t.session_->printerState, 4);
             EXPECT_EQ(t.session_->online, 0);
             EXPECT_EQ(t.session_->stateReason, 6) << "left as it was";
         }},
        {"printer state without codes: 0 and online", 0, [](V2EventSinkTest& t) { t.session_->detailCode = 9; },
         {ev::printerState153(3, {}, 1)}, kXdmr2PendingComponent,
         [](V2EventSinkTest& t) {
             EXPECT_EQ(t.session_->detailCode, 0u);
             EXPECT_EQ(t.session_->online, 1);
         }},
        {"a job-log pointer that stays", 0, [](V2EventSinkTest& t) { t.context_->jobLogWritePointer = 17; },
         {ev::log94(500001, 17)}, 0, [](V2EventSinkTest& t) { EXPECT_EQ(t.context_->jobLogWritePointer, 17u); }},
        {"a job-log pointer that moves", 0, [](V2EventSinkTest& t) { t.context_->jobLogWritePointer = 17; },
         {ev::log94(500001, 18)}, kXdmr2PendingJobLog,
         [](V2EventSinkTest& t) { EXPECT_EQ(t.context_->jobLogWritePointer, 18u); }},
        {"a service-log pointer that moves, another log ignored", 0, [](V2EventSinkTest&) {},
         {ev::log94(500003, 4), ev::log94(500002, 3)}, kXdmr2PendingServiceLog,
         [](V2EventSinkTest& t) {
             EXPECT_EQ(t.context_->serviceLogWritePointer, 3u);
             EXPECT_EQ(t.context_->jobLogWritePointer, 0u);
         }},
        {"kinds 17, 156 and an unnamed one are skipped", 0, [](V2EventSinkTest&) {},
         {ev::raw(17, V::u32(1)), ev::raw(156, V::u32(1)), ev::raw(100, V::u8(1)), ev::log94(500001, 2)},
         kXdmr2PendingJobLog, [](V2EventSinkTest&) {}},
        {"a job-class notice is read and changes nothing", 0, [](V2EventSinkTest&) {},
         {ev::raw(58, V::rec({V::u16(501), V::u32(3), V::u8(1)}))}, 0, [](V2EventSinkTest&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xdmr2ClearJobCache(session_);
        context_->eventFlags = c.flags;
        context_->jobLogWritePointer = 0;
        context_->serviceLogWritePointer = 0;
        c.seed(*this);
        EXPECT_EQ(Sink(c.items), 0);
        EXPECT_EQ(TakePending(), c.pending);
        c.check(*this);
    }
}

TEST_F(V2EventSinkTest, AShortItemFailsWithTheItemsBeforeItApplied) {
    // An item of 4 bytes where a job state needs 83: the reader stays inside the item.
    EXPECT_EQ(Sink({ev::log94(500001, 5), ev::raw(155, V::u32(1)), ev::printerState153(4, {}, 1)}), 0xFFCE);
    EXPECT_EQ(context_->jobLogWritePointer, 5u);
    EXPECT_EQ(TakePending(), kXdmr2PendingJobLog) << "the item after the failure was not read";
    EXPECT_EQ(session_->printerState, 0);
    for (const uint16_t kind : {18, 24, 58, 94, 153, 154}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Sink({ev::raw(kind, V::u8(1))}), 0xFFCE);
    }
    EXPECT_EQ(session_->jobList, nullptr);
}

TEST_F(V2EventSinkTest, NullArgumentsAndARecordWithoutContextAnswer0xFFCE) {
    EXPECT_EQ(xdmr2HandleDeviceEvent(nullptr, Packet({ev::log94(500001, 5)})), 0xFFCE);
    EXPECT_EQ(xdmr2HandleDeviceEvent(session_, nullptr), 0xFFCE);
    record_->pluginContext = nullptr;
    EXPECT_EQ(Sink({ev::log94(500001, 5)}), 0xFFCE);
    session_->bindRecord = nullptr;
    EXPECT_EQ(Sink({ev::log94(500001, 5)}), 0xFFCE);
    session_->bindRecord = record_;
    record_->pluginContext = context_;
    EXPECT_EQ(Sink({}), 0) << "a packet of no items";
    EXPECT_EQ(TakePending(), 0u);
}

TEST_F(V2EventSinkTest, TheReadersGiveTheirDefaultsAndRefuseOtherItems) {
    const EventPacket* packet = Packet({ev::jobState155(7, 6, 2, {1}, "N1"), ev::printerState153(2, {0x4FFFFFF}, 1)});
    uint32_t id = 9;
    uint16_t count = 9;
    EXPECT_EQ(xdmr2ReadEventInfo(packet, &id, &count), 0);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(count, 2);
    uint16_t kind = 9;
    EXPECT_EQ(xdmr2ReadItemKind(packet, 3, &kind), 0xFFCE);
    EXPECT_EQ(kind, 0) << "cleared first";
    EXPECT_EQ(xdmr2ReadItemKind(packet, 0, &kind), 0);
    EXPECT_EQ(kind, 155) << "0 counts as 1";

    Xdmr2JobStateItem job;
    job.reason = 0;
    EXPECT_EQ(xdmr2ReadJobStateItem(packet, 2, &job), 0xFFCE) << "another kind";
    EXPECT_EQ(job.reason, 21);
    EXPECT_EQ(xdmr2ReadJobStateItem(packet, 1, &job), 0);
    EXPECT_EQ(job.job, 7u);
    EXPECT_EQ(job.state, 6);
    EXPECT_EQ(job.reason, 2);
    EXPECT_EQ(Text(job.clientNumber), "N1");

    Xdmr2PrinterStateItem printer;
    printer.online = 0;
    EXPECT_EQ(xdmr2ReadPrinterStateItem(packet, 3, &printer), 0xFFCE) << "beyond the count";
    EXPECT_EQ(printer.online, 1);
    EXPECT_EQ(xdmr2ReadPrinterStateItem(packet, 2, &printer), 0);
    EXPECT_EQ(printer.detailCode, 0u) << "0x4FFFFFF is not below the limit";
    EXPECT_EQ(printer.state, 2);

    Xdmr2LogEventItem log;
    EXPECT_EQ(xdmr2ReadLogEventItem(nullptr, 1, &log), 0xFFCE);
    Xdmr2JobProgressItem progress;
    EXPECT_EQ(xdmr2ReadJobProgressItem(packet, 1, &progress), 0xFFCE);
    Xdmr2JobEventItem event;
    EXPECT_EQ(xdmr2ReadJobEventItem(packet, 1, &event), 0xFFCE);
    Xdmr2JobNoticeItem notice;
    EXPECT_EQ(xdmr2ReadJobNoticeItem(packet, 1, &notice), 0xFFCE);
}

TEST_F(V2EventSinkTest, AJobThatCannotBeAddedIsAbsentAndSetsNoJobBit) {
    // Every allocation of the finds and adds fails in turn: whatever was added is whole, and the job's
    // bit is set only with its record.
    WalkAllocationFailures(
        [&] {
            const uint16_t result = Sink({ev::jobState155(41, 5, 0, {}, "")});
            const uint32_t pending = TakePending();
            EXPECT_EQ(result, 0);
            EXPECT_EQ((pending & kXdmr2PendingJobs) != 0, Job(41) != nullptr);
            EXPECT_NE(pending & kXdmr2PendingJobAttributes, 0u);
            const bool whole = Job(41) && session_->documentList && session_->binderList;
            xdmr2ClearJobCache(session_);
            return whole;
        },
        FailedRuns::kMaySucceed);
}

TEST_F(V2EventSinkTest, TheSubscriptionRefusesWhatItCannotSendBeforeAnyRequest) {
    const uint8_t descriptor[4] = {};
    EXPECT_EQ(xdmr2SetListElement(session_, kXdmr2ListAdd, 501, kXdmr2EventListKind, nullptr, 4), -50);
    EXPECT_EQ(xdmr2SetListElement(session_, kXdmr2ListAdd, 501, kXdmr2EventListKind, descriptor, 0), -50);
    EXPECT_EQ(xdmr2SetListElement(nullptr, kXdmr2ListAdd, 501, kXdmr2EventListKind, descriptor, 4), -50);
    uint32_t accepted = 9;
    EXPECT_EQ(xdmr2SubscribeEvents(nullptr, kXdmr2EventsJobState, 180000, &accepted), -50);
    EXPECT_EQ(accepted, 0u);
    // The address types that can receive events are 2, 3 and 7; any other answers 2 and sends nothing.
    struct Case {
        uint16_t type;
        bool receives;
    };
    for (const Case c : {Case{2, true}, Case{3, true}, Case{7, true}, Case{0, false}, Case{6, false},
                         Case{15, false}}) {
        SCOPED_TRACE(c.type);
        std::memcpy(&record_->protocolAddress, &c.type, sizeof c.type);
        EXPECT_EQ(xdmr2CanReceiveEvents(record_), c.receives);
        if (!c.receives) {
            EXPECT_EQ(xdmr2SubscribeEvents(session_, kXdmr2EventsComponentState, 180000, &accepted), 2);
            EXPECT_EQ(xdmr2UnsubscribeEvents(session_, true), 2);
        }
    }
    EXPECT_FALSE(xdmr2CanReceiveEvents(nullptr));
}

}  // namespace
