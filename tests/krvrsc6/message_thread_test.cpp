// Message threads of the system library: order, arguments and thread of the procedure's calls, stopping,
// posting to stopped threads, and failures; and the recursive locks.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "LeakCheck.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/timeclock.h"
#include "siblings/krvrsc6/krvrsc6.h"

namespace {

// Starts message threads, posts to them and checks where, in what order and with which arguments
// their procedures ran; the last tests do the same kind of check on recursive locks. RecordingProc
// and StopsItself reach their test's data through a global pointer that is set before the thread
// starts, while SlowProc gets its counter through the message's record. A stop from outside runs
// the queued messages and joins the thread, so results can be read plainly after it. A procedure
// that stops its own thread cannot be joined that way, and that test waits on an event and on the
// heap count instead.
class MessageThreadTest : public LeakCheckedTest {};

// How long a test waits for a message thread to do its part: long, so that a loaded machine does not fail
// the test; a thread that works returns much sooner.
constexpr uint32_t kPatienceMs = 30000;

// One call as the procedure received it, with the id of the thread it ran on, so that the test can
// tell that thread from its own.
struct Call {
    uintptr_t target;
    uint32_t message;
    void* record;
    uint32_t flag;
    uint64_t threadId;
};

// What the procedure saw, for the test thread to read.
struct Journal {
    // Guards calls while the message thread runs; once the stop has joined that thread, the test
    // reads them without it.
    std::mutex lock;
    std::vector<Call> calls;
    platform::Event called{false};
};
// Points to a journal on the test's stack, so it must be set before the first post and the thread
// must be stopped before that test returns.
Journal* gJournal = nullptr;

intptr_t RecordingProc(uintptr_t target, uint32_t message, void* record, uint32_t flag) {
    {
        std::lock_guard<std::mutex> guard(gJournal->lock);
        gJournal->calls.push_back({target, message, record, flag, platform::CurrentThreadId()});
    }
    // Set after the lock is released, so that the woken test thread does not run straight into it.
    gJournal->called.Set();
    return 1;
}

// Waits until the journal holds n calls.
bool WaitForCalls(size_t n) {
    const uint64_t deadline = platform::TickMs() + kPatienceMs;
    while (platform::TickMs() < deadline) {
        {
            std::lock_guard<std::mutex> guard(gJournal->lock);
            // The count decides, not the event, since one signal may stand for several calls.
            if (gJournal->calls.size() >= n) {
                return true;
            }
        }
        // The event just shortens the wait: if a signal is missed, the count is looked at again
        // after 50 ms.
        gJournal->called.Wait(50);
    }
    return false;
}

TEST_F(MessageThreadTest, MessagesRunOnTheThreadInOrderWithTheirArguments) {
    Journal journal;
    gJournal = &journal;
    uintptr_t thread = 0;
    uintptr_t target = 0;
    ASSERT_EQ(RscStartMessageThread(&thread, &target, RecordingProc), 0);
    ASSERT_NE(thread, 0u);
    EXPECT_EQ(target, thread);

    // Never given values: the procedure stores the pointers without reading through them, and the
    // test compares addresses.
    int records[3];
    const uint32_t messages[3] = {1124, 1125, 1126};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(RscPostMessage(thread, messages[i], &records[i], static_cast<uint32_t>(i)), 0);
    }
    // The message target reaches the same thread.
    ASSERT_EQ(RscPostMessage(target, 7, nullptr, 1), 0);
    ASSERT_TRUE(WaitForCalls(4));
    EXPECT_EQ(RscStopMessageThread(thread), 0);

    // Exactly four, read after the join: a message that ran twice would show here as well as a
    // lost one.
    ASSERT_EQ(journal.calls.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(journal.calls[i].message, messages[i]);
        EXPECT_EQ(journal.calls[i].record, &records[i]);
        EXPECT_EQ(journal.calls[i].flag, static_cast<uint32_t>(i));
        EXPECT_EQ(journal.calls[i].target, target);
    }
    EXPECT_EQ(journal.calls[3].message, 7u);
    EXPECT_EQ(journal.calls[3].flag, 1u);
    EXPECT_NE(journal.calls[0].threadId, platform::CurrentThreadId());
    for (const Call& call : journal.calls) {
        EXPECT_EQ(call.threadId, journal.calls[0].threadId);
    }
    gJournal = nullptr;
}

