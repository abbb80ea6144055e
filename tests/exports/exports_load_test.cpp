// Loads the built library by name, as a host does: finds every pinned export by name, and loads, starts,
// stops and unloads it again and again without keeping memory.
#include <gtest/gtest.h>

#include <string>

#include "Settings.h"
#include "TempFolder.h"
#include "export_names.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes allocated and not freed (its allocator replaces malloc's).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

#if defined(_WIN32)
using Module = HMODULE;
const std::string kLibraryPath = std::string(KRV_TEST_BIN_DIR) + "/krvsrvc.dll";
Module Load() { return LoadLibraryA(kLibraryPath.c_str()); }
void* Find(Module module, const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); }
void Unload(Module module) { FreeLibrary(module); }
#else
using Module = void*;
const std::string kLibraryPath = std::string(KRV_TEST_BIN_DIR) + "/libkrvsrvc.so";
Module Load() { return dlopen(kLibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* Find(Module module, const char* name) { return dlsym(module, name); }
void Unload(Module module) { dlclose(module); }
#endif

// The bytes of the process's heap in use now.
size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
    // Every heap of the process: the C run time allocates from a heap of its own.
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    size_t bytes = 0;
    for (DWORD i = 0; i < count && i < 64; ++i) {
        HeapLock(heaps[i]);
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                bytes += entry.cbData;
            }
        }
        HeapUnlock(heaps[i]);
    }
    return bytes;
#else
    return mallinfo2().uordblks;
#endif
}

// Loads the library, starts and stops it once when asked, and unloads it.
void LoadUnload(bool startAndStop) {
    const Module module = Load();
    ASSERT_NE(module, nullptr) << kLibraryPath;
    using StartFn = intptr_t (*)();
    using StopFn = void (*)();
    auto start = reinterpret_cast<StartFn>(Find(module, "KRV_Initialize"));
    auto stop = reinterpret_cast<StopFn>(Find(module, "KRV_Terminate"));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(stop, nullptr);
    if (startAndStop) {
        EXPECT_EQ(start(), 0);
        stop();
    }
    Unload(module);
}

// The heap bytes that cycles of LoadUnload leave behind.
int64_t BytesKeptBy(int cycles, bool startAndStop) {
    const size_t before = HeapBytesInUse();
    for (int i = 0; i < cycles; ++i) {
        LoadUnload(startAndStop);
    }
    return static_cast<int64_t>(HeapBytesInUse()) - static_cast<int64_t>(before);
}

TEST(ExportsTest, LoadingStartingStoppingAndUnloadingAgainKeepsNothing) {
    // Without the exclusive-access library, which a start would load and a stop unload: the loader of
    // some systems keeps records of every load, which is not this library's to free.
    TempFolder noExclusiveLibrary;
    SetSetting("KRV_EXCLUSIVE_LIB_DIR", noExclusiveLibrary.Path().string());
    // The first cycles make what the process keeps for good (the run time's first blocks). Bare loads
    // and unloads measure what the loader itself keeps of each; a start and a stop between them must
    // add nothing to it, where each used to keep the simulated network (about 80 KB).
    BytesKeptBy(2, true);
    constexpr int kCycles = 10;
    const int64_t bare = BytesKeptBy(kCycles, false);
    const int64_t started = BytesKeptBy(kCycles, true);
    SetSetting("KRV_EXCLUSIVE_LIB_DIR", "");
    EXPECT_LT(started - bare, 32768) << "bytes kept by " << kCycles << " cycles: " << started << ", of which "
                                     << bare << " by the loads alone";
}

TEST(ExportsTest, EveryListedExportIsFoundInTheBuiltLibrary) {
    const Module module = Load();
    ASSERT_NE(module, nullptr) << kLibraryPath;
    int count = 0;
    for (const char* const* name = kKrvExportNames; *name; ++name, ++count) {
        EXPECT_NE(Find(module, *name), nullptr) << *name;
    }
    EXPECT_GT(count, 0);

    using VersionFn = uint32_t (*)();
    auto version = reinterpret_cast<VersionFn>(Find(module, "KRV_GetVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 0x310u);
    Unload(module);
}

}  // namespace
