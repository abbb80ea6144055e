// Names on Linux: the [System] section of the emulation file, else the host name and the password entry.
#include "platform/names_backend.h"

#include "platform/ini.h"
#include "platform/posix/emulation_file.h"

#include <pwd.h>
#include <unistd.h>

#include <new>
#include <vector>

namespace platform::backend {
namespace {

// Answers the computer and user names from the emulation file, which is read again at each call,
// and otherwise from the system. A missing or empty setting counts as no answer, so the system
// call still follows.
bool FromEmulationFile(const char* key, std::string& name) {
    const char* path = EmulationFilePath();
    return path && *path && IniReadString(path, "System", key, name) && !name.empty();
}

}  // namespace

bool SystemComputerName(std::string& name) {
    if (FromEmulationFile("ComputerName", name)) {
        return true;
    }
    char host[256] = {};
    // The last byte stays out of reach and zero, so even a cut host name ends in NUL.
    if (gethostname(host, sizeof host - 1) != 0) {
        return false;
    }
    try {
        name = host;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool SystemUserName(std::string& name) {
    if (FromEmulationFile("UserName", name)) {
        return true;
    }
    try {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user without an entry gives 0 with found null, so both are checked; pw_name points
        // into buffer and must be copied before that goes.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) {
            return false;
        }
        name = found->pw_name;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace platform::backend
