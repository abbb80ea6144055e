// The fixture of the job tests: the library started, fixed names (PC01, user1) and job number 7, a short
// acknowledgement bound, and addresses registered the way the printer search registers them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "KRVSRVC/JobConnection.h"
#include "KRVSRVC/Lpr.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "KRVSRVC/Registries.h"
#include "LeakCheck.h"
#include "RecordingLpd.h"
#include "krvsrvc/krvsrvc.h"
#include "platform/names.h"
#include "platform/sync.h"
#include "platform/timeclock.h"
#include "siblings/krvtrn6/krvtrn6.h"

class JobTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        ASSERT_EQ(KRV_Initialize(), KRV_OK);
        platform::SetNamesForTest("PC01", "user1");
        lprSetNextJobNumberForTest(7);
        SetSetting("KRV_LPR_ACK_TIMEOUT_MS", "5000");
        LeakCheckedTest::SetUp();
    }
    void TearDown() override {
        KRV_Terminate();
        platform::SetNamesForTest(nullptr, nullptr);
        jobConnSetOpenWaitForTest(30000, 0);
        AuTransHoldSendsForTest(0, 0);
        AuTransResumeBeforeReturnForTest(false);
        SetSetting("KRV_LPR_ACK_TIMEOUT_MS", "");
        SetSetting("KRV_LPD_PORT", "");
        SetSetting("KRV_LOCAL_PORT_DIR", "");
        SetSetting("KRV_JOB_CLOSE_TIMEOUT_MS", "");
        platform::TestClockOff();
        LeakCheckedTest::TearDown();
    }

    // A device-management address of 127.0.0.1 (kind 17), registered; its LPR port 515 reaches `port`.
    static PrinterAddress* LprAddress(uint16_t port) {
        SetSetting("KRV_LPD_PORT", std::to_string(port));
        return addressRegistryAddCopy(addressMakeIp({127, 0, 0, 1}));
    }
    // A port address (kind 270, 258 ...) registered, its file looked for in folder.
    static PrinterAddress* PortAddress(uint16_t kind, const std::string& name, const std::string& folder) {
        SetSetting("KRV_LOCAL_PORT_DIR", folder);
        return addressRegistryAddCopy(addressMakePort(kind, name));
    }
};

// What the recording server receives for host PC01, user user1, job 7, before the data.
inline std::string ExpectedPreamble(const char* job = "007") {
    const std::string host = "PC01";
    const std::string control = "HPC01\nPuser1\nNDUDEDU\nldfA" + std::string(job) + host + "\nUdfA" +
                                std::string(job) + host + "\n";
    return "\x02lp\n" + std::string("\x02") + std::to_string(control.size()) + " cfA" + job + host + "\n" + control +
           std::string(1, '\0') + "\x03" + "140735340871679 dfA" + job + host + "\n";
}

// Sends all of data through KRV_JobSend, calling again for what was not taken; false on a failure or
// when no progress is made for a long while.
inline bool SendAll(KRV_HANDLE job, const std::string& data) {
    size_t done = 0;
    int idle = 0;
    while (done < data.size()) {
        uint32_t length = static_cast<uint32_t>(data.size() - done);
        if (KRV_JobSend(job, data.data() + done, &length) != KRV_OK) {
            return false;
        }
        done += length;
        idle = length == 0 ? idle + 1 : 0;
        if (idle > 3000) {
            return false;
        }
        if (length == 0) {
            platform::SleepMs(5);
        }
    }
    return true;
}

// Sends packets of 65535 bytes, each marked with its number, until the transport holds one and asks the
// sender to hold back (a send then takes 0 bytes), and goes on trying until nothing has been taken for
// 500 ms: the peer's buffers are then full for good, not only until the system grows them. The bytes
// taken are appended to *sent. False when the buffers never filled or a send failed.
inline bool SendUntilHeldBack(KRV_HANDLE job, std::string* sent) {
    std::string chunk(65535, '\0');
    auto heldSince = std::chrono::steady_clock::time_point();
    for (int i = 0; i < 4000; ++i) {
        for (size_t k = 0; k < chunk.size(); k += 97) {
            chunk[k] = static_cast<char>(i);
        }
        uint32_t length = static_cast<uint32_t>(chunk.size());
        if (KRV_JobSend(job, chunk.data(), &length) != KRV_OK) {
            return false;
        }
        sent->append(chunk, 0, length);
        if (length != 0) {
            heldSince = std::chrono::steady_clock::time_point();
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (heldSince == std::chrono::steady_clock::time_point()) {
            heldSince = now;
        } else if (now - heldSince >= std::chrono::milliseconds(500)) {
            return true;
        }
        platform::SleepMs(10);
    }
    return false;
}

// Runs close() on a thread of its own with the test clock standing in, and checks that it waits until
// the close bound boundMs has passed on that clock, no sooner, and then returns. whileWaiting() runs
// while the close waits. A close still waiting long after the bound ends the program: it would never
// return.
template <typename Close, typename WhileWaiting>
void ExpectReturnsAtTheBound(uint32_t boundMs, Close close, WhileWaiting whileWaiting) {
    constexpr uint64_t kStart = 1000000;
    platform::TestClockSet(kStart, platform::LocalTime{});
    std::atomic<bool> done{false};
    std::thread closer([&] {
        close();
        done = true;
    });
    bool waiting = false;
    for (int i = 0; i < 20000 && !waiting && !done; ++i) {
        platform::ClockWaiter waiters[16];
        const size_t n = platform::TestClockWaiters(waiters, 16);
        for (size_t k = 0; k < n && k < 16; ++k) {
            waiting = waiting || waiters[k].deadlineMs == kStart + boundMs;
        }
        if (!waiting) {
            platform::SleepMs(1);
        }
    }
    EXPECT_TRUE(waiting) << "no wait ends at the bound";
    whileWaiting();
    EXPECT_FALSE(done) << "returned before the bound";
    platform::TestClockAdvance(boundMs);
    for (int i = 0; i < 20000 && !done; ++i) {
        platform::SleepMs(1);
    }
    if (!done) {
        std::fprintf(stderr, "the close still waits 20 s past its bound\n");
        std::abort();
    }
    closer.join();
    platform::TestClockOff();
}
