// The test seam in front of both targets' host-executable path, and the folder of this library.
#include "platform/module.h"
#include "platform/module_backend.h"
#include "platform/sync.h"

#include <new>

namespace platform {
namespace {

// Finds the host executable and this library's folder, and joins paths. One process-wide override,
// guarded by its lock, is consulted before the back end is asked for the executable; the library
// folder never looks at it. System answers and path copies that run out of memory become false,
// except in PathJoin, which lets the exception out.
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
    // The local copy of the flag lets the system query run after the lock is released.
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
        // Set before the text is copied: if the copy fails, the override stays on with an empty
        // path and answers failure.
        override.on = path != nullptr;
        override.path = path ? path : "";
    } catch (const std::bad_alloc&) {
        override.path.clear();
    }
    override.lock.Unlock();
}

bool LibraryFolder(std::string& folder) {
    std::string path;
    if (!backend::SystemLibraryPath(path)) {
        return false;
    }
    size_t end = path.size();
    while (end > 0 && !IsPathSeparator(path[end - 1])) {
        --end;
    }
    // Keep a root separator ("/lib.so" lives in "/"), drop any other trailing one.
    if (end > 1) {
        --end;
    }
    if (end == 0) {
        return false;
    }
    path.resize(end);
    folder = std::move(path);
    return true;
}

std::string PathJoin(const std::string& folder, const char* name) {
    std::string path = folder;
    if (!path.empty() && !IsPathSeparator(path.back())) {
        path += PathSeparator();
    }
    path += name;
    return path;
}

}  // namespace platform
