// Module services on Windows: GetModuleFileNameA of the process's executable and of this library's own
// module; modules are loaded with LoadLibraryA and unloaded with FreeLibrary.
#include "platform/module.h"
#include "platform/module_backend.h"

#include <windows.h>

namespace platform {
namespace {

// The file name of module (null: the executable); a full buffer means the path was cut: grow and ask again.
bool ModuleFilePath(HMODULE module, std::string& path) {
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            return false;
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            path = std::move(buffer);
            return true;
        }
        if (buffer.size() >= 32768) {
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

char PathSeparator() { return '\\'; }

ModuleHandle ModuleLoad(const char* path) {
    if (!path || !*path) {
        return nullptr;
    }
    return reinterpret_cast<ModuleHandle>(LoadLibraryA(path));
}

void* ModuleSymbol(ModuleHandle module, const char* name) {
    if (!module || !name) {
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void ModuleUnload(ModuleHandle module) {
    if (module) {
        FreeLibrary(static_cast<HMODULE>(module));
    }
}

namespace backend {

bool SystemExecutablePath(std::string& path) { return ModuleFilePath(nullptr, path); }

bool SystemLibraryPath(std::string& path) {
    // The module that holds this function is the library itself (or the program it is linked into).
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&SystemLibraryPath), &self)) {
        return false;
    }
    return ModuleFilePath(self, path);
}

}  // namespace backend
}  // namespace platform