// A slow procedure: stopping waits for it, and for the messages queued before the stop.
intptr_t SlowProc(uintptr_t, uint32_t, void* record, uint32_t) {
    // Three messages take at least 90 ms, so a stop right after the posts finds work still queued.
    // If it dropped that work, the count would stay below 3.
    platform::SleepMs(30);
    static_cast<std::atomic<int>*>(record)->fetch_add(1);
    return 1;
}

TEST_F(MessageThreadTest, StopRunsWhatWasQueuedJoinsAndRefusesLaterPosts) {
    uintptr_t thread = 0;
    uintptr_t target = 0;
    ASSERT_EQ(RscStartMessageThread(&thread, &target, SlowProc), 0);
    std::atomic<int> done{0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(RscPostMessage(thread, 1125, &done, 0), 0);
    }
    EXPECT_EQ(RscStopMessageThread(thread), 0);
    EXPECT_EQ(done.load(), 3) << "the thread ended before its queued messages ran";
    // The old handle is refused for a post and for a second stop, and the count checked last shows
    // that nothing more ran.
    EXPECT_LT(RscPostMessage(thread, 1125, &done, 0), 0);
    EXPECT_LT(RscStopMessageThread(thread), 0);
    EXPECT_EQ(done.load(), 3);
}

TEST_F(MessageThreadTest, HandlesAreNotReusedAfterAStop) {
    uintptr_t first = 0;
    uintptr_t target = 0;
    ASSERT_EQ(RscStartMessageThread(&first, &target, SlowProc), 0);
    ASSERT_EQ(RscStopMessageThread(first), 0);
    uintptr_t second = 0;
    ASSERT_EQ(RscStartMessageThread(&second, &target, SlowProc), 0);
    EXPECT_NE(second, first);
    std::atomic<int> done{0};
    // With a second thread alive, a post to the first handle must fail and not reach the newer
    // thread.
    EXPECT_LT(RscPostMessage(first, 1, &done, 0), 0);
    ASSERT_EQ(RscStopMessageThread(second), 0);
    // Checked after the stop, which runs whatever is queued, so a message that had reached the
    // second thread would have been counted.
    EXPECT_EQ(done.load(), 0);
}

// A procedure that stops its own thread: the stop returns at once and the thread ends after the message.
struct SelfStop {
    uintptr_t thread = 0;
    // Both results start at 1, which is neither success (0) nor failure (negative), so a procedure
    // that never ran fails both checks.
    std::atomic<int> stopResult{1};
    std::atomic<int> laterPostResult{1};
    platform::Event stopped{true};
};
SelfStop* gSelfStop = nullptr;

intptr_t StopsItself(uintptr_t, uint32_t, void*, uint32_t) {
    // Called on the very thread it stops, so it cannot wait for that thread's end. From here on
    // posts are refused, although the procedure is still running.
    gSelfStop->stopResult = RscStopMessageThread(gSelfStop->thread);
    gSelfStop->laterPostResult = RscPostMessage(gSelfStop->thread, 2, nullptr, 0);
    // Set last, so that both results are stored when the test wakes.
    gSelfStop->stopped.Set();
    return 1;
}

TEST_F(MessageThreadTest, AProcedureMayStopItsOwnThread) {
    // Counted before the start, so that the thread's own blocks are part of the comparison at the
    // end.
    const int64_t blocksAtStart = platform::HeapLiveBlocks();
    SelfStop selfStop;
    gSelfStop = &selfStop;
    uintptr_t target = 0;
    // The start fills in the handle before the message is posted, so the procedure finds it when
    // it runs.
    ASSERT_EQ(RscStartMessageThread(&selfStop.thread, &target, StopsItself), 0);
    ASSERT_EQ(RscPostMessage(selfStop.thread, 1, nullptr, 0), 0);
    ASSERT_TRUE(selfStop.stopped.Wait(kPatienceMs));
    EXPECT_EQ(selfStop.stopResult.load(), 0);
    EXPECT_LT(selfStop.laterPostResult.load(), 0);
    // The thread frees itself once its procedure has returned.
    const uint64_t deadline = platform::TickMs() + kPatienceMs;
    // There is no handle left to join, so the return of the block count to its first value is the
    // sign that the thread has cleaned up.
    while (platform::HeapLiveBlocks() != blocksAtStart && platform::TickMs() < deadline) {
        platform::SleepMs(5);
    }
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksAtStart);
    gSelfStop = nullptr;
}

