// The lock classes: every lock of the system is taken and released through LockBase.
// CriticalSectionLock is the one implementation (recursive); ScopedLock holds one for a scope.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sync.h"

class LockBase {
public:
    virtual ~LockBase() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// A recursive lock over a critical section: a holder may take it again and releases it as often. Taking
// it again only counts: the section is entered once by its holder, so the many nested takes of one
// operation cost a comparison each.
class CriticalSectionLock final : public LockBase {
public:
    CriticalSectionLock() = default;
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

    void Lock() override {
        const void* self = ThisThread();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        section_.Lock();
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }
    void Unlock() override {
        if (--depth_ == 0) {
            owner_.store(nullptr, std::memory_order_relaxed);
            section_.Unlock();
        }
    }

private:
    // An address that is this thread's own while it runs. A thread sees its own address in owner_ only
    // while it holds the section, since only it stores that address and it clears it before leaving.
    static const void* ThisThread() {
        static thread_local char marker;
        return &marker;
    }

    std::atomic<const void*> owner_{nullptr};
    uint32_t depth_ = 0;  // read and written by the holder alone
    platform::RecursiveMutex section_;
};

// Takes a lock on construction and releases it on destruction, also when an exception leaves the scope.
class ScopedLock {
public:
    explicit ScopedLock(LockBase* lock) : lock_(lock) { lock_->Lock(); }
    ~ScopedLock() { lock_->Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    LockBase* lock_;
};
