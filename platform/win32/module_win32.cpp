// Module services on Windows: GetModuleFileNameA of the process's executable.
#include "platform/module.h"
#include "platform/module_backend.h"

#include <windows.h>

namespace platform {

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

namespace backend {

bool SystemExecutablePath(std::string& path) {
    // A full buffer means the path was cut: grow and ask again.
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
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

}  // namespace backend
}  // namespace platform
