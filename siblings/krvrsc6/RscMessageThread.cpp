// Message threads of the sibling system library: a thread with a queue of its own whose procedure runs
// each posted message in turn. Handles are numbers that are never reused, so a post to a thread that
// has stopped fails instead of reaching another one.
#include "siblings/krvrsc6/krvrsc6.h"

#include "platform/heap.h"
#include "platform/sync.h"
#include "platform/thread.h"

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace {

struct Message {
    Message* next;
    uint32_t number;
    void* record;
    uint32_t flag;
};

struct MessageThread {
    MessageThread* nextLive = nullptr;  // the list of running threads
    uintptr_t id = 0;
    RscMessageProc proc = nullptr;
    Message* head = nullptr;  // oldest first
    Message* tail = nullptr;
    bool stopping = false;
    bool freesItself = false;  // stopped on its own thread: the loop frees the object when it ends
    std::atomic<uint32_t> posts{0};  // messages posted so far, watched before the thread sleeps
    platform::Event wake{false};
    platform::Thread thread;
};

// The running threads and every queue are guarded by one lock; messages are short to queue and take.
struct Threads {
    platform::RecursiveMutex lock;
    MessageThread* live = nullptr;
    uintptr_t lastId = 0;
};

Threads& AllThreads() {
    static Threads threads;
    return threads;
}

// The running thread of that handle, unlinked from the list when unlink is set; call under the lock.
MessageThread* FindLive(Threads& threads, uintptr_t id, bool unlink) {
    for (MessageThread** link = &threads.live; *link; link = &(*link)->nextLive) {
        MessageThread* found = *link;
        if (found->id == id) {
            if (unlink) {
                *link = found->nextLive;
                found->nextLive = nullptr;
            }
            return found;
        }
    }
    return nullptr;
}

void Destroy(MessageThread* messageThread) {
    messageThread->~MessageThread();
    platform::HeapFree(messageThread);
}

// Waits until the thread is woken. A message that follows the last one within microseconds (a callback
// the transport posts right after an outcome) is caught by a watch of the count of posts of a few
// microseconds before the thread sleeps on its event; a longer watch would burn a core between messages
// that come tens of microseconds apart, which is what a job's packets do.
void WaitForWork(MessageThread* self) {
    const uint32_t seen = self->posts.load(std::memory_order_acquire);
    platform::WatchBriefly(std::chrono::microseconds(5),
                           [&] { return self->posts.load(std::memory_order_acquire) != seen; });
    self->wake.Wait(platform::kWaitForever);
}

// The thread's loop: run the queue oldest first; after a stop, run what is left and end.
void RunMessages(void* argument) {
    auto* self = static_cast<MessageThread*>(argument);
    Threads& threads = AllThreads();
    for (;;) {
        WaitForWork(self);
        for (;;) {
            threads.lock.Lock();
            Message* message = self->head;
            if (message) {
                self->head = message->next;
                if (!self->head) {
                    self->tail = nullptr;
                }
            }
            const bool stopping = self->stopping;
            const bool freesItself = self->freesItself;
            threads.lock.Unlock();
            if (!message) {
                if (!stopping) {
                    break;
                }
                if (freesItself) {
                    Destroy(self);
                }
                return;
            }
            // Freed before the procedure runs: a procedure that signals a waiter leaves nothing of the
            // message behind when the waiter goes on.
            const uint32_t number = message->number;
            void* const record = message->record;
            const uint32_t flag = message->flag;
            platform::HeapFree(message);
            self->proc(self->id, number, record, flag);
        }
    }
}

}  // namespace

int32_t RscStartMessageThread(uintptr_t* thread, uintptr_t* target, RscMessageProc proc) {
    if (!thread || !target || !proc) {
        return -1;
    }
    *thread = 0;
    *target = 0;
    void* block = platform::HeapAllocZeroed(sizeof(MessageThread));
    if (!block) {
        return -1;
    }
    auto* messageThread = new (block) MessageThread;
    if (!messageThread->wake.Valid()) {
        Destroy(messageThread);
        return -1;
    }
    messageThread->proc = proc;
    Threads& threads = AllThreads();
    threads.lock.Lock();
    messageThread->id = ++threads.lastId;
    // Listed before it starts, so that the thread never runs unlisted; unlisted again on failure.
    messageThread->nextLive = threads.live;
    threads.live = messageThread;
    const bool started = messageThread->thread.Start(RunMessages, messageThread);
    if (!started) {
        FindLive(threads, messageThread->id, true);
    }
    threads.lock.Unlock();
    if (!started) {
        Destroy(messageThread);
        return -1;
    }
    *thread = messageThread->id;
    *target = messageThread->id;
    return 0;
}

int32_t RscStopMessageThread(uintptr_t thread) {
    Threads& threads = AllThreads();
    threads.lock.Lock();
    MessageThread* messageThread = FindLive(threads, thread, true);
    if (!messageThread) {
        threads.lock.Unlock();
        return -1;
    }
    messageThread->stopping = true;
    const bool onItself = messageThread->thread.IsCurrent();
    if (onItself) {
        messageThread->freesItself = true;
        messageThread->thread.Detach();
    }
    threads.lock.Unlock();
    messageThread->wake.Set();
    if (!onItself) {
        messageThread->thread.Join();
        Destroy(messageThread);
    }
    return 0;
}

int32_t RscPostMessage(uintptr_t thread, uint32_t message, void* record, uint32_t flag) {
    Threads& threads = AllThreads();
    threads.lock.Lock();
    MessageThread* messageThread = FindLive(threads, thread, false);
    if (!messageThread) {
        threads.lock.Unlock();
        return -1;
    }
    auto* queued = static_cast<Message*>(platform::HeapAllocZeroed(sizeof(Message)));
    if (!queued) {
        threads.lock.Unlock();
        return -1;
    }
    queued->number = message;
    queued->record = record;
    queued->flag = flag;
    if (messageThread->tail) {
        messageThread->tail->next = queued;
    } else {
        messageThread->head = queued;
    }
    messageThread->tail = queued;
    messageThread->posts.fetch_add(1, std::memory_order_release);
    // Woken under the lock: once it is released, a stop on another thread may end and free the thread.
    messageThread->wake.Set();
    threads.lock.Unlock();
    return 0;
}
