// Record batches racing the deadline of their collection: the last batches come due at the very time the
// wait ends, so the client's callback thread appends while the calling thread stops waiting and unbinds.
// Whatever wins, the answer holds whole batches in order and nothing is left behind.
#include <gtest/gtest.h>

#include <string>

#include "RecordsFixture.h"

namespace {

using namespace composite;

class RecordsThreads : public RecordsTest {};

TEST_F(RecordsThreads, BatchesRaceTheDeadline) {
    useBatches(1);
    addRecords(4);
    Session ip = bindIp();
    Channel channel = reserve(ip);
    xdmrWrapUnbind(channel.binding);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(bindChannel(channel), kXdmrSuccess);
        // Four records wait 40000 ms; every batch comes due then.
        dev().on(Op::AcquireRecords2).lateCallback(40000);
        Pending pending(channel, 1, 4);
        platform::TestClockAdvance(40000);
        const Collected run = pending.Finish();
        if (run.count == 0) {
            EXPECT_EQ(run.status, XDMR_NO_RESPONSE) << "the deadline came first";
        } else {
            EXPECT_EQ(run.status, kXdmrSuccess);
        }
        EXPECT_EQ(run.ids, Numbers(1, run.count));
        EXPECT_EQ(xdmrWrapUnbind(channel.binding), kXdmrBadArgument);
    }
    unreserve(ip, channel);
}

}  // namespace
