// The system calls behind platform/thread.h, one implementation per target, and the block that carries
// a new thread's entry and argument. The new thread frees the block before it runs the entry, so a
// detached thread leaves nothing behind.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/thread.h"

namespace platform::backend {

// What a new thread tells the thread that starts it: that its start block is freed.
struct StartHandshake {
    std::mutex mutex;
    std::condition_variable changed;
    bool taken = false;
};

struct StartBlock {
    Thread::Entry entry;
    void* argument;
    StartHandshake* handshake;  // told once the block is freed; the starting thread waits for it
};

// Frees the block, tells the starting thread, then runs its entry; called first thing on the new thread.
void RunStartBlock(StartBlock* block);

// The system's thread record lives in the Thread's storage; these fill and use it.
void ThreadStateInit(void* state);
bool ThreadStateStart(void* state, StartBlock* block);
void ThreadStateJoin(void* state);
void ThreadStateDetach(void* state);
bool ThreadStateIsCurrent(const void* state);

}  // namespace platform::backend
