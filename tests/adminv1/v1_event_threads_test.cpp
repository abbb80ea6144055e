// Version-1 events on several threads (run under ThreadSanitizer too): device events arrive on the
// client's callback thread while host threads read the job lists and the state keys and two of them call
// KRV_AdminIdleProc at once; then the session closes while events still come.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AdminSessionFixture.h"
#include "EventSuite.h"
#include "devsim/events.h"

namespace {

using devsim::Op;

class V1EventThreads : public EventSuite<AdminSessionTest> {
protected:
    static void SetUpTestSuite() {
        SetUpEventSuite(kV1EventStrings);
        // The UNKNOWN lists the job-list requests carry are made once for the process.
        WarmClassUnknowns({kUnknownCodeTextList, kUnknownCodeSInt32List});
    }
    KRV_TICKET AskJobs(const char* key) {
        KRV_TICKET ticket = NewTicket();
        SetClassUnknown(ticket, key, "JobHandleCount", kUnknownCodeSInt32);
        SetClassUnknown(ticket, key, "JobStatus", kUnknownCodeSInt32List);
        return ticket;
    }
};

TEST_F(V1EventThreads, EventsMeetTheHostsThreadsAndNoneIsLostOrReportedTwice) {
    devsim::Device& device = addV1();
    for (const char* name : {"one", "two"}) {
        devsim::JobSpec job;
        job.name = name;
        device.addJob(job);
    }
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    Reports reports;
    KRV_TICKET request = nullptr;
    ASSERT_NO_FATAL_FAILURE(CountReportsFrom(handle, &reports, &request));

    constexpr int kRounds = 16;
    constexpr int kReads = 12;
    std::vector<KRV_TICKET> jobAsks, cachedAsks, stateAsks, answers;
    for (int i = 0; i < kReads; ++i) {
        jobAsks.push_back(AskJobs("Quellan.JobList"));
        cachedAsks.push_back(AskJobs("Quellan.JobListNotComm"));
        stateAsks.push_back(Request({"Quellan.PrinterOnlineNotComm", "Quellan.PrinterPanelMessageNotComm",
                                     "Quellan.PrinterOnline"}));
    }
    for (int i = 0; i < 3 * kReads; ++i) {
        answers.push_back(NewTicket());
    }
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                if (KRV_AdminIdleProc(handle) != 0) {
                    failures.fetch_add(1);
                }
                std::this_thread::yield();
            }
        });
    }
    const std::vector<KRV_TICKET>* asks[] = {&jobAsks, &cachedAsks, &stateAsks};
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            // Round after round until the events are all through: each thread keeps to its own tickets.
            for (int i = 0; !stop.load(); i = (i + 1) % kReads) {
                if (KRV_AdminGetInfo(handle, (*asks[t])[i], answers[t * kReads + i]) != 0) {
                    failures.fetch_add(1);
                }
            }
        });
    }
    for (int round = 0; round < kRounds; ++round) {
        device.emit(101, {devsim::ev::componentState73(0, round, round % 2)});
        device.emit(501, {devsim::ev::jobState57(9000 + round, 5, 0)});
        net().flushCallbacks();
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (reports.component.load() < round + 1 && std::chrono::steady_clock::now() < guard) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(reports.component.load(), round + 1) << "each component event is reported once";
    }
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(KRV_AdminIdleProc(handle), 0);
    EXPECT_EQ(reports.component.load(), kRounds) << "no component event reported twice";
    EXPECT_GE(reports.jobs.load(), 1);

    // Events still sent after the close find no session: the unbinding drained the callbacks.
    EXPECT_EQ(KRV_AdminClose(handle), 0);
    device.emit(101, {devsim::ev::componentState73(0, 1, 1)});
    device.emit(501, {devsim::ev::jobState57(1, 5, 0)});
    net().flushCallbacks();
    EXPECT_EQ(device.subscriptions(), 0u);
}

}  // namespace
