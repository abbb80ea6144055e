// Lock classes: re-entry on one thread, hand-over to another thread, release on exceptions.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "plist/Lock.h"

namespace {

// True when another thread can take the lock right now.
bool OtherThreadCanTake(LockBase& lock) {
    // Atomic because the other thread writes it while this one owns the variable.
    std::atomic<bool> taken{false};
    std::thread other([&] {
        lock.Lock();
        taken = true;
        lock.Unlock();
    });
    // Waits without a limit, so a lock that is still held makes the test hang here instead of
    // giving false.
    other.join();
    return taken;
}

TEST(LockTest, ReentersOnOneThreadThenFreesForOthers) {
    CriticalSectionLock lock;
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    lock.Unlock();
    EXPECT_TRUE(OtherThreadCanTake(lock));
}

TEST(LockTest, HeldLockBlocksAnotherThreadUntilReleased) {
    CriticalSectionLock lock;
    std::atomic<bool> entered{false};
    lock.Lock();
    // The second level makes the first release below leave a count of one.
    lock.Lock();
    std::thread other([&] {
        lock.Lock();
        entered = true;
        lock.Unlock();
    });
    lock.Unlock();
    // Gives the other thread time to reach its Lock call; if it starts late the check below still
    // passes, so a correct lock cannot fail here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered) << "one release of two must keep the lock held";
    // Has to come before the join, because the other thread cannot end while this one holds the
    // lock.
    lock.Unlock();
    other.join();
    EXPECT_TRUE(entered);
}

TEST(LockTest, ScopedLockReleasesWhenAnExceptionLeavesItsScope) {
    CriticalSectionLock lock;
    try {
        ScopedLock guard(&lock);
        throw std::runtime_error("leaving the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(OtherThreadCanTake(lock));
}

}  // namespace
