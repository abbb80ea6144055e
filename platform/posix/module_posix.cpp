// Module services on Linux: the host executable is the target of /proc/self/exe; modules are loaded with
// dlopen and this library's own file is found with dladdr.
#include "platform/module.h"
#include "platform/module_backend.h"

#include <dlfcn.h>
#include <unistd.h>

namespace platform {

bool IsPathSeparator(char c) { return c == '/'; }

char PathSeparator() { return '/'; }

ModuleHandle ModuleLoad(const char* path) {
    if (!path || !*path) {
        return nullptr;
    }
    // RTLD_LOCAL: the module's names stay its own and cannot stand in for ours.
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* ModuleSymbol(ModuleHandle module, const char* name) {
    if (!module || !name) {
        return nullptr;
    }
    return dlsym(module, name);
}

void ModuleUnload(ModuleHandle module) {
    if (module) {
        dlclose(module);
    }
}

namespace backend {

bool SystemExecutablePath(std::string& path) {
    // readlink does not say whether it cut the path, so grow until it leaves room to spare.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0) {
            return false;
        }
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            path = std::move(buffer);
            return true;
        }
        if (buffer.size() >= 65536) {
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool SystemLibraryPath(std::string& path) {
    // Any function of this file lies in the library's own image.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SystemLibraryPath), &info) == 0 || !info.dli_fname ||
        !*info.dli_fname) {
        return false;
    }
    path = info.dli_fname;
    return true;
}

}  // namespace backend
}  // namespace platform
