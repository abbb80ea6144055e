// The system calls behind platform/thread.h, one implementation per target, and the block that carries
// a new thread's entry and argument. The starter frees the block once the new thread has read it, so a
// detached thread leaves nothing behind and the heap count is settled when a start returns.
#pragma once

#include <atomic>

#include "platform/thread.h"

namespace platform::backend {

struct StartBlock {
    Thread::Entry entry;
    void* argument;
    std::atomic<bool> taken;  // set by the new thread once it has read entry and argument
};

// Takes the entry and its argument from the block, tells the starter it may free the block, then runs
// the entry; called first thing on the new thread.
void RunStartBlock(StartBlock* block);

// The system's thread record lives in the Thread's storage; these fill and use it.
void ThreadStateInit(void* state);
bool ThreadStateStart(void* state, StartBlock* block);
void ThreadStateJoin(void* state);
void ThreadStateDetach(void* state);
bool ThreadStateIsCurrent(const void* state);

}  // namespace platform::backend
