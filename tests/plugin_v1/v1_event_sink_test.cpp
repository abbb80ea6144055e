// The version-1 event sink on packets built here, over a session record of the test's own: the kinds it
// applies to the job caches and the component state, the pending bits and refresh marks it leaves, the
// items it skips or cannot read, and the finds and adds that run out of memory. Also the subscription's
// answers for the address types that send nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FailureWalk.h"
#include "LeakCheck.h"
#include "WrapXdmr/XdmrWrapEvent.h"
#include "platform/bytes.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v1/Xdmr1EventSink.h"
#include "plugin_v1/Xdmr1Events.h"
#include "plugin_v1/Xdmr1JobLists.h"
#include "plugin_v1/Xdmr1JobRecords.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

// Little-endian payload bytes.
class Bytes {
public:
    // The argument is 64 bits wide so that sizes and counts pass without a cast at the call. Only
    // the low byte is kept, which limits a text count or length written this way to 255.
    Bytes& u8(uint64_t v) { return put(v, 1); }
    Bytes& u16(uint64_t v) { return put(v, 2); }
    Bytes& u32(uint64_t v) { return put(v, 4); }
    Bytes& zeros(size_t n) {
        bytes_.insert(bytes_.end(), n, 0);
        return *this;
    }
    // One length byte comes first, then the text with no terminator. The text itself is not cut,
    // so it must stay within 255 bytes to match its length byte; the longest used here has 70.
    Bytes& pascal(const std::string& text) {
        u8(text.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    std::vector<uint8_t> get() const { return bytes_; }

private:
    // The low byte goes out first, whatever the host's byte order: 10617 is 0x2979 and becomes
    // 0x79, 0x29.
    Bytes& put(uint64_t v, int width) {
        for (int i = 0; i < width; ++i) {
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

using Item = std::pair<uint16_t, std::vector<uint8_t>>;

// The packet of the items as the wrapper lays it out, in a block of exactly its size.
std::vector<uint8_t> Packet(const std::vector<Item>& items) {
    // The block begins as the zeroed head alone and grows as items are appended, so its end is the
    // end of the last payload and a read beyond it leaves the vector's contents.
    std::vector<uint8_t> bytes(kEventPacketItemsOffset, 0);
    platform::StoreU32LE(bytes.data(), kEventPacketIdOffset, 1);
    bytes[kEventPacketCountOffset] = static_cast<uint8_t>(items.size());
    for (const auto& [kind, payload] : items) {
        Bytes header;
        // Each item is a 3-byte header, the kind in two bytes and the payload length in one, with
        // the payload right behind it. The sink needs that length to reach the next item, so a
        // payload may have at most 255 bytes.
        header.u16(kind).u8(payload.size());
        const std::vector<uint8_t> h = header.get();
        bytes.insert(bytes.end(), h.begin(), h.end());
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    }
    return bytes;
}

// Kind 2: job at 0, status at 4.
Item Kind2(uint32_t job, uint8_t status) { return {2, Bytes().u32(job).u8(status).get()}; }
// Kind 57: job at 2, status at 12, reason at 13, no options, the client number, then the attributes
// (a box number under 10617 when given).
Item Kind57(uint32_t job, uint8_t status, uint8_t reason, const std::string& client, int box = -1) {
    Bytes b;
    // The client number starts at 35: 14 bytes up to and including the reason, 16 zeros, one zero
    // byte and a zero u32. A 70-character client number without a box makes 107 bytes, well within
    // the length byte of the item.
    b.u16(501).u32(job).u16(0).u32(0).u8(status).u8(reason).zeros(16).u8(0).u32(0).pascal(client);
    if (box >= 0) {
        // The leading 6 equals the number of bytes after it (1 + 2 + 1 + 2), and the 2 equals the
        // width of the box number. Both have to change with the layout of this line.
        b.u8(6).u8(1).u16(10617).u8(2).u16(static_cast<uint16_t>(box));
    } else {
        b.u8(0);
    }
    return {57, b.get()};
}
// Kind 3: state byte at 4, more at 5, online, detail, m codes, 2 bytes, k texts.
Item Kind3(uint8_t state, uint8_t online, uint32_t detail, const std::vector<std::string>& texts) {
    Bytes b;
    // With the single m code 77 the text count lands at 18 and the first text at 19. Another m
    // code would move both by 4.
    b.u32(601).u8(state).u8(1).u8(online).u32(detail).u8(1).u32(77).u16(0).u8(texts.size());
    for (const std::string& text : texts) {
        b.pascal(text);
    }
    return {3, b.get()};
}
// Kind 73: status at 7, detail at 12, online at 16, further codes from 20.
Item Kind73(uint32_t status, uint32_t detail, uint32_t online, const std::vector<uint32_t>& codes) {
    Bytes b;
    // The count of further codes is the byte at 20, so the first code itself starts at 21.
    b.u16(101).u32(101).u8(0).u32(status).u8(0).u32(detail).u32(online).u8(codes.size());
    for (const uint32_t code : codes) {
        b.u32(code);
    }
    return {73, b.get()};
}
Item Kind24(uint32_t job, uint8_t change) { return {24, Bytes().u16(501).u32(job).u8(change).get()}; }
Item Kind18(uint32_t job, uint32_t document, uint32_t binder, uint32_t done, uint32_t total) {
    // The two counts lie at the end, done at 22 and total at 26, which makes the payload 30 bytes.
    return {18, Bytes().u16(501).u32(job).u32(document).u32(binder).u32(0).u32(0).u32(done).u32(total).get()};
}

// The session is put together by hand, without opening one over a network. The sink finds the
// context through the session's bind record, so the three blocks have to be linked before the
// first packet.
class V1EventSinkTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        void* context = nullptr;
        ASSERT_EQ(xdmr1CreateContext(&context, nullptr), 0);
        context_ = static_cast<Xdmr1Context*>(context);
        // Both blocks come zeroed, and the tests rely on that: the cached lists start as null,
        // reducedMode as 0 and monitorFunctions as 0.
        session_ = reinterpret_cast<Xdmr1Session*>(MemNewPtrClear(sizeof(Xdmr1Session)));
        record_ = reinterpret_cast<plugin::BindAddressRecord*>(MemNewPtrClear(sizeof(plugin::BindAddressRecord)));
        ASSERT_TRUE(session_ && record_);
        record_->pluginContext = context_;
        session_->bindRecord = record_;
    }
    // The caches are reached through the session, so they go before it. The context goes through
    // the fixture's own pointer, which still works after a test has cleared the one in the record.
    void TearDown() override {
        xdmr1FreeJobCache(session_);
        xdmr1FreeStoreJobCache(session_);
        MemDisposePtr(record_);
        MemDisposePtr(session_);
        xdmr1DisposeContext(context_);
        LeakCheckedTest::TearDown();
    }
    uint16_t Sink(const std::vector<Item>& items) {
        packet_ = Packet(items);
        return xdmr1HandleDeviceEvent(session_, reinterpret_cast<const EventPacket*>(packet_.data()));
    }
    // Reading also clears, so each check sees just the bits raised since the last one. The refresh
    // marks on the records are not touched by this.
    uint32_t TakePending() { return context_->pendingEvents.exchange(0); }
    static size_t Length(const Xdmr1JobRecord* job) {
        size_t n = 0;
        for (; job; job = job->next) {
            ++n;
        }
        return n;
    }
    static std::string Text(const uint8_t* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

    Xdmr1Context* context_ = nullptr;
    Xdmr1Session* session_ = nullptr;
    plugin::BindAddressRecord* record_ = nullptr;
    std::vector<uint8_t> packet_;
};

TEST_F(V1EventSinkTest, ASkippedKindThenComponentStateTakesTheSecondItem) {
    session_->stateByte1 = 9;
    session_->online = 0;
    // Kind 45 is not applied, yet its five payload bytes must be stepped over exactly, or the kind
    // 3 header behind them would be misread. State byte 4 replacing the 9 shows that the second
    // item was reached.
    EXPECT_EQ(Sink({{45, Bytes().u32(7).u8(3).get()}, Kind3(4, 0, 0x1234, {"PAPER OUT", "TRAY 2"})}), 0);
    EXPECT_EQ(session_->stateByte1, 4);
    EXPECT_EQ(session_->online, 0);
    EXPECT_EQ(session_->detailCode, 0x1234u);
    EXPECT_EQ(Text(session_->panelMessage), "PAPER OUT");
    EXPECT_EQ(Text(session_->panelMessage2), "TRAY 2");
    EXPECT_EQ(TakePending(), kXdmr1PendingComponent);
}

TEST_F(V1EventSinkTest, ComponentStateOfKind73TakesOnlineAndTheDetailRule) {
    struct Case {
        const char* what;
        Item item;
        uint8_t online;
        uint32_t detail;
        uint32_t status;
    };
    // In the third row 0x03209999 is the largest number but shares the upper half 0x0320 with the
    // secondary detail, so it is passed over and 0x00050000 beats 0x00020001. In the last row
    // nothing else is left, which gives 0.
    const Case cases[] = {
        {"plain", Kind73(5, 0x00010002, 0, {}), 0, 0x00010002, 5},
        {"online out of range stays 1", Kind73(0, 0, 7, {}), 1, 0, 0},
        {"secondary detail gives way to the largest other code", Kind73(0, 0x03200001, 1, {0x00020001, 0x03209999, 0x00050000}), 1, 0x00050000, 0},
        {"only secondary codes: 0", Kind73(0, 0x03200001, 0, {0x03200002}), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No row expects 3 or 9, so the values checked below must come from this item. Kind 73
        // puts its status into statusCode and sets stateByte1 to 0.
        session_->stateByte1 = 3;
        session_->online = 9;
        EXPECT_EQ(Sink({c.item}), 0);
        EXPECT_EQ(session_->online, c.online);
        EXPECT_EQ(session_->detailCode, c.detail);
        EXPECT_EQ(session_->statusCode, c.status);
        EXPECT_EQ(session_->stateByte1, 0);
        EXPECT_EQ(TakePending(), kXdmr1PendingComponent);
    }
}

TEST_F(V1EventSinkTest, JobStateOfANewJobAddsItsRecordsWithMarksAndBits) {
    EXPECT_EQ(Sink({Kind2(41, 5)}), 0);
    const Xdmr1JobRecord* job = xdmr1FindJobRecord(session_->jobList, 41);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->jobStatus, 5);
    EXPECT_EQ(job->jobReason, 21) << "kind 2 carries no reason";
    EXPECT_EQ(job->refreshMarks, kXdmr1MarkAttributes);
    EXPECT_EQ(TakePending(), kXdmr1PendingJobList | kXdmr1PendingJobAttributes);
    EXPECT_NE(xdmr1FindJobDocument(session_->documentList, 41), nullptr);
    // A binder handle of 0 makes the search go by the holding job.
    EXPECT_NE(xdmr1FindBinderRecord(session_->binderList, 41, 0), nullptr);

    // Progress state of kind 57: the same record, mark 64, the client number cut to the record's 63.
    const std::string client(70, 'c');
    // The record is updated in place, so the pointer taken above remains good. Its attribute mark
    // from the first item is still set, because TakePending cleared the context's bits only; that
    // is why two marks but just one new refresh bit are expected.
    EXPECT_EQ(Sink({Kind57(41, 7, 3, client)}), 0);
    EXPECT_EQ(Length(session_->jobList), 1u);
    EXPECT_EQ(job->jobStatus, 7);
    EXPECT_EQ(job->jobReason, 3);
    EXPECT_EQ(job->refreshMarks, kXdmr1MarkAttributes | kXdmr1MarkProgress);
    EXPECT_EQ(Text(job->clientJobNumber), client.substr(0, 63));
    EXPECT_EQ(TakePending(), kXdmr1PendingJobList | kXdmr1PendingJobProgress);
}

TEST_F(V1EventSinkTest, ReducedModeAddsTheJobAlone) {
    session_->reducedMode = kXdmr1ReducedMode;
    EXPECT_EQ(Sink({Kind2(8, 4)}), 0);
    EXPECT_NE(xdmr1FindJobRecord(session_->jobList, 8), nullptr);
    EXPECT_EQ(session_->documentList, nullptr);
    EXPECT_EQ(session_->binderList, nullptr);
}

TEST_F(V1EventSinkTest, StoredJobsOfAnotherBoxAreIgnoredWhereTheDeviceHasBoxes) {
    session_->monitorFunctions.store(kXdmr1MonitorFileBox);
    context_->storeBoxNumber.store(4);
    // Status 23 sends the job to the store list, not to the job list. Box 3 is not the session's
    // box 4, so the item is dropped without a bit, but the result is still 0: ignoring an item is
    // no error.
    EXPECT_EQ(Sink({Kind57(70, 23, 0, "s", 3)}), 0);
    EXPECT_EQ(session_->storeJobList, nullptr);
    EXPECT_EQ(TakePending(), 0u);
    EXPECT_EQ(Sink({Kind57(70, 23, 0, "s")}), 0) << "no box number at all";
    EXPECT_EQ(session_->storeJobList, nullptr);

    EXPECT_EQ(Sink({Kind57(71, 23, 2, "stored", 4)}), 0);
    const Xdmr1JobRecord* job = xdmr1FindJobRecord(session_->storeJobList, 71);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->refreshMarks, kXdmr1MarkAttributes);
    EXPECT_EQ(Text(job->clientJobNumber), "stored");
    EXPECT_EQ(TakePending(), kXdmr1PendingStoreJobList | kXdmr1PendingStoreAttributes);

    session_->monitorFunctions.store(0);
    // Kind 2 has no place for a box number. It is accepted here because the file-box function is
    // off; under the function set above, a stored job without a number was ignored.
    EXPECT_EQ(Sink({Kind2(72, 20)}), 0) << "without boxes every stored job counts";
    EXPECT_NE(xdmr1FindJobRecord(session_->storeJobList, 72), nullptr);
}

TEST_F(V1EventSinkTest, FinishedJobsLeaveTheListTheSubscriptionServes) {
    Sink({Kind2(5, 5), Kind2(6, 5)});
    // The bits from adding the two jobs are taken away first, so that the 0 expected below speaks
    // for the finished item alone.
    TakePending();
    EXPECT_EQ(Sink({Kind2(5, 9)}), 0) << "nothing subscribed: nothing removed";
    EXPECT_EQ(Length(session_->jobList), 2u);
    EXPECT_EQ(TakePending(), 0u);
    context_->eventFlags.store(8);
    // Now that eventFlags is 8, the finished job goes together with its document, while job 6 in
    // the same list stays.
    EXPECT_EQ(Sink({Kind2(5, 18)}), 0);
    EXPECT_EQ(xdmr1FindJobRecord(session_->jobList, 5), nullptr);
    EXPECT_EQ(xdmr1FindJobDocument(session_->documentList, 5), nullptr);
    EXPECT_NE(xdmr1FindJobRecord(session_->jobList, 6), nullptr);
    EXPECT_EQ(TakePending(), kXdmr1PendingJobList);
}

TEST_F(V1EventSinkTest, JobListChanges) {
    EXPECT_EQ(Sink({Kind24(90, 8)}), 0) << "a job not cached";
    EXPECT_EQ(TakePending(), kXdmr1PendingJobList);
    // Change 14 adds a job that is not cached. Mark and bit differ here: the record gets the
    // progress mark while the context gets the attributes bit, unlike kind 2, where both say
    // attributes.
    EXPECT_EQ(Sink({Kind24(91, 14)}), 0);
    const Xdmr1JobRecord* job = xdmr1FindJobRecord(session_->jobList, 91);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->refreshMarks, kXdmr1MarkProgress);
    EXPECT_EQ(TakePending(), kXdmr1PendingJobList | kXdmr1PendingJobAttributes);
    // Change 8 takes the job out with its document and binder. An empty job list afterwards also
    // shows that job 90 above was never added.
    EXPECT_EQ(Sink({Kind24(91, 8)}), 0);
    EXPECT_EQ(session_->jobList, nullptr);
    EXPECT_EQ(session_->documentList, nullptr);
    EXPECT_EQ(session_->binderList, nullptr);
}

TEST_F(V1EventSinkTest, ProgressChangesOnlyAJobWithDocumentAndBinder) {
    session_->reducedMode = kXdmr1ReducedMode;
    Sink({Kind2(12, 5)});  // the job alone: no document, no binder
    // Back to the normal mode before the progress item, so that the missing document and binder
    // are what keeps the counts at 0. The job-list bit is raised all the same.
    session_->reducedMode = 0;
    TakePending();
    EXPECT_EQ(Sink({Kind18(12, 100, 200, 3, 9)}), 0);
    Xdmr1JobRecord* job = xdmr1FindJobRecord(session_->jobList, 12);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->impressionCount, 0);
    EXPECT_EQ(job->completedImpressionCount, 0);
    EXPECT_EQ(TakePending(), kXdmr1PendingJobList);

    Sink({Kind2(13, 5)});
    TakePending();
    // 70000 needs 17 bits; a plain cut to 16 would leave 4464, a believable but wrong count. The
    // item also brings the document handle 100 to the record, which had been made from the job
    // number alone.
    EXPECT_EQ(Sink({Kind18(13, 100, 200, 3, 70000)}), 0);
    job = xdmr1FindJobRecord(session_->jobList, 13);
    EXPECT_EQ(job->completedImpressionCount, 3);
    EXPECT_EQ(job->impressionCount, 0xFFFF) << "a count past 16 bits is held at the field's largest";
    EXPECT_EQ(xdmr1FindJobDocument(session_->documentList, 13)->documentHandle, 100u);
    EXPECT_EQ(TakePending(), kXdmr1PendingJobList);
}

TEST_F(V1EventSinkTest, PayloadsTooShortForTheirKindAreNotReadPast) {
    // The wrapper delivers an item whose value does not fit its layout as a zeroed payload: one byte here.
    for (const uint16_t kind : {2, 3, 16, 17, 18, 24, 57, 69, 73}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        // One byte, and then none at all, is too little for each of these kinds. The sink answers
        // 9 before it changes anything.
        EXPECT_EQ(Sink({{kind, {0}}}), 9);
        EXPECT_EQ(Sink({{kind, {}}}), 9);
    }
    EXPECT_EQ(session_->jobList, nullptr);
    EXPECT_EQ(TakePending(), 0u);
    // The items before the short one are applied, the ones after it not.
    EXPECT_EQ(Sink({Kind2(3, 5), {3, {0}}, Kind2(4, 5)}), 9);
    EXPECT_NE(xdmr1FindJobRecord(session_->jobList, 3), nullptr);
    EXPECT_EQ(xdmr1FindJobRecord(session_->jobList, 4), nullptr);
}

TEST_F(V1EventSinkTest, NullArgumentsAndASessionWithoutContext) {
    const std::vector<uint8_t> packet = Packet({Kind2(1, 5)});
    const auto* events = reinterpret_cast<const EventPacket*>(packet.data());
    // 65486 is 65536 - 50: the -50 that other calls give for null arguments, seen through the
    // sink's unsigned 16-bit result.
    EXPECT_EQ(xdmr1HandleDeviceEvent(nullptr, events), 65486);
    EXPECT_EQ(xdmr1HandleDeviceEvent(session_, nullptr), 65486);
    record_->pluginContext = nullptr;
    EXPECT_EQ(xdmr1HandleDeviceEvent(session_, events), 65486);
    EXPECT_EQ(session_->jobList, nullptr);
}

TEST_F(V1EventSinkTest, FindOrAddThatRunsOutOfMemorySetsNothingThroughNull) {
    WalkAllocationFailures(
        [&] {
            // The four items cover the different ways to a new record: kinds 2, 57 and 24 for the
            // job list, and status 23 for the store list, which needs no box number as the
            // file-box function is off.
            const uint16_t result = Sink({Kind2(30, 5), Kind57(31, 7, 0, "n"), Kind24(32, 14), Kind2(33, 23)});
            const bool whole = xdmr1FindJobRecord(session_->jobList, 30) && xdmr1FindJobRecord(session_->jobList, 31) &&
                               xdmr1FindJobRecord(session_->jobList, 32) &&
                               xdmr1FindJobRecord(session_->storeJobList, 33);
            EXPECT_EQ(result, 0);
            // Both caches and the bits are cleared whether or not the run was whole. Each run then
            // starts from empty lists and meets its allocations in the same order.
            xdmr1FreeJobCache(session_);
            xdmr1FreeStoreJobCache(session_);
            TakePending();
            return whole;
        },
        FailedRuns::kMaySucceed);  // a document or binder not made leaves the jobs whole
}

TEST_F(V1EventSinkTest, SubscriptionsOverAddressTypesThatSendNothing) {
    struct Case {
        const char* what;
        uint16_t type;
        int32_t result;
    };
    const Case cases[] = {
        {"IPX: no notify address, nothing subscribed", 3, 0},
        {"IEEE 1394", 17, 2},
        {"local port", 6, 2},
        {"type 7 of zero bytes", 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The type is the first 16-bit word of an address. Both the protocol and the bound address
        // get it, so the answer does not depend on which of them is read.
        platform::StoreU16LE(record_->protocolAddress.bytes, 0, c.type);
        platform::StoreU16LE(record_->boundAddress.bytes, 0, c.type);
        session_->binding = 1;  // never used: no request is made
        // The 99 shows that the count is written in every row, also where the result is 2.
        uint16_t served = 99;
        EXPECT_EQ(xdmr1SubscribeEvents(session_, kXdmr1EventsJobState | kXdmr1EventsComponentState, 1000, &served),
                  c.result);
        EXPECT_EQ(served, 0) << "no kind is counted on";
        EXPECT_EQ(xdmr1UnsubscribeEvents(session_), c.result);
    }
    EXPECT_EQ(xdmr1SubscribeEvents(nullptr, 1, 0, nullptr), -50);
    // The record still holds type 7 from the last row, so this is the answer for that type.
    EXPECT_TRUE(xdmr1CanReceiveEvents(record_));
}

}  // namespace
