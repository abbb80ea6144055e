// Synchronisation on Linux: a recursive pthread mutex.
#include "platform/sync.h"

#include <pthread.h>
#include <time.h>

#include <new>

namespace platform {

// Builds a pthread mutex in place inside the object's own storage_ bytes, which the assertion here
// keeps large enough, and has the lock calls reach it by casting that array; the sleep is
// independent of it.
static_assert(sizeof(pthread_mutex_t) <= 64, "mutex storage too small");

RecursiveMutex::RecursiveMutex() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (storage_) pthread_mutex_t, &attr);
    pthread_mutexattr_destroy(&attr);
}

RecursiveMutex::~RecursiveMutex() { pthread_mutex_destroy(reinterpret_cast<pthread_mutex_t*>(storage_)); }

void RecursiveMutex::Lock() { pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(storage_)); }

void RecursiveMutex::Unlock() { pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(storage_)); }

bool RecursiveMutex::TryLock() { return pthread_mutex_trylock(reinterpret_cast<pthread_mutex_t*>(storage_)) == 0; }

void SleepMs(uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep writes the time still to go into ts, so the next round sleeps only
    // the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace platform
