// Local printer ports as files: a file, FIFO or device node opened for writing without waiting for a
// reader, written without blocking. Windows opens an existing file with CreateFileA.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

using PortFile = intptr_t;
inline constexpr PortFile kNoPortFile = -1;

enum class PortFileOpenResult : uint8_t { kOpened, kMissing, kFailed };

// Opens the existing file at path for writing (Linux: O_RDWR | O_NONBLOCK, so a FIFO opens without a
// reader). kMissing when no such file exists.
PortFileOpenResult PortFileOpen(const char* path, PortFile* out);
// Writes what the file takes now: bytes written (> 0), 0 when it takes nothing yet, -1 on failure.
long PortFileWriteSome(PortFile file, const uint8_t* data, size_t size);
// True once the file can take bytes, false on timeout.
bool PortFileWaitWritable(PortFile file, uint32_t timeoutMs);
void PortFileClose(PortFile file);

}  // namespace platform
