// The lock classes: every lock of the system is taken and released through LockBase.
// CriticalSectionLock is the one implementation (recursive); ScopedLock holds one for a scope.
#pragma once

#include "platform/sync.h"

class LockBase {
public:
    virtual ~LockBase() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// A recursive lock over a critical section: a holder may take it again and releases it as often.
class CriticalSectionLock final : public LockBase {
public:
    CriticalSectionLock() = default;
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

    void Lock() override { section_.Lock(); }
    void Unlock() override { section_.Unlock(); }

private:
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
