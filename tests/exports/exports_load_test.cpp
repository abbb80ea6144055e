// Loads the built library by name, as a host does, and finds every pinned export by name.
#include <gtest/gtest.h>

#include <string>

#include "export_names.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Opens the library from the test's binary folder, looks up each name of the null-terminated list,
// then calls one export through a function pointer to show that a found address can be run.
TEST(ExportsTest, EveryListedExportIsFoundInTheBuiltLibrary) {
#if defined(_WIN32)
    const std::string path = std::string(KRV_TEST_BIN_DIR) + "/krvsrvc.dll";
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr) << path;
    auto find = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
#else
    const std::string path = std::string(KRV_TEST_BIN_DIR) + "/libkrvsrvc.so";
    // RTLD_NOW resolves the library's own undefined functions at once, so a missing dependency
    // fails here.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto find = [&](const char* name) { return dlsym(module, name); };
#endif
    int count = 0;
    for (const char* const* name = kKrvExportNames; *name; ++name, ++count) {
        EXPECT_NE(find(*name), nullptr) << *name;
    }
    // An empty list would pass the loop without testing anything.
    EXPECT_GT(count, 0);

    using VersionFn = uint32_t (*)();
    auto version = reinterpret_cast<VersionFn>(find("KRV_GetVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 0x310u);
#if defined(_WIN32)
    FreeLibrary(module);
#else
    dlclose(module);
#endif
}

}  // namespace
