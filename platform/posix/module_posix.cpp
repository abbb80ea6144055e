// Module services on Linux: the host executable is the target of /proc/self/exe.
#include "platform/module.h"
#include "platform/module_backend.h"

#include <unistd.h>

namespace platform {

bool IsPathSeparator(char c) { return c == '/'; }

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

}  // namespace backend
}  // namespace platform
