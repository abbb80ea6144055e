// Module services: the path of the host executable, the program that started the process.
#pragma once

#include <string>

namespace platform {

// The full path of the host executable into `path`; false when it cannot be had (or memory runs out).
// While a test path is set, that path is answered instead.
bool HostExecutablePath(std::string& path);

// True for the characters that separate the folders of a path on this system.
bool IsPathSeparator(char c);

// Test seam: HostExecutablePath answers `path` from now on (an empty text answers failure); null goes
// back to the real path.
void SetHostExecutablePathForTest(const char* path);

}  // namespace platform
