// The part of the thread services both targets share: the thread's life cycle, and handing the entry
// and its argument to the new thread.
#include "platform/thread.h"
#include "platform/thread_backend.h"

#include "platform/heap.h"

namespace platform {

namespace backend {

void RunStartBlock(StartBlock* block) {
    const Thread::Entry entry = block->entry;
    void* const argument = block->argument;
    HeapFree(block);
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
    block->entry = entry;
    block->argument = argument;
    if (!backend::ThreadStateStart(storage_, block)) {
        HeapFree(block);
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
    backend::ThreadStateDetach(storage_);
    started_ = false;
}

bool Thread::IsCurrent() const { return started_ && backend::ThreadStateIsCurrent(storage_); }

}  // namespace platform
