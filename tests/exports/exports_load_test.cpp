// Loads the built library by name, as a host does: finds every pinned export by name, and loads, starts,
// stops and unloads it again and again without keeping memory.
#include <gtest/gtest.h>

#include <string>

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
    size_t bytes = 0;
    HANDLE heap = GetProcessHeap();
    HeapLock(heap);
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
            bytes += entry.cbData;
        }
    }
    HeapUnlock(heap);
    return bytes;
#else
    return mallinfo2().uordblks;
#endif
}

// Loads the library, starts and stops it once, and unloads it.
void LoadStartStopUnload() {
    const Module module = Load();
    ASSERT_NE(module, nullptr) << kLibraryPath;
    using StartFn = intptr_t (*)();
    using StopFn = void (*)();
    auto start = reinterpret_cast<StartFn>(Find(module, "KRV_Initialize"));
    auto stop = reinterpret_cast<StopFn>(Find(module, "KRV_Terminate"));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(start(), 0);
    stop();
    Unload(module);
}

TEST(ExportsTest, LoadingStartingStoppingAndUnloadingAgainKeepsNothing) {
    // The first cycles make what the process keeps for good (the loader's own records, the run time's
    // first blocks); the later ones must add nothing, where each used to keep the simulated network.
    for (int i = 0; i < 2; ++i) {
        LoadStartStopUnload();
    }
    const size_t before = HeapBytesInUse();
    constexpr int kCycles = 10;
    for (int i = 0; i < kCycles; ++i) {
        LoadStartStopUnload();
    }
    const size_t after = HeapBytesInUse();
    EXPECT_LT(after > before ? after - before : 0, size_t{32768}) << "bytes kept by " << kCycles << " cycles";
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
