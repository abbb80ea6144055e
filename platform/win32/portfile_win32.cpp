// Local port files on Windows: an existing file opened for writing; a write takes all it is given.
#include "platform/portfile.h"

#include <windows.h>

namespace platform {

// Wraps a Win32 file handle as a PortFile: opening yields a handle or kNoPortFile, and closing
// skips kNoPortFile. A write reports how many bytes went out, so a caller with more data advances
// by that count and calls again.
PortFileOpenResult PortFileOpen(const char* path, PortFile* out) {
    *out = kNoPortFile;
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? PortFileOpenResult::kMissing
                                                                               : PortFileOpenResult::kFailed;
    }
    *out = reinterpret_cast<PortFile>(file);
    return PortFileOpenResult::kOpened;
}

long PortFileWriteSome(PortFile file, const uint8_t* data, size_t size) {
    // At most 1 GiB goes out per call, so the count fits both a DWORD and the 32-bit long
    // returned.
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(file), data, chunk, &written, nullptr)) {
        return -1;
    }
    return static_cast<long>(written);
}

// The handle is opened without overlapped mode, so WriteFile itself blocks and there is nothing to
// wait for.
bool PortFileWaitWritable(PortFile, uint32_t) { return true; }

void PortFileClose(PortFile file) {
    if (file != kNoPortFile) {
        CloseHandle(reinterpret_cast<HANDLE>(file));
    }
}

}  // namespace platform
