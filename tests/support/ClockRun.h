// Calls that wait on the test clock, run to their end: the call runs on a thread of its own while the
// clock is moved on to each due time, and a thread that does not end is reported and released instead of
// hanging the test program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "devsim/network.h"
#include "platform/timeclock.h"

// The waits pending on the test clock, as "deadline (thread)".
inline std::string pendingClockWaits() {
    platform::ClockWaiter waiters[8];
    const size_t pending = platform::TestClockWaiters(waiters, 8);
    std::string text = std::to_string(pending) + " at " + std::to_string(platform::TickMs());
    for (size_t i = 0; i < std::min<size_t>(pending, 8); ++i) {
        text += ", " + std::to_string(waiters[i].deadlineMs) + " (" + std::to_string(waiters[i].threadId) + ")";
    }
    return text;
}

// Joins a thread that sets `done` when it ends, waiting up to realTimeoutMs of real time for it. A
// thread still running then is a failure; the test clock goes off, which ends every wait on it as a
// timeout, so that the join cannot hang.
inline bool joinOrRelease(std::thread& thread, const std::atomic<bool>& done, uint32_t realTimeoutMs,
                          const char* failure) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
    while (!done.load() && std::chrono::steady_clock::now() < guard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool ended = done.load();
    if (!ended) {
        ADD_FAILURE() << failure << "; pending: " << pendingClockWaits();
        platform::TestClockOff();
    }
    thread.join();
    return ended;
}

// Runs call on a thread of its own and, while it runs, moves the test clock on to the earliest pending
// wait each time every thread that will wait is waiting: the caller, and the simulated network's callback
// thread while a callback is queued. For any call that discovers printers (xdmrLibDiscover, a "TCPIP"
// printer search); 20 s of real time at most.
template <class Call>
void runOnClock(Call call) {
    std::atomic<bool> done{false};
    std::thread caller([&] {
        call();
        done.store(true);
    });
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done.load() && std::chrono::steady_clock::now() < guard) {
        platform::ClockWaiter waiters[8];
        const size_t pending = platform::TestClockWaiters(waiters, 8);
        const size_t wanted = devsim::Network::instance().counters().queuedCallbacks > 0 ? 2 : 1;
        if (pending >= wanted) {
            const uint64_t now = platform::TickMs();
            platform::TestClockAdvance(waiters[0].deadlineMs > now ? waiters[0].deadlineMs - now : 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    joinOrRelease(caller, done, 0, "the call on the test clock did not end");
}
