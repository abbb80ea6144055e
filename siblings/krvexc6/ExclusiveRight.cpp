// The stand-in of the exclusive-access library: handles per port name, one right per port held across
// threads and handles, and a record of every call for the tests. Built as a loadable module of its own;
// a variant built with KRVEXC6_WITHOUT_RELEASE lacks the release entry.
#include "siblings/krvexc6/krvexc6.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace {

struct HandleState {
    std::string port;
};

struct Rights {
    std::mutex lock;
    std::condition_variable released;
    std::map<uintptr_t, HandleState> handles;
    std::map<std::string, uintptr_t> holders;  // port name -> the handle holding its right
    uintptr_t nextHandle = 1;
    uint32_t waiting = 0;
    std::string record;
};

Rights& State() {
    static Rights rights;
    return rights;
}

void Record(Rights& rights, const std::string& line) { rights.record += line + "\n"; }

// Ends the right of handle's port when handle holds it, and wakes the waiters; false when it does not.
bool EndRight(Rights& rights, uintptr_t handle, const std::string& port) {
    auto holder = rights.holders.find(port);
    if (holder == rights.holders.end() || holder->second != handle) {
        return false;
    }
    rights.holders.erase(holder);
    rights.released.notify_all();
    return true;
}

}  // namespace

extern "C" {

KRVEXC6_API uintptr_t PPDT_CreateExclusiveHandle(const char* portName, uint16_t value) {
    if (!portName || !*portName) {
        return 0;
    }
    Rights& rights = State();
    std::lock_guard<std::mutex> guard(rights.lock);
    const uintptr_t handle = rights.nextHandle++;
    rights.handles[handle] = HandleState{portName};
    Record(rights, "create " + std::string(portName) + " " + std::to_string(value) + " " + std::to_string(handle));
    return handle;
}

KRVEXC6_API intptr_t PPDT_CloseExclusiveHandle(uintptr_t handle) {
    Rights& rights = State();
    std::lock_guard<std::mutex> guard(rights.lock);
    Record(rights, "close " + std::to_string(handle));
    auto it = rights.handles.find(handle);
    if (it == rights.handles.end()) {
        return -1;
    }
    EndRight(rights, handle, it->second.port);
    rights.handles.erase(it);
    return 0;
}

KRVEXC6_API intptr_t PPDT_AcquireExclusiveControlRight(uintptr_t handle) {
    Rights& rights = State();
    std::unique_lock<std::mutex> guard(rights.lock);
    auto it = rights.handles.find(handle);
    if (it == rights.handles.end()) {
        Record(rights, "acquire " + std::to_string(handle) + " unknown");
        return -1;
    }
    const std::string port = it->second.port;
    // Not recursive: a holder that asks again waits like anyone else.
    ++rights.waiting;
    rights.released.wait(guard, [&] { return rights.holders.count(port) == 0 || rights.handles.count(handle) == 0; });
    --rights.waiting;
    if (rights.handles.count(handle) == 0) {
        return -1;  // closed or reset while waiting
    }
    rights.holders[port] = handle;
    Record(rights, "acquire " + std::to_string(handle));
    return 0;
}

#if !defined(KRVEXC6_WITHOUT_RELEASE)
KRVEXC6_API intptr_t PPDT_ReleaseExclusiveControlRight(uintptr_t handle) {
    Rights& rights = State();
    std::lock_guard<std::mutex> guard(rights.lock);
    Record(rights, "release " + std::to_string(handle));
    auto it = rights.handles.find(handle);
    if (it == rights.handles.end()) {
        return -1;
    }
    return EndRight(rights, handle, it->second.port) ? 0 : -1;
}
#endif

KRVEXC6_API size_t PPDT_TestReadRecord(char* buffer, size_t size) {
    Rights& rights = State();
    std::lock_guard<std::mutex> guard(rights.lock);
    if (buffer && size > 0) {
        const size_t n = rights.record.size() < size - 1 ? rights.record.size() : size - 1;
        rights.record.copy(buffer, n);
        buffer[n] = '\0';
    }
    return rights.record.size();
}

KRVEXC6_API uint32_t PPDT_TestOpenHandleCount() {
    Rights& rights = State();
    std::lock_guard<std::mutex> guard(rights.lock);
    return static_cast<uint32_t>(rights.handles.size());
}

KRVEXC6_API uint32_t PPDT_TestWaitingCount() {
    Rights& rights = State();
    std::lock_guard<std::mutex> guard(rights.lock);
    return rights.waiting;
}

KRVEXC6_API void PPDT_TestReset() {
    Rights& rights = State();
    std::lock_guard<std::mutex> guard(rights.lock);
    rights.handles.clear();
    rights.holders.clear();
    rights.record.clear();
    rights.nextHandle = 1;
    rights.released.notify_all();
}

}  // extern "C"
