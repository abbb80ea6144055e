// Record collection over a reserved log channel on the test clock: the wait by address type and count,
// batches appended in order, the statuses of empty and lost ranges and of a collection that never hears
// back, late batches, allocation failures in the batches, and the binding left unbound.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "FailureWalk.h"
#include "RecordsFixture.h"

namespace {

using namespace composite;

// The wait is derived from the number of records asked for, not from those held: the log has 3
// records in all three cases, yet the last one asks for 200 and waits far longer than the first.
TEST_F(RecordsTest, TheWaitFollowsTheAddressTypeAndTheCount) {
    struct Case {
        const char* name;
        bool local;
        uint32_t number;
        uint64_t waitMs;
    };
    // Each record asked for adds 10000 ms over IP and 20000 ms over a local port, so 3 records
    // give 30000 and 60000. For 200 records over IP the product would be 2000000 ms, which the cap
    // cuts to 1800000.
    const Case cases[] = {
        {"3 records over IP", false, 3, 30000},
        {"3 records over a local port", true, 3, 60000},
        {"200 records: at most 1800000 ms", false, 200, 1800000},
    };
    addRecords(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = c.local ? bindPort() : bindIp();
        Channel channel = reserve(session);
        // With the callback dropped no batch ever arrives, so the collection can end only by its
        // deadline.
        dev().on(Op::AcquireRecords2).dropCallback();
        // The start is read before the collection begins, and the test clock moves only when it is
        // advanced, so the deadline can be compared exactly.
        const uint64_t start = platform::NowMs();
        Pending pending(channel, 1, c.number);
        EXPECT_EQ(pending.Deadline(), start + c.waitMs);
        platform::TestClockAdvance(c.waitMs);
        const Collected run = pending.Finish();
        EXPECT_EQ(run.status, XDMR_NO_RESPONSE) << "no record and no last batch";
        EXPECT_EQ(run.count, 0);
        EXPECT_FALSE(run.blockLeft);
        // An accepted collection unbinds the channel's binding itself, even when it times out, so
        // a second unbind finds nothing. The session's own binding is separate and must still
        // unbind with success below.
        EXPECT_EQ(xdmrWrapUnbind(channel.binding), kXdmrBadArgument) << "the collection unbound it";
        unreserve(session, channel);
        EXPECT_EQ(dev().reservations(), 0u);
        EXPECT_EQ(xdmrWrapUnbind(session.session.binding), kXdmrSuccess);
    }
}

// The range starts at 5 and runs for 59 records, up to 63, inside the 70 held. Batches of 29 split
// it into 5 to 33, 34 to 62, and 63 alone.
TEST_F(RecordsTest, BatchesAreAppendedInOrder) {
    useBatches(29);
    addRecords(70);
    Session ip = bindIp();
    Channel channel = reserve(ip);
    // Clearing the log here leaves only the calls of this collection for the batch sizes and the
    // last unbind checked below.
    log().clear();
    const Collected run = Collect(channel, 5, 59);
    EXPECT_EQ(run.status, kXdmrSuccess);
    EXPECT_EQ(run.count, 59);
    EXPECT_EQ(run.ids, Numbers(5, 59));
    std::vector<uint32_t> batches;
    // Callbacks of other operations are filtered out, so the counts are those of the record
    // batches in the order they were delivered.
    for (const devsim::LoggedCall& call : log().filter([](const devsim::LoggedCall& c) {
             return c.op == Op::Callback && c.callbackOf == Op::AcquireRecords2;
         })) {
        batches.push_back(call.count);
    }
    EXPECT_EQ(batches, (std::vector<uint32_t>{29, 29, 1}));
    EXPECT_EQ(log().last(Op::Unbind)->binding, channel.binding);
    unreserve(ip, channel);
    EXPECT_EQ(dev().reservations(), 0u);
}

TEST_F(RecordsTest, EmptyAndLostRanges) {
    addRecords(3);
    Session ip = bindIp();
    {
        // Each range reserves a channel of its own, because a collection the client accepts ends
        // by unbinding the one it used.
        Channel channel = reserve(ip);
        const Collected empty = Collect(channel, 10, 5);
        EXPECT_EQ(empty.status, kXdmrSuccess) << "an empty range answered by a last batch";
        EXPECT_EQ(empty.count, 0);
        EXPECT_FALSE(empty.blockLeft);
        unreserve(ip, channel);
    }
    {
        Channel channel = reserve(ip);
        // The request itself is refused here, so no batch is awaited and the collection never
        // reaches its unbind. The caller still owns the binding and has to release it.
        const Collected missing = Collect(channel, 1, 5, 777);
        EXPECT_EQ(missing.status, XDMR_NO_SUCH_OBJECT) << "the client's refusal, at once";
        EXPECT_EQ(xdmrWrapUnbind(channel.binding), kXdmrSuccess) << "a refused request leaves the binding";
        unreserve(ip, channel);
    }
}

TEST_F(RecordsTest, ARangeNoLongerHeldGivesEleven) {
    // The job log holds 1000 records: the first five have gone.
    addRecords(1005);
    Session ip = bindIp();
    Channel channel = reserve(ip);
    // Records 1 to 3 are among the five pushed out. A range older than the log is an error, unlike
    // a range past its newest record, which the test above shows ending in success with no
    // records.
    const Collected gone = Collect(channel, 1, 3);
    EXPECT_EQ(gone.status, XDMR_BAD_ARGUMENT);
    EXPECT_FALSE(gone.blockLeft);
    EXPECT_EQ(xdmrWrapUnbind(channel.binding), kXdmrBadArgument) << "the collection unbound it";
    unreserve(ip, channel);
}

TEST_F(RecordsTest, AnErrorAfterRecordsStillGivesThem) {
    useBatches(2);
    addRecords(6);
    Session ip = bindIp();
    Channel channel = reserve(ip);
    // The second batch carries the error, after records 1 and 2 have already been appended.
    dev().on(Op::AcquireRecords2).batch(2).callbackStatus(XDMR_DENIED);
    const Collected run = Collect(channel, 1, 6);
    // The error is not passed on, so a caller sees the shortfall only by comparing the count, here
    // 2, with the 6 records asked for.
    EXPECT_EQ(run.status, kXdmrSuccess) << "once a record is held the status is 1";
    EXPECT_EQ(run.ids, Numbers(1, 2));
    unreserve(ip, channel);
}

TEST_F(RecordsTest, ALateBatchTouchesNothingAndIsGivenBack) {
    useBatches(2);
    addRecords(4);
    Session ip = bindIp();
    Channel channel = reserve(ip);
    // The second batch comes long after the wait of 4 x 10000 ms.
    dev().on(Op::AcquireRecords2).batch(2).lateCallback(100000);
    Pending pending(channel, 1, 4);
    // The first batch is due at once: let it arrive before the clock passes the wait's end.
    net().flushCallbacks();
    // This brings the clock exactly to the deadline, with the second batch still 60000 ms away.
    platform::TestClockAdvance(40000);
    const Collected run = pending.Finish();
    EXPECT_EQ(run.status, kXdmrSuccess);
    EXPECT_EQ(run.ids, Numbers(1, 2)) << "the first batch only";
    // The clock now stands at 140000 ms after the start, past the late batch's 100000, so the
    // flush delivers it when the collection has already returned its answer.
    platform::TestClockAdvance(100000);
    net().flushCallbacks();
    unreserve(ip, channel);
}

TEST_F(RecordsTest, AllocationFailuresInTheBatches) {
    useBatches(2);
    addRecords(4);
    Session ip = bindIp();
    Channel channel = reserve(ip);
    // The binding made by the reservation is given up first, since every run of the walk binds the
    // channel again for itself.
    xdmrWrapUnbind(channel.binding);
    // Each distinct pair of status and count is kept, so the checks after the walk can prove that
    // failures struck both before the first batch and between the two.
    std::set<std::pair<XdmrStatus, uint16_t>> outcomes;
    WalkAllocationFailures([&] {
        if (bindChannel(channel) != kXdmrSuccess) {
            return false;
        }
        const Collected run = Collect(channel, 1, 4);
        outcomes.insert({run.status, run.count});
        // An error must come with no block and no records. A failure after the first batch is
        // reported as success with count 2, which the walk does not take as a complete run.
        if (run.status != kXdmrSuccess) {
            EXPECT_FALSE(run.blockLeft);
            EXPECT_EQ(run.count, 0);
        } else {
            EXPECT_EQ(run.ids, Numbers(1, run.count)) << "whole batches, in order";
        }
        xdmrWrapUnbind(channel.binding);  // left bound only when the client refused the request
        return run.status == kXdmrSuccess && run.count == 4;
    }, FailedRuns::kMaySucceed);
    unreserve(ip, channel);
    EXPECT_TRUE(outcomes.count({kXdmrOutOfMemory, 0})) << "a failure before any record";
    EXPECT_TRUE(outcomes.count({kXdmrSuccess, 2})) << "a failure in the second batch keeps the first";
    EXPECT_TRUE(outcomes.count({kXdmrSuccess, 4}));
}

// The 300 records carry 250 characters each, 75000 bytes before any other field, so they can never
// fit in 65535. In batches of 100 at least the third is left out; as one batch of 300 nothing
// fits.
TEST_F(RecordsTest, TheCollectionStaysWithinSixteenBits) {
    struct Case {
        const char* name;
        unsigned perBatch;
        XdmrStatus status;
    };
    const Case cases[] = {
        {"a batch that would pass 65535 bytes is left out", 100, kXdmrSuccess},
        {"a first batch alone passes it", 300, kXdmrBufferOverSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useBatches(c.perBatch);
        for (uint32_t i = 1; i <= 300; ++i) {
            dev().appendLogRecord(devsim::kJobLog, devsim::ev::jobLogRecord(std::string(250, 'j'), i, i));
        }
        Session ip = bindIp();
        Channel channel = reserve(ip);
        XdmrWrapAcquireRecords2Request request{devsim::kJobLog, 2, 1, 300, 3, 0, 0, 0};
        // The wrapper is called directly here, so the block in the answer belongs to the test,
        // which frees it below on both paths; it is null when the first batch was too large.
        XdmrWrapCountedAnswer answer{};
        EXPECT_EQ(xdmrWrapAcquireRecords2(&channel.address, channel.binding, kControl, &request, &answer), c.status);
        if (c.status == kXdmrSuccess) {
            EXPECT_GT(answer.count, 0);
            EXPECT_LT(answer.count, 300);
            // A batch is taken whole or not at all, so the count must be a multiple of 100, and
            // the ids must run from 1 without a gap.
            EXPECT_EQ(answer.count % c.perBatch, 0u) << "whole batches";
            EXPECT_EQ(RecordIds(answer.read, answer.length), Numbers(1, answer.count));
        } else {
            EXPECT_EQ(answer.block, nullptr);
        }
        xdmrWrapFree(answer.block);
        unreserve(ip, channel);
        // Each case binds a session and leaves it bound, so the stack is stopped and started again
        // before the next one.
        xdmrLibTerminate();
        startWrapper();
    }
}

TEST_F(RecordsTest, Arguments) {
    Session ip = bindIp();
    Channel channel = reserve(ip);
    // A zeroed request is enough, because every call below is refused before anything is sent to
    // the device.
    XdmrWrapAcquireRecords2Request request{};
    XdmrWrapCountedAnswer answer{};
    // Each of these calls spoils one argument and keeps the others valid, so the status can come
    // only from that one.
    EXPECT_EQ(xdmrWrapAcquireRecords2(nullptr, channel.binding, kControl, &request, &answer), kXdmrNotStarted);
    EXPECT_EQ(xdmrWrapAcquireRecords2(&channel.address, 0, kControl, &request, &answer), kXdmrNotStarted);
    EXPECT_EQ(xdmrWrapAcquireRecords2(&channel.address, channel.binding, nullptr, &request, &answer), kXdmrNotStarted);
    EXPECT_EQ(xdmrWrapAcquireRecords2(&channel.address, channel.binding, kControl, nullptr, &answer), kXdmrNotStarted);
    EXPECT_EQ(xdmrWrapAcquireRecords2(&channel.address, channel.binding, kControl, &request, nullptr), kXdmrNotStarted);
    EXPECT_EQ(log().count(Op::AcquireRecords2), 0u);
    unreserve(ip, channel);
    xdmrLibTerminate();
    // With every argument in place but the stack stopped the status is the same, so a caller
    // cannot tell a missing argument from a stopped stack by it.
    EXPECT_EQ(xdmrWrapAcquireRecords2(&channel.address, channel.binding, kControl, &request, &answer), kXdmrNotStarted);
}

}  // namespace
