// Version-1 configuration, consumable and identity keys on several threads (run under ThreadSanitizer
// too): two threads asking every key of one session at once.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "AdminSessionFixture.h"
#include "V1ConfigKeys.h"

namespace {

class V1ConfigThreads : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        WarmConfigAnswers();
    }
    KRV_TICKET EveryKey() {
        KRV_TICKET ticket = NewTicket();
        for (const AskedKey& asked : kV1ConfigKeys) {
            SetUnknown(ticket, asked.key, asked.code);
        }
        return ticket;
    }
};

TEST_F(V1ConfigThreads, TwoThreadsAskEveryKeyOfOneSessionAtOnce) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    constexpr int kRounds = 6;
    const TwoThreadRuns runs = GetInfoOnTwoThreads(handle, kRounds, [&] { return EveryKey(); });
    const auto& [answers, results] = runs;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < kRounds; ++i) {
            SCOPED_TRACE("thread " + std::to_string(t) + ", round " + std::to_string(i));
            const KRV_TICKET answer = answers[t][i];
            EXPECT_EQ(results[t][i], 0);
            EXPECT_EQ(AnswerText(answer, "Quellan.FontName"), "VX-KB");
            EXPECT_EQ(AnswerSInt32List(answer, "Quellan.AllMarkerLingerList"),
                      (std::vector<int32_t>{1, 50, 7, 40, 15, 20, 15, 30}));
            EXPECT_EQ(AnswerSInt32(answer, "Quellan.LightMagentaRank"), 6);
            EXPECT_EQ(AnswerSInt32List(answer, "Quellan.PaperAmount"), (std::vector<int32_t>{5000, 2 << 16 | 500, 1}));
            EXPECT_EQ(AnswerTextList(answer, "Quellan.JobLogStrings"), std::vector<std::string>{"Job log page"});
            EXPECT_EQ(AnswerSInt32List(answer, "Quellan.FAXLineIdentifierList"), (std::vector<int32_t>{1, 2}));
            EXPECT_EQ(AnswerSInt32(answer, "Quellan.FirmVersion"), 131075);
        }
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
