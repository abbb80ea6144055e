// Exclusive access to IEEE 1394 printers through the optional exclusive-access library, loaded at run
// time from the folder KRV_EXCLUSIVE_LIB_DIR (by default this library's own folder). Without the library,
// or with one that lacks an entry, every operation is a no-op and the system works without arbitration.
#include "KRVSRVC/ExclusiveAccess.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/module.h"
#include "siblings/krvexc6/krvexc6.h"

namespace {

constexpr const char kFolderSetting[] = "KRV_EXCLUSIVE_LIB_DIR";

// Written only by KRV_Initialize and KRV_Terminate, read by every caller without a lock; atomics keep
// those reads well defined.
std::atomic<platform::ModuleHandle> gModule{nullptr};
std::atomic<PPDT_CreateExclusiveHandleFn> gCreate{nullptr};
std::atomic<PPDT_CloseExclusiveHandleFn> gClose{nullptr};
std::atomic<PPDT_AcquireExclusiveControlRightFn> gAcquire{nullptr};
std::atomic<PPDT_ReleaseExclusiveControlRightFn> gRelease{nullptr};

void ClearEntries() {
    gCreate = nullptr;
    gClose = nullptr;
    gAcquire = nullptr;
    gRelease = nullptr;
}

// The library's path: the setting's folder when it is set and not empty, else this library's folder.
// A failed allocation throws std::bad_alloc.
bool LibraryPath(std::string& path) {
    std::string folder;
    const char* setting = std::getenv(kFolderSetting);
    if (setting && *setting) {
        folder = setting;
    } else if (!platform::LibraryFolder(folder)) {
        return false;
    }
    path = platform::PathJoin(folder, kKrvexc6FileName);
    return true;
}

template <class Fn>
Fn Entry(platform::ModuleHandle module, const char* name) {
    return reinterpret_cast<Fn>(platform::ModuleSymbol(module, name));
}

}  // namespace

bool exclusiveLibLoad(bool* noMemory) {
    if (noMemory) {
        *noMemory = false;
    }
    platform::ModuleHandle module = gModule;
    if (!module) {
        std::string path;
        try {
            if (!LibraryPath(path)) {
                return false;
            }
        } catch (const std::bad_alloc&) {
            if (noMemory) {
                *noMemory = true;
            }
            return false;
        }
        module = platform::ModuleLoad(path.c_str());
        if (!module) {
            return false;
        }
        gModule = module;
    }
    const auto create = Entry<PPDT_CreateExclusiveHandleFn>(module, "PPDT_CreateExclusiveHandle");
    const auto close = Entry<PPDT_CloseExclusiveHandleFn>(module, "PPDT_CloseExclusiveHandle");
    const auto acquire = Entry<PPDT_AcquireExclusiveControlRightFn>(module, "PPDT_AcquireExclusiveControlRight");
    const auto release = Entry<PPDT_ReleaseExclusiveControlRightFn>(module, "PPDT_ReleaseExclusiveControlRight");
    if (!create || !close || !acquire || !release) {
        // All four or none: a library that lacks one is not used at all.
        ClearEntries();
        gModule = nullptr;
        platform::ModuleUnload(module);
        return false;
    }
    gCreate = create;
    gClose = close;
    gAcquire = acquire;
    gRelease = release;
    return true;
}

void exclusiveLibUnload() {
    platform::ModuleHandle module = gModule;
    if (!module) {
        return;
    }
    ClearEntries();
    gModule = nullptr;
    platform::ModuleUnload(module);
}

uintptr_t exclusiveCreate(const char* portName, uint16_t value) {
    const PPDT_CreateExclusiveHandleFn create = gCreate;
    if (!create || !portName) {
        return 0;
    }
    return create(portName, value);
}

void exclusiveClose(uintptr_t handle) {
    const PPDT_CloseExclusiveHandleFn close = gClose;
    if (close && handle != 0) {
        close(handle);
    }
}

void exclusiveAcquire(uintptr_t handle) {
    const PPDT_AcquireExclusiveControlRightFn acquire = gAcquire;
    if (acquire && handle != 0) {
        acquire(handle);
    }
}

void exclusiveRelease(uintptr_t handle) {
    const PPDT_ReleaseExclusiveControlRightFn release = gRelease;
    if (release && handle != 0) {
        release(handle);
    }
}
