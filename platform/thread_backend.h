// The system calls behind platform/thread.h, one implementation per target. A new thread gets the
// Thread's own start block (platform/thread.h), so a start allocates nothing and leaves nothing behind.
#pragma once

#include "platform/thread.h"

namespace platform::backend {

// Takes the entry and argument, marks the block taken (the block is not touched after), then runs the
// entry; called first thing on the new thread.
void RunStartBlock(StartBlock* block);

// The system's thread record lives in the Thread's storage; these fill and use it.
void ThreadStateInit(void* state);
bool ThreadStateStart(void* state, StartBlock* block);
void ThreadStateJoin(void* state);
void ThreadStateDetach(void* state);
bool ThreadStateIsCurrent(const void* state);

}  // namespace platform::backend
