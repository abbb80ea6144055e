// The number of files the process holds open, for leak checks: descriptors on Linux, kernel handles on
// Windows. Only differences between two counts mean anything.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#endif

inline int64_t OpenDescriptorCount() {
#if defined(_WIN32)
    DWORD count = 0;
    return GetProcessHandleCount(GetCurrentProcess(), &count) ? static_cast<int64_t>(count) : -1;
#else
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) {
        return -1;
    }
    int64_t count = 0;
    while (readdir(folder)) {
        ++count;
    }
    closedir(folder);
    return count;
#endif
}
