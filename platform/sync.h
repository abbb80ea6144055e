// Synchronisation services: a recursive mutex (a critical section on Windows) and sleeping.
#pragma once

#include <cstdint>

namespace platform {

// A recursive mutex; the owning thread may lock it again and must unlock it as often.
class RecursiveMutex {
public:
    RecursiveMutex();
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void Lock();
    void Unlock();
    bool TryLock();

private:
    alignas(8) unsigned char storage_[64];
};

void SleepMs(uint32_t ms);

}  // namespace platform
