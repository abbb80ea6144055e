// The part of the thread services both targets share: the thread's life cycle, and handing the entry
// and its argument to the new thread.
#include "platform/thread.h"
#include "platform/thread_backend.h"

#include "platform/heap.h"
#include "platform/timeclock.h"

namespace platform {

namespace backend {

void RunStartBlock(StartBlock* block) {
    const Thread::Entry entry = block->entry;
    void* const argument = block->argument;
    block->taken.store(1, std::memory_order_release);
    block->taken.notify_all();
    entry(argument);
}

}  // namespace backend

Thread::Thread() { backend::ThreadStateInit(storage_); }

Thread::~Thread() { Join(); }

// The entry and argument go to the new thread in this object's start block, which a start reuses: the
// thread that last used it has been joined (or has taken it before a detach), so nothing else reads it.
// The start does not wait for the new thread to run; what a caller does after Start (post to it, join
// it, stop it) does not depend on it having run.
bool Thread::Start(Entry entry, void* argument) {
    if (started_ || !entry || HeapSystemAllocationFails()) {
        return false;
    }
    start_.entry = entry;
    start_.argument = argument;
    start_.taken.store(0, std::memory_order_relaxed);
    if (!backend::ThreadStateStart(storage_, &start_)) {
        return false;
    }
    started_ = true;
    return true;
}

// started_ is cleared only once the thread is joined or let go, so that IsCurrent on the thread itself
// keeps its answer until then.
void Thread::Join() {
    if (!started_) {
        return;
    }
    backend::ThreadStateJoin(storage_);
    started_ = false;
}

void Thread::Detach() {
    if (!started_) {
        return;
    }
    // The new thread reads its start block in this object; once detached, the object may go. A thread
    // detaches itself, or is detached long after it began, so this wait seldom sleeps.
    while (start_.taken.load(std::memory_order_acquire) == 0) {
        start_.taken.wait(0, std::memory_order_acquire);
    }
    backend::ThreadStateDetach(storage_);
    started_ = false;
}

bool Thread::IsCurrent() const { return started_ && backend::ThreadStateIsCurrent(storage_); }

// A timed wait under the test clock waits on real time in short slices and looks at the virtual clock
// between them, so that an advance ends it within a slice and nothing else does.
bool Event::Wait(uint32_t timeoutMs) {
    if (!valid_ || timeoutMs == kWaitForever || !TestClockOn()) {
        return WaitSystem(timeoutMs);
    }
    return WaitUntil(NowMs() + timeoutMs);
}

bool Event::WaitUntil(uint64_t deadlineMs) {
    constexpr uint32_t kSliceMs = 1;
    const auto remaining = [deadlineMs]() -> uint32_t {
        const uint64_t now = NowMs();
        const uint64_t left = deadlineMs > now ? deadlineMs - now : 0;
        return left >= kWaitForever ? kWaitForever - 1 : static_cast<uint32_t>(left);
    };
    if (!valid_ || !TestClockOn()) {
        return WaitSystem(remaining());
    }
    const uint64_t token = ClockWaitBegin(deadlineMs);
    if (token == 0) {
        return WaitSystem(remaining());
    }
    bool signalled = false;
    for (;;) {
        if (WaitSystem(kSliceMs)) {
            signalled = true;
            break;
        }
        if (ClockWaitDue(token)) {
            signalled = WaitSystem(0);
            break;
        }
    }
    ClockWaitEnd(token);
    return signalled;
}

}  // namespace platform
