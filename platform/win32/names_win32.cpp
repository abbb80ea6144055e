// Names on Windows: GetComputerNameA and GetUserNameA into buffers of the sizes the callers use.
#include "platform/names_backend.h"

#include "platform/names.h"

#include <windows.h>

#include <new>

namespace platform::backend {

bool SystemComputerName(std::string& name) {
    char buffer[kComputerNameBuffer] = {};
    DWORD size = sizeof buffer;
    if (!GetComputerNameA(buffer, &size)) {
        return false;
    }
    try {
        name.assign(buffer, size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool SystemUserName(std::string& name) {
    char buffer[kUserNameBuffer] = {};
    DWORD size = sizeof buffer;
    if (!GetUserNameA(buffer, &size) || size == 0) {
        return false;
    }
    try {
        name.assign(buffer, size - 1);  // the size counts the NUL
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace platform::backend
