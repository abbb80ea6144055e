// Threads and events: a started thread runs and is joined or detached, events of both kinds, bounded
// waits.
#include <gtest/gtest.h>

#include <atomic>

#include "LeakCheck.h"
#include "platform/thread.h"
#include "platform/timeclock.h"

namespace {

// Starts real threads and checks them together with the events they wait on. Data goes to a thread
// through a struct on the test's stack, so each test joins before that struct goes away.
class ThreadTest : public LeakCheckedTest {};

struct Probe {
    // Atomic because the new thread writes it and the test thread reads it.
    std::atomic<uint64_t> threadId{0};
    std::atomic<bool> isCurrentInside{false};
    platform::Thread* thread = nullptr;
    platform::Event started{true};  // set once Start has returned
};

void RecordThread(void* argument) {
    auto* probe = static_cast<Probe*>(argument);
    // The entry may run before Start has returned to the caller. This wait holds back IsCurrent
    // until the thread object is fully started.
    probe->started.Wait(platform::kWaitForever);
    probe->isCurrentInside = probe->thread->IsCurrent();
    probe->threadId = platform::CurrentThreadId();
}

TEST_F(ThreadTest, RunsTheEntryOnANewThreadAndJoins) {
    Probe probe;
    platform::Thread thread;
    probe.thread = &thread;
    ASSERT_TRUE(thread.Start(RecordThread, &probe));
    probe.started.Set();
    EXPECT_FALSE(thread.Start(RecordThread, &probe)) << "a thread starts once";
    EXPECT_FALSE(thread.IsCurrent());
    // The join must come before the reads below, as only then has the entry surely stored its
    // results.
    thread.Join();
    EXPECT_NE(probe.threadId.load(), 0u);
    EXPECT_NE(probe.threadId.load(), platform::CurrentThreadId());
    EXPECT_TRUE(probe.isCurrentInside.load());
    thread.Join();  // a second join does nothing
}

TEST_F(ThreadTest, StartFailsCleanlyWhenMemoryIsExhausted) {
    Probe probe;
    platform::Thread thread;
    probe.thread = &thread;
    // Makes the first allocation in this scope fail, so Start must report failure and never run
    // the entry.
    platform::HeapFailureScope failure(1);
    EXPECT_FALSE(thread.Start(RecordThread, &probe));
    // Joining a thread that never started must return at once.
    thread.Join();
    EXPECT_EQ(probe.threadId.load(), 0u);
}

struct Arrivals {
    std::atomic<int> count{0};
    platform::Event all{true};
};
constexpr int kDetachedThreads = 32;

void CountArrival(void* argument) {
    auto* arrivals = static_cast<Arrivals*>(argument);
    if (arrivals->count.fetch_add(1) + 1 == kDetachedThreads) {
        arrivals->all.Set();
    }
}

// A new thread takes its entry and argument from the Thread itself: a Thread detached and destroyed
// at once, before its thread has been scheduled, must still hand both over intact (under the address
// sanitizer a read of the freed object fails the run).
TEST_F(ThreadTest, ThreadDetachedAndDestroyedAtOnceStillRunsItsEntry) {
    Arrivals arrivals;
    for (int i = 0; i < kDetachedThreads; ++i) {
        auto* thread = new platform::Thread;
        ASSERT_TRUE(thread->Start(CountArrival, &arrivals));
        thread->Detach();
        delete thread;
    }
    EXPECT_TRUE(arrivals.all.Wait(30000));
    EXPECT_EQ(arrivals.count.load(), kDetachedThreads);
}

TEST_F(ThreadTest, AutoResetEventLetsOneWaitThrough) {
    platform::Event event(false);
    ASSERT_TRUE(event.Valid());
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0)) << "an auto-reset event clears itself";
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST_F(ThreadTest, ManualResetEventStaysSetUntilReset) {
    platform::Event event(true);
    ASSERT_TRUE(event.Valid());
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    // The first wait did not clear the event. If it had, this wait would never end.
    EXPECT_TRUE(event.Wait(platform::kWaitForever));
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST_F(ThreadTest, TimedWaitEndsAfterItsTime) {
    platform::Event event(false);
    const uint64_t start = platform::TickMs();
    EXPECT_FALSE(event.Wait(60));
    // Ten milliseconds less than the wait asked for, leaving room for a coarse tick.
    EXPECT_GE(platform::TickMs() - start, 50u);
}

struct Handoff {
    platform::Event go{false};
    platform::Event done{false};
};

void SetDoneAfterGo(void* argument) {
    auto* handoff = static_cast<Handoff*>(argument);
    handoff->go.Wait(platform::kWaitForever);
    handoff->done.Set();
}

TEST_F(ThreadTest, EventWakesAWaiterOnAnotherThread) {
    Handoff handoff;
    platform::Thread thread;
    ASSERT_TRUE(thread.Start(SetDoneAfterGo, &handoff));
    // The other thread cannot set done before go is set, so this short wait has to time out.
    EXPECT_FALSE(handoff.done.Wait(20));
    handoff.go.Set();
    // The long limit only bounds a failure; a working wake-up returns much sooner.
    EXPECT_TRUE(handoff.done.Wait(30000));
    thread.Join();
}

}  // namespace
