// The version-1 job lists on several threads (run under ThreadSanitizer too): two threads refreshing the
// job list of one session at once, and the cache read while a refresh is held at the device.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "AdminSessionFixture.h"

namespace {

using devsim::Op;

constexpr const char* kJobList = "Quellan.JobList";
constexpr const char* kJobListNotComm = "Quellan.JobListNotComm";

class V1JobListThreads : public AdminSessionTest {
protected:
    // The base suite set-up runs first, then the warming, both before any test starts a second
    // thread.
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        // The UNKNOWN lists the requests carry are made once for the process.
        WarmClassUnknowns({kUnknownCodeTextList, kUnknownCodeSInt32List});
    }
    KRV_TICKET Ask(const char* key) {
        KRV_TICKET ticket = NewTicket();
        SetClassUnknown(ticket, key, "JobHandleCount", kUnknownCodeSInt32);
        SetClassUnknown(ticket, key, "JobName", kUnknownCodeTextList);
        SetClassUnknown(ticket, key, "JobStatus", kUnknownCodeSInt32List);
        return ticket;
    }
    // A whole answer: the count and one name and one status per job.
    static void ExpectWhole(KRV_TICKET answer, const char* key, int32_t jobs) {
        EXPECT_EQ(AnswerClassSInt32(answer, key, "JobHandleCount"), jobs);
        const auto names = AnswerClassTextList(answer, key, "JobName");
        const auto states = AnswerClassSInt32List(answer, key, "JobStatus");
        // A failed assertion here leaves only this helper, which is enough to keep the two size
        // checks below from reading an empty optional.
        ASSERT_TRUE(names && states);
        EXPECT_EQ(names->size(), static_cast<size_t>(jobs));
        EXPECT_EQ(states->size(), static_cast<size_t>(jobs));
    }
    void AddJobs(devsim::Device& device) {
        for (const char* name : {"one", "two", "three"}) {
            devsim::JobSpec job;
            job.name = name;
            device.addJob(job);
        }
    }
};

TEST_F(V1JobListThreads, TwoThreadsRefreshTheJobListAtOnce) {
    AddJobs(addV1());
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    constexpr int kRounds = 4;
    const TwoThreadRuns runs = GetInfoOnTwoThreads(handle, kRounds, [&] { return Ask(kJobList); });
    const auto& [answers, results] = runs;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < kRounds; ++i) {
            SCOPED_TRACE("thread " + std::to_string(t) + ", round " + std::to_string(i));
            EXPECT_EQ(results[t][i], 0);
            ExpectWhole(answers[t][i], kJobList, 3);
        }
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1JobListThreads, TheCacheIsReadWholeWhileARefreshIsHeldAtTheDevice) {
    devsim::Device& device = addV1();
    AddJobs(device);
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET first = NewTicket();
    // This refresh fills the session's cache with the three jobs. Without it the later cache read
    // would have nothing to answer from.
    ASSERT_EQ(KRV_AdminGetInfo(handle, Ask(kJobList), first), 0);
    ExpectWhole(first, kJobList, 3);

    devsim::Gate gate;
    device.on(Op::ListHandleAttributes).hold(gate);
    KRV_TICKET refreshRequest = Ask(kJobList);
    KRV_TICKET refreshed = NewTicket();
    // Starts at a value other than 0, so the check for 0 passes only when the thread has stored
    // its result.
    KRV_STATUS refreshResult = -1;
    std::thread refresh([&] { refreshResult = KRV_AdminGetInfo(handle, refreshRequest, refreshed); });
    // Waits until the refresh has reached the device and stopped there. Reading the cache earlier
    // could run before the refresh had begun.
    ASSERT_TRUE(gate.awaitHeld(1));
    KRV_TICKET cached = NewTicket();
    // Asked on the main thread while the gate is still shut. If this read waited for the refresh
    // to end, the test would hang here, because the gate opens only afterwards.
    EXPECT_EQ(KRV_AdminGetInfo(handle, Ask(kJobListNotComm), cached), 0);
    gate.open();
    // The thread writes refreshResult and the refreshed ticket, so both may be read only after the
    // join.
    refresh.join();
    // This answer was complete before the gate opened, so its three jobs come from the first
    // refresh and not from the held one.
    ExpectWhole(cached, kJobListNotComm, 3);
    EXPECT_EQ(refreshResult, 0);
    ExpectWhole(refreshed, kJobList, 3);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
