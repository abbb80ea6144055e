// The threads and the open descriptors (handles on Windows) of this process, for tests that check that
// an operation leaves none of its own behind.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#include <windows.h>
#include <tlhelp32.h>
#else
#include <dirent.h>
#endif

#if !defined(_WIN32)
// The entries of a /proc folder, without "." and "..".
inline size_t ProcFolderEntries(const char* path) {
    DIR* folder = opendir(path);
    if (!folder) {
        return 0;
    }
    size_t count = 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    closedir(folder);
    return count;
}
#endif

// The threads of this process.
inline size_t ProcessThreadCount() {
#if defined(_WIN32)
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    size_t count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self) {
            ++count;
        }
    }
    CloseHandle(snapshot);
    return count;
#else
    return ProcFolderEntries("/proc/self/task");
#endif
}

// The open descriptors of this process (its kernel handles on Windows). The Linux count includes the
// one the count itself opens.
inline size_t ProcessDescriptorCount() {
#if defined(_WIN32)
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
#else
    return ProcFolderEntries("/proc/self/fd");
#endif
}