TEST_F(MessageThreadTest, BadArgumentsAndExhaustedMemoryFailWithNothingStarted) {
    uintptr_t thread = 5;
    uintptr_t target = 5;
    EXPECT_LT(RscStartMessageThread(nullptr, &target, SlowProc), 0);
    EXPECT_LT(RscStartMessageThread(&thread, nullptr, SlowProc), 0);
    EXPECT_LT(RscStartMessageThread(&thread, &target, nullptr), 0);
    EXPECT_LT(RscPostMessage(0, 1, nullptr, 0), 0);
    EXPECT_LT(RscStopMessageThread(0), 0);
    // The thread's record, then the new thread's start block.
    for (uint64_t failing = 1; failing <= 2; ++failing) {
        platform::HeapFailureScope failure(failing);
        // A value other than 0, so that the zeros below prove that the failed start cleared both
        // outputs.
        thread = 5;
        target = 5;
        EXPECT_LT(RscStartMessageThread(&thread, &target, SlowProc), 0) << failing;
        EXPECT_EQ(thread, 0u);
        EXPECT_EQ(target, 0u);
    }
    // The failure scope ended with each round of the loop, so this start has memory again and
    // shows that the failed ones did no lasting harm.
    ASSERT_EQ(RscStartMessageThread(&thread, &target, SlowProc), 0);
    std::atomic<int> done{0};
    {
        platform::HeapFailureScope failure(1);
        // A post needs memory of its own. When it fails nothing may be queued, and the count after
        // the stop confirms it.
        EXPECT_LT(RscPostMessage(thread, 1, &done, 0), 0);
    }
    EXPECT_EQ(RscStopMessageThread(thread), 0);
    EXPECT_EQ(done.load(), 0);
}

class RscLockTest : public LeakCheckedTest {};

// Shared by the two threads: the lock is created before the second one starts, and the flag is
// atomic because the test reads it while that thread may be writing it.
struct Contender {
    uint64_t lock = 0;
    std::atomic<bool> acquired{false};
};

void TakeAndRelease(void* argument) {
    auto* contender = static_cast<Contender*>(argument);
    RscLock(contender->lock);
    contender->acquired = true;
    RscUnlock(contender->lock);
}

TEST_F(RscLockTest, LockReEntersAndExcludesOtherThreadsUntilFullyReleased) {
    Contender contender;
    ASSERT_EQ(RscCreateLock(&contender.lock), 0);
    ASSERT_NE(contender.lock, 0u);
    ASSERT_EQ(RscLock(contender.lock), 0);
    // The second take by the same thread must return at once; a lock that does not re-enter would
    // hang here.
    ASSERT_EQ(RscLock(contender.lock), 0);
    platform::Thread other;
    ASSERT_TRUE(other.Start(TakeAndRelease, &contender));
    EXPECT_EQ(RscUnlock(contender.lock), 0);
    // Gives the other thread time to get in if the first release had already freed the lock.
    platform::SleepMs(50);
    EXPECT_FALSE(contender.acquired.load()) << "one release of two let another thread in";
    EXPECT_EQ(RscUnlock(contender.lock), 0);
    // The other thread still has to release the lock, so it is joined before the lock is deleted.
    other.Join();
    EXPECT_TRUE(contender.acquired.load());
    EXPECT_EQ(RscDeleteLock(contender.lock), 0);
}

TEST_F(RscLockTest, MissingHandlesAndExhaustedMemoryFail) {
    EXPECT_LT(RscCreateLock(nullptr), 0);
    EXPECT_LT(RscLock(0), 0);
    EXPECT_LT(RscUnlock(0), 0);
    EXPECT_LT(RscDeleteLock(0), 0);
    // Not 0, so that the last check shows the failed call cleared it.
    uint64_t lock = 9;
    platform::HeapFailureScope failure(1);
    EXPECT_LT(RscCreateLock(&lock), 0);
    EXPECT_EQ(lock, 0u);
}

}  // namespace
