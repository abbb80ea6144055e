// The part of the thread services both targets share: the thread's life cycle, and handing the entry
// and its argument to the new thread.
#include "platform/thread.h"
#include "platform/thread_backend.h"

#include "platform/heap.h"
#include "platform/timeclock.h"

#include <algorithm>

namespace platform {

namespace backend {

void RunStartBlock(StartBlock* block) {
    const Thread::Entry entry = block->entry;
    void* const argument = block->argument;
    block->taken->Set();
    entry(argument);
}

}  // namespace backend

Thread::Thread() { backend::ThreadStateInit(storage_); }

Thread::~Thread() { Join(); }

bool Thread::Start(Entry entry, void* argument) {
    if (started_ || !entry) {
        return false;
    }
    // The block is freed here, not on the new thread: a start then leaves the heap's live count as it
    // found it when it returns, and a count taken right after a start never sees the block go later.
    Event taken(true);
    auto* block = static_cast<backend::StartBlock*>(HeapAllocZeroed(sizeof(backend::StartBlock)));
    if (!block || !taken.Valid()) {
        HeapFree(block);
        return false;
    }
    block->entry = entry;
    block->argument = argument;
    block->taken = &taken;
    if (!backend::ThreadStateStart(storage_, block)) {
        HeapFree(block);
        return false;
    }
    taken.Wait(kWaitForever);
    HeapFree(block);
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
    if (!valid_ || !TestClockOn()) {
        const uint64_t now = NowMs();
        const uint64_t left = deadlineMs > now ? deadlineMs - now : 0;
        return WaitSystem(left >= kWaitForever ? kWaitForever - 1 : static_cast<uint32_t>(left));
    }
    const uint64_t token = ClockWaitBegin(deadlineMs);
    if (token == 0) {
        const uint64_t now = NowMs();
        return WaitSystem(deadlineMs > now ? static_cast<uint32_t>(std::min<uint64_t>(deadlineMs - now, kWaitForever - 1)) : 0);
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
