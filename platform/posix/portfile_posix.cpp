// Local port files on Linux: non-blocking descriptors, so a full FIFO takes nothing instead of blocking.
#include "platform/portfile.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

// Wraps non-blocking descriptors for port output. A caller writes, waits for room when the write
// gives 0, then writes again, and closes at the end. Calls interrupted by a signal are repeated
// here, so callers never see EINTR as a failure.
PortFileOpenResult PortFileOpen(const char* path, PortFile* out) {
    *out = kNoPortFile;
    int fd;
    do {
        fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno == ENOENT ? PortFileOpenResult::kMissing : PortFileOpenResult::kFailed;
    }
    *out = fd;
    return PortFileOpenResult::kOpened;
}

long PortFileWriteSome(PortFile file, const uint8_t* data, size_t size) {
    for (;;) {
        const ssize_t n = write(static_cast<int>(file), data, size);
        if (n >= 0) {
            // May be less than size; the caller must go on from the first unwritten byte.
            return static_cast<long>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

bool PortFileWaitWritable(PortFile file, uint32_t timeoutMs) {
    pollfd entry{static_cast<int>(file), POLLOUT, 0};
    for (;;) {
        const int n = poll(&entry, 1, static_cast<int>(timeoutMs));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // poll also counts an error or hang-up as an event, so the next write tells whether bytes
        // are taken.
        return n > 0;
    }
}

void PortFileClose(PortFile file) {
    if (file != kNoPortFile) {
        close(static_cast<int>(file));
    }
}

}  // namespace platform
