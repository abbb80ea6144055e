// Log writing of the sibling system library: one line per call, appended under a process-wide lock.
#include "siblings/krvrsc6/krvrsc6.h"

#include "platform/sync.h"

#include <cstdio>
#include <new>
#include <string>

namespace {

platform::RecursiveMutex& LogLock() {
    static platform::RecursiveMutex lock;
    return lock;
}

}  // namespace

int32_t RscWriteLog(const char* category, const char* text, const char* secondText, const char* path) {
    if (!category || !path || *path == '\0') {
        return -1;
    }
    std::string line;
    try {
        line.append(category).append(": ").append(text ? text : "").append(" ").append(secondText ? secondText : "");
        line.push_back('\n');
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // One write of the whole line while the lock is held: lines of different threads never mix.
    platform::RecursiveMutex& lock = LogLock();
    lock.Lock();
    std::FILE* file = std::fopen(path, "a");
    bool written = false;
    if (file) {
        written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
        written = std::fclose(file) == 0 && written;
    }
    lock.Unlock();
    return written ? 0 : -1;
}
