// The system calls behind platform/module.h; one implementation per target.
#pragma once

#include <string>

namespace platform::backend {

// The real path of the host executable; false when the system gives none.
bool SystemExecutablePath(std::string& path);
// The full path of the file this code was loaded from; false when the system gives none.
bool SystemLibraryPath(std::string& path);

}  // namespace platform::backend
