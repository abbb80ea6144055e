// The registry on Windows: RegOpenKeyExA below HKEY_LOCAL_MACHINE for reading, RegQueryValueExA of a
// string value, RegCloseKey.
#include "platform/registry.h"

#include <windows.h>

#include <cstring>

namespace platform {

bool RegistryReadString(const char* keyPath, const char* valueName, char* buffer, size_t size) {
    if (!buffer || size < 2) {
        return false;
    }
    std::memset(buffer, 0, size);
    if (!keyPath || !valueName) {
        return false;
    }
    constexpr REGSAM kRead = 0x20019;  // KEY_READ
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, kRead, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    // One byte is kept back, so the text ends with a NUL even when the stored value has none.
    DWORD bytes = static_cast<DWORD>(size - 1);
    const LONG result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        std::memset(buffer, 0, size);
        return false;
    }
    buffer[size - 1] = '\0';
    return true;
}

}  // namespace platform
