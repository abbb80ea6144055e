// The cache lock of a session: guards the cached job and stored-job lists (and the other caches the
// sessions keep) against two host threads, or a host thread and the event sink, changing or reading
// them at once. It lives inside the zero-filled session record, so zero is the unlocked state. It is
// held for memory work only, never across a wrapper call: refreshes build their lists aside and swap
// them in under it, and readers copy out under it.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace plugin {

class CacheLock {
public:
    void lock() {
        uint32_t expected = 0;
        while (!held_.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            expected = 0;
            std::this_thread::yield();
        }
    }
    void unlock() { held_.store(0, std::memory_order_release); }

private:
    std::atomic<uint32_t> held_;
};
static_assert(sizeof(CacheLock) == sizeof(uint32_t));

class CacheGuard {
public:
    explicit CacheGuard(CacheLock& lock) : lock_(lock) { lock_.lock(); }
    ~CacheGuard() { lock_.unlock(); }
    CacheGuard(const CacheGuard&) = delete;
    CacheGuard& operator=(const CacheGuard&) = delete;

private:
    CacheLock& lock_;
};

}  // namespace plugin
