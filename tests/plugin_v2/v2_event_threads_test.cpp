// Version-2 events on several threads (run under ThreadSanitizer too): device events arrive on the
// client's callback thread while a host thread lists the jobs, reads the cached list and state and runs
// idle passes; then events keep coming while the host sets and resets its callback and closes the session.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "EventSuite.h"
#include "V2JobLists.h"
#include "devsim/events.h"

namespace {

class Xdmr2EventThreads : public EventSuite<V2JobListsTest> {
protected:
    static void SetUpTestSuite() { SetUpEventSuite(kV2EventStrings); }
};

TEST_F(Xdmr2EventThreads, EventsMeetTheHostsThreadAndNoneIsLostOrReportedTwice) {
    devsim::Device& device = profileV2();
    std::vector<uint32_t> jobs;
    for (const char* name : {"one", "two"}) {
        devsim::JobSpec job;
        job.name = name;
        jobs.push_back(device.addJob(job));
    }
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    Reports reports;
    KRV_TICKET request = nullptr;
    ASSERT_NO_FATAL_FAILURE(CountReportsFrom(handle, &reports, &request));

    const std::vector<ColumnAsk> columns = {{"JobHandleCount", kUnknownCodeSInt32},
                                            {"JobHandle", kUnknownCodeSInt32List},
                                            {"JobStatus", kUnknownCodeSInt32List}};
    constexpr int kReads = 8;
    std::vector<KRV_TICKET> asks;
    std::vector<KRV_TICKET> answers;
    for (int i = 0; i < kReads; ++i) {
        if (i % 4 == 3) {
            // The cached printer state, which the sink writes.
            KRV_TICKET state = NewTicket();
            SetUnknown(state, "Quellan.PrinterOnlineNotComm", kUnknownCodeTriState);
            SetUnknown(state, "Quellan.PrinterDetailCodeNotComm", kUnknownCodeSInt32);
            asks.push_back(state);
        } else {
            asks.push_back(AskColumns(i % 2 == 0 ? kJobList : kJobListNotComm, columns));
        }
        answers.push_back(NewTicket());
    }
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::thread host([&] {
        for (int i = 0; !stop.load(); i = (i + 1) % kReads) {
            failures.fetch_add(KRV_AdminIdleProc(handle) != 0 ? 1 : 0);
            failures.fetch_add(KRV_AdminGetInfo(handle, asks[i], answers[i]) != 0 ? 1 : 0);
        }
    });
    // One packet a round, carrying a printer state and a job state: the sink ORs both bits at once, so
    // exactly one ticket reports each round.
    constexpr int kRounds = 24;
    for (int round = 0; round < kRounds; ++round) {
        device.emit(601, {devsim::ev::printerState153(3, {static_cast<uint32_t>(round)}, round % 2 == 0 ? 3 : 1),
                          devsim::ev::jobState155(jobs[round % 2], 6, 0, {}, "")});
        net().flushCallbacks();
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (reports.tickets.load() < round + 1 && std::chrono::steady_clock::now() < guard) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(reports.tickets.load(), round + 1) << "each event is reported once";
    }
    stop = true;
    host.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(KRV_AdminIdleProc(handle), 0);
    EXPECT_EQ(reports.tickets.load(), kRounds) << "no event reported twice";
    EXPECT_EQ(reports.component.load(), kRounds);
    EXPECT_EQ(reports.jobs.load(), kRounds);

    // Events keep coming while the host sets and resets its callback, then closes the session.
    std::atomic<bool> emitting{true};
    std::thread emitter([&] {
        for (uint32_t n = 0; emitting.load(); ++n) {
            device.emit(601, {devsim::ev::printerState153(3, {n}, 1), devsim::ev::jobState155(jobs[n % 2], 6, 0, {}, "")});
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(KRV_AdminSetEventCallBack(handle, request, CountReports, &reports), 0);
        EXPECT_EQ(KRV_AdminIdleProc(handle), 0);
        EXPECT_EQ(KRV_AdminGetInfo(handle, asks[0], answers[0]), 0);
        EXPECT_EQ(KRV_AdminResetEventCallBack(handle), 0);
        EXPECT_EQ(KRV_AdminIdleProc(handle), 0);
    }
    EXPECT_EQ(KRV_AdminSetEventCallBack(handle, request, CountReports, &reports), 0);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
    emitting = false;
    emitter.join();
    net().flushCallbacks();
    EXPECT_EQ(device.subscriptions(), 0u) << "the close's unbinding ended the subscriptions";
}

}  // namespace
