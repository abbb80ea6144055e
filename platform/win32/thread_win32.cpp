// Threads and events on Windows: CreateThread, CreateEventA and WaitForSingleObject.
#include "platform/thread.h"
#include "platform/thread_backend.h"

#include <windows.h>

#include <new>

namespace platform {
namespace {

// Keeps a Win32 thread or event inside raw storage supplied by the caller. For threads, the init
// call places an empty state there, start fills in handle and id, and then either join or detach
// closes the handle. Events create their handle in the constructor and record success in valid_,
// which each later operation checks first.
struct ThreadState {
    HANDLE handle;
    DWORD id;
};

struct EventState {
    HANDLE handle;
};

// Placement new writes these structs into fixed-size buffers, so a field that outgrows them must
// stop the build.
static_assert(sizeof(ThreadState) <= 32, "thread storage too small");
static_assert(sizeof(EventState) <= 160, "event storage too small");

DWORD WINAPI ThreadTrampoline(LPVOID block) {
    backend::RunStartBlock(static_cast<backend::StartBlock*>(block));
    return 0;
}

}  // namespace

namespace backend {

void ThreadStateInit(void* state) { new (state) ThreadState{}; }

bool ThreadStateStart(void* state, StartBlock* block) {
    auto* thread = static_cast<ThreadState*>(state);
    // The id is written into the same state, where ThreadStateIsCurrent reads it. On failure the
    // handle is null and the result false.
    thread->handle = CreateThread(nullptr, 0, ThreadTrampoline, block, 0, &thread->id);
    return thread->handle != nullptr;
}

void ThreadStateJoin(void* state) {
    auto* thread = static_cast<ThreadState*>(state);
    WaitForSingleObject(thread->handle, INFINITE);
    CloseHandle(thread->handle);
    thread->handle = nullptr;
}

void ThreadStateDetach(void* state) {
    auto* thread = static_cast<ThreadState*>(state);
    // Closing the handle does not stop the thread; it only gives up the means to wait for it.
    CloseHandle(thread->handle);
    thread->handle = nullptr;
}

bool ThreadStateIsCurrent(const void* state) { return static_cast<const ThreadState*>(state)->id == GetCurrentThreadId(); }

}  // namespace backend

Event::Event(bool manualReset) {
    auto* state = new (storage_) EventState{};
    // Created unsignaled. With manualReset false, a satisfied wait resets the event, so one Set
    // releases one waiter.
    state->handle = CreateEventA(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr);
    valid_ = state->handle != nullptr;
}

Event::~Event() {
    if (valid_) {
        CloseHandle(reinterpret_cast<EventState*>(storage_)->handle);
    }
}

void Event::Set() {
    if (valid_) {
        SetEvent(reinterpret_cast<EventState*>(storage_)->handle);
    }
}

void Event::Reset() {
    if (valid_) {
        ResetEvent(reinterpret_cast<EventState*>(storage_)->handle);
    }
}

bool Event::WaitSystem(uint32_t timeoutMs) {
    if (!valid_) {
        return false;
    }
    const DWORD wait = timeoutMs == kWaitForever ? INFINITE : static_cast<DWORD>(timeoutMs);
    // A timeout and a failed wait both give false.
    return WaitForSingleObject(reinterpret_cast<EventState*>(storage_)->handle, wait) == WAIT_OBJECT_0;
}

uint64_t CurrentThreadId() { return GetCurrentThreadId(); }

}  // namespace platform
