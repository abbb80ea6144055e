// The version-2 job cache between host threads (run under ThreadSanitizer too): one thread refreshes it
// with JobList while another reads JobListNotComm and JobAttrFromPrn on the same session, and the
// device changes a job's state meanwhile. Every answer holds one whole list.
#include <string>
#include <thread>
#include <vector>

#include "V2JobLists.h"
#include "platform/timeclock.h"

namespace {

using Xdmr2JobCacheThreads = V2JobListsTest;

// Three threads share one session without any lock in the test: the answers are consistent only if
// the session guards its own cache. The checks run after the joins, because an ASSERT that
// returned early with a thread still joinable would end the whole process.
TEST_F(Xdmr2JobCacheThreads, ARefreshWhileTheCacheAndOneJobAreRead) {
    platform::TestClockOff();
    devsim::Device& device = profileV2();
    constexpr int kJobs = 5;
    std::vector<uint32_t> jobs;
    for (int i = 0; i < kJobs; ++i) {
        devsim::JobSpec spec;
        // All five jobs have the same name, so the expected name column is one value repeated,
        // whatever order the jobs are listed in.
        spec.name = std::string("j");
        jobs.push_back(device.addJob(spec));
    }
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    const std::vector<ColumnAsk> columns = {{"JobHandleCount", kUnknownCodeSInt32},
                                            {"JobHandle", kUnknownCodeSInt32List},
                                            {"JobName", kUnknownCodeTextList},
                                            {"JobStatus", kUnknownCodeSInt32List},
                                            {"DocumentCopy", kUnknownCodeSInt32List}};
    KRV_TICKET first = nullptr;
    // Fills the cache before the threads start. Otherwise the reader could come first and find no
    // jobs, and its count of 5 would depend on timing.
    ASSERT_EQ(GetInfo(handle, AskColumns(kJobList, columns), &first), 0);
    constexpr int kRounds = 8;
    // Each thread has tickets of its own: a ticket is never changed by two threads at a time.
    std::vector<KRV_TICKET> refreshes;
    std::vector<KRV_TICKET> cached;
    std::vector<KRV_TICKET> ones;
    std::vector<KRV_TICKET> answers[3];
    for (int i = 0; i < kRounds; ++i) {
        refreshes.push_back(AskColumns(kJobList, columns));
        cached.push_back(AskColumns(kJobListNotComm, columns));
        ones.push_back(AskColumns(kJobAttrFromPrn, {{"JobStatus", kUnknownCodeSInt32List}}));
        // Asks for the very job whose state the changer thread keeps switching.
        SetClassSInt32List(ones.back(), kJobAttrFromPrn, "JobHandle", {static_cast<int32_t>(jobs[2])});
        for (std::vector<KRV_TICKET>& list : answers) {
            list.push_back(NewTicket());
        }
    }
    // One list per kind of request: the refresher appends to the first, the reader to the other
    // two. No list has two writers, and the main thread reads them after the joins.
    std::vector<KRV_STATUS> results[3];
    std::thread refresher([&] {
        for (int i = 0; i < kRounds; ++i) {
            results[0].push_back(KRV_AdminGetInfo(handle, refreshes[i], answers[0][i]));
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < kRounds; ++i) {
            results[1].push_back(KRV_AdminGetInfo(handle, cached[i], answers[1][i]));
            results[2].push_back(KRV_AdminGetInfo(handle, ones[i], answers[2][i]));
        }
    });
    std::thread changer([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Paused in even rounds, processing in odd ones, with no pacing against the other
            // threads.
            device.state().setJobState(jobs[2], i % 2 == 0 ? devsim::kJobPaused : devsim::kJobProcessing);
        }
    });
    refresher.join();
    reader.join();
    changer.join();

    for (int i = 0; i < kRounds; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 2; ++k) {
            const char* key = k == 0 ? kJobList : kJobListNotComm;
            EXPECT_EQ(results[k][i], 0);
            // The count, the handles, the names and the copies must all describe five jobs. A list
            // swapped halfway through an answer would show as columns of different lengths.
            // JobStatus is asked for but not compared, since its value for the third job depends
            // on timing.
            EXPECT_EQ(AnswerClassSInt32(answers[k][i], key, "JobHandleCount"), kJobs);
            const auto handles = AnswerClassSInt32List(answers[k][i], key, "JobHandle");
            ASSERT_TRUE(handles.has_value());
            EXPECT_EQ(handles->size(), size_t{kJobs});
            EXPECT_EQ(AnswerClassTextList(answers[k][i], key, "JobName"), std::vector<std::string>(kJobs, "j"));
            EXPECT_EQ(AnswerClassSInt32List(answers[k][i], key, "DocumentCopy"), std::vector<int32_t>(kJobs, 1));
        }
        EXPECT_EQ(results[2][i], 0);
        const auto status = AnswerClassSInt32List(answers[2][i], kJobAttrFromPrn, "JobStatus");
        ASSERT_TRUE(status.has_value());
        // The number of values is fixed but the value is not: either state may be read, depending
        // on when the request meets the change.
        ASSERT_EQ(status->size(), 1u);
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
