// The registry on Windows: RegOpenKeyExA below HKEY_LOCAL_MACHINE for reading, RegQueryValueExA of a
// string value, RegCloseKey.
#include "platform/registry.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

bool OutOfMemory(LONG result) { return result == ERROR_NOT_ENOUGH_MEMORY || result == ERROR_OUTOFMEMORY; }

}  // namespace

RegistryRead RegistryReadStringChecked(const char* keyPath, const char* valueName, char* buffer, size_t size) {
    if (!buffer || size < 2) {
        return RegistryRead::kMissing;
    }
    std::memset(buffer, 0, size);
    if (!keyPath || !valueName) {
        return RegistryRead::kMissing;
    }
    constexpr REGSAM kRead = 0x20019;  // KEY_READ
    HKEY key = nullptr;
    if (const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, kRead, &key); opened != ERROR_SUCCESS) {
        return OutOfMemory(opened) ? RegistryRead::kFailed : RegistryRead::kMissing;
    }
    DWORD type = 0;
    // One byte is kept back, so the text ends with a NUL even when the stored value has none.
    DWORD bytes = static_cast<DWORD>(size - 1);
    const LONG result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        std::memset(buffer, 0, size);
        return OutOfMemory(result) ? RegistryRead::kFailed : RegistryRead::kMissing;
    }
    buffer[size - 1] = '\0';
    return RegistryRead::kRead;
}

bool RegistryReadString(const char* keyPath, const char* valueName, char* buffer, size_t size) {
    return RegistryReadStringChecked(keyPath, valueName, buffer, size) == RegistryRead::kRead;
}

}  // namespace platform
