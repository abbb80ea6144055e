// The system registry, read only: a string value of a key under HKEY_LOCAL_MACHINE. On Linux the
// spooler emulation file (KRV_SPOOLER_FILE) stands in: a value is the line `name=value` of the section
// `[Registry <key path>]`, key paths and names compared without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// What a read of a registry value came to.
enum class RegistryRead : uint8_t {
    kRead,     // the value is in the buffer
    kMissing,  // an argument is missing, or the key or value is not there, not a string or does not fit
    kFailed,   // memory ran out, or (on Linux) the emulation file is there but cannot be read whole
};

// Reads the string value valueName of the key at keyPath (below HKEY_LOCAL_MACHINE, opened for reading)
// into buffer. At most size - 1 bytes are read and the text always ends with a NUL inside buffer. False
// (buffer empty) when an argument is missing, size is below 2, the key or value is missing, the value is
// not a string, or it does not fit.
RegistryRead RegistryReadStringChecked(const char* keyPath, const char* valueName, char* buffer, size_t size);

// As RegistryReadStringChecked; true for kRead.
bool RegistryReadString(const char* keyPath, const char* valueName, char* buffer, size_t size);

}  // namespace platform
