// The part of the thread services both targets share: the thread's life cycle, and handing the entry
// and its argument to the new thread.
#include "platform/thread.h"
#include "platform/thread_backend.h"

#include "platform/heap.h"
#include "platform/timeclock.h"

#include <new>
#include <thread>

namespace platform {

namespace backend {

void RunStartBlock(StartBlock* block) {
    const Thread::Entry entry = block->entry;
    void* const argument = block->argument;
    block->taken.store(true, std::memory_order_release);
    entry(argument);
}

}  // namespace backend

Thread::Thread() { backend::ThreadStateInit(storage_); }

Thread::~Thread() { Join(); }

bool Thread::Start(Entry entry, void* argument) {
    if (started_ || !entry) {
        return false;
    }
    auto* block = static_cast<backend::StartBlock*>(HeapAllocZeroed(sizeof(backend::StartBlock)));
    if (!block) {
        return false;
    }
    new (block) backend::StartBlock{entry, argument, false};
    if (!backend::ThreadStateStart(storage_, block)) {
        HeapFree(block);
        return false;
    }
    // The block is freed here, once the new thread has read it, so that the starter's heap count is
    // settled when Start returns (a count taken right after a start would otherwise race the thread).
    while (!block->taken.load(std::memory_order_acquire)) {
        std::this_thread::yield();
    }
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
    constexpr uint32_t kSliceMs = 1;
    if (!valid_ || timeoutMs == kWaitForever || !TestClockOn()) {
        return WaitSystem(timeoutMs);
    }
    const uint64_t token = ClockWaitBegin(NowMs() + timeoutMs);
    if (token == 0) {
        return WaitSystem(timeoutMs);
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
