// The names of this machine and of the user the process runs for, as the system's name calls give them
// into fixed buffers: the computer name into 16 bytes, the user name into 261, each with its NUL. On
// Linux the [System] section (ComputerName=, UserName=) of the emulation file named by KRV_SPOOLER_FILE
// comes first, then gethostname and the password entry of the process's user.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

inline constexpr size_t kComputerNameBuffer = 16;
inline constexpr size_t kUserNameBuffer = 261;

// The computer name; false when it cannot be read or does not fit the 16-byte buffer.
bool ComputerName(std::string& name);
// The user name; false when it cannot be read or does not fit the 261-byte buffer.
bool UserName(std::string& name);

// Test seam: the name calls answer these texts (subject to the same buffer sizes) from now on; null goes
// back to the system's names.
void SetNamesForTest(const char* computerName, const char* userName);

}  // namespace platform
