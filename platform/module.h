// Module services: the path of the host executable, the folder of this library, and loadable modules
// (load by path, look up an entry by name, unload).
#pragma once

#include <string>

namespace platform {

// The full path of the host executable into `path`; false when it cannot be had (or memory runs out).
// While a test path is set, that path is answered instead.
bool HostExecutablePath(std::string& path);

// True for the characters that separate the folders of a path on this system.
bool IsPathSeparator(char c);

// The folder that holds this library's own file (the shared library, or the program it is linked into),
// without a trailing separator; false when it cannot be had. A failed allocation throws std::bad_alloc,
// so that a caller can tell it from a folder that is not known.
bool LibraryFolder(std::string& folder);

// The separator this system writes between folders.
char PathSeparator();

// The joined path folder + separator + name; no separator is added after one that is already there.
// Throws std::bad_alloc when memory runs out.
std::string PathJoin(const std::string& folder, const char* name);

// A loaded module; null stands for none.
using ModuleHandle = void*;

// Loads the module file at path; null when it cannot be loaded. Each successful load is matched by one
// ModuleUnload.
ModuleHandle ModuleLoad(const char* path);
// The address of the module's entry named name; null when it has none.
void* ModuleSymbol(ModuleHandle module, const char* name);
// Gives the load back; null is ignored.
void ModuleUnload(ModuleHandle module);

// Test seam: HostExecutablePath answers `path` from now on (an empty text answers failure); null goes
// back to the real path.
void SetHostExecutablePathForTest(const char* path);

}  // namespace platform
