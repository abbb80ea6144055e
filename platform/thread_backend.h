// The system calls behind platform/thread.h, one implementation per target, and the block that carries
// a new thread's entry and argument. The starting thread frees the block once the new thread has taken
// what it holds, so a start leaves nothing behind when it returns and a detached thread none later.
#pragma once

#include "platform/thread.h"

namespace platform::backend {

struct StartBlock {
    Thread::Entry entry;
    void* argument;
    Event* taken;  // set by the new thread once it holds entry and argument
};

// Takes the entry and argument, sets the block's event (the block is not touched after), then runs the
// entry; called first thing on the new thread.
void RunStartBlock(StartBlock* block);

// The system's thread record lives in the Thread's storage; these fill and use it.
void ThreadStateInit(void* state);
bool ThreadStateStart(void* state, StartBlock* block);
void ThreadStateJoin(void* state);
void ThreadStateDetach(void* state);
bool ThreadStateIsCurrent(const void* state);

}  // namespace platform::backend
