// The test seam in front of both targets' host-executable path.
#include "platform/module.h"
#include "platform/module_backend.h"
#include "platform/sync.h"

#include <new>

namespace platform {
namespace {

struct TestPath {
    RecursiveMutex lock;
    bool on = false;
    std::string path;
};

TestPath& Override() {
    static TestPath override;
    return override;
}

}  // namespace

bool HostExecutablePath(std::string& path) {
    TestPath& override = Override();
    bool on = false;
    bool copied = true;
    override.lock.Lock();
    on = override.on;
    if (on) {
        try {
            path = override.path;
        } catch (const std::bad_alloc&) {
            copied = false;
        }
    }
    override.lock.Unlock();
    if (on) {
        return copied && !path.empty();
    }
    try {
        return backend::SystemExecutablePath(path);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void SetHostExecutablePathForTest(const char* path) {
    TestPath& override = Override();
    override.lock.Lock();
    try {
        override.on = path != nullptr;
        override.path = path ? path : "";
    } catch (const std::bad_alloc&) {
        override.path.clear();
    }
    override.lock.Unlock();
}

}  // namespace platform
