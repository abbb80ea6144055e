// Version-1 ControlInfo on one thread while GetInfo reads the printer's state and the job list on
// another (run under ThreadSanitizer too): every call answers whole, and the device ends in the state
// the control thread left it in.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "AdminSessionFixture.h"

namespace {

constexpr const char* kJobList = "Quellan.JobList";
constexpr const char* kOutcome = "Quellan.ReultListOfControl";
constexpr int kRounds = 6;

class V1ControlThreads : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        // The UNKNOWN lists the requests carry are made once for the process.
        WarmClassUnknowns({kUnknownCodeTextList, kUnknownCodeSInt32List});
    }
};

TEST_F(V1ControlThreads, ControlInfoWhileTheStateAndTheJobListAreRead) {
    devsim::Device& device = addV1();
    std::vector<uint32_t> jobs;
    for (int i = 0; i < kRounds; ++i) {
        jobs.push_back(device.addJob({}));
    }
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    // Round i pauses job i, resumes it, cancels the job before it, and takes the printer offline and
    // back online; the reader asks for the state keys and the job list.
    std::vector<KRV_TICKET> controls;
    std::vector<KRV_TICKET> controlAnswers;
    std::vector<KRV_TICKET> reads;
    std::vector<KRV_TICKET> readAnswers;
    for (int i = 0; i < kRounds; ++i) {
        KRV_TICKET control = NewTicket();
        SetSInt32(control, "Quellan.PauseJob", static_cast<int32_t>(jobs[i]));
        SetSInt32(control, "Quellan.ResumeJob", static_cast<int32_t>(jobs[i]));
        if (i > 0) {
            SetSInt32(control, "Quellan.CancelJob", static_cast<int32_t>(jobs[i - 1]));
        }
        SetSInt32(control, "Quellan.PrinterDisable", 1);
        SetSInt32(control, "Quellan.PrinterEnable", 1);
        controls.push_back(control);
        controlAnswers.push_back(NewTicket());
        KRV_TICKET read = Request({"Quellan.PrinterOnline", "Quellan.PrinterStatusCode", "Quellan.PrinterPanelMessage"});
        SetClassUnknown(read, kJobList, "JobHandleCount", kUnknownCodeSInt32);
        SetClassUnknown(read, kJobList, "JobStatus", kUnknownCodeSInt32List);
        reads.push_back(read);
        readAnswers.push_back(NewTicket());
    }
    std::vector<KRV_STATUS> controlResults(kRounds, -1);
    std::vector<KRV_STATUS> readResults(kRounds, -1);
    std::thread controller([&] {
        for (int i = 0; i < kRounds; ++i) {
            controlResults[i] = KRV_AdminControlInfo(handle, controls[i], controlAnswers[i]);
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < kRounds; ++i) {
            readResults[i] = KRV_AdminGetInfo(handle, reads[i], readAnswers[i]);
        }
    });
    controller.join();
    reader.join();
    for (int i = 0; i < kRounds; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        EXPECT_EQ(controlResults[i], 0);
        // The last outcome written is Enable's.
        EXPECT_EQ(AnswerSInt32List(controlAnswers[i], kOutcome), std::vector<int32_t>{0});
        EXPECT_EQ(readResults[i], 0);
        const std::string online = AnswerText(readAnswers[i], "Quellan.PrinterOnline");
        EXPECT_TRUE(online == "true" || online == "false") << online;
        const auto count = AnswerClassSInt32(readAnswers[i], kJobList, "JobHandleCount");
        const auto states = AnswerClassSInt32List(readAnswers[i], kJobList, "JobStatus");
        ASSERT_TRUE(count && states);
        EXPECT_EQ(states->size(), static_cast<size_t>(*count));
    }
    EXPECT_TRUE(device.state().online());
    for (int i = 0; i + 1 < kRounds; ++i) {
        EXPECT_FALSE(device.state().jobState(jobs[i]).has_value()) << i;
    }
    EXPECT_EQ(device.state().jobState(jobs[kRounds - 1]), devsim::kJobProcessing);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
