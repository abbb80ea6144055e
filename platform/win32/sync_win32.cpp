// Synchronisation on Windows: a critical section, which is recursive.
#include "platform/sync.h"

#include <windows.h>

#include <new>

namespace platform {

// Builds a CRITICAL_SECTION in the mutex's own storage_, which the other methods reach by a cast;
// the assertion stops the build if it would not fit.
static_assert(sizeof(CRITICAL_SECTION) <= 64, "critical section storage too small");

RecursiveMutex::RecursiveMutex() { InitializeCriticalSection(new (storage_) CRITICAL_SECTION); }

RecursiveMutex::~RecursiveMutex() { DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }

void RecursiveMutex::Lock() { EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }

void RecursiveMutex::Unlock() { LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }

// Also succeeds when the calling thread already holds the lock; each success needs its own Unlock.
bool RecursiveMutex::TryLock() { return TryEnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)) != 0; }

void SleepMs(uint32_t ms) { Sleep(ms); }

}  // namespace platform
