// The numbered-item families on several threads (run under ThreadSanitizer too): two threads' GetInfo
// naming every family on one session at once.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "AdminSessionFixture.h"
#include "V1NumberedDevice.h"

namespace {

class V1NumberedThreads : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        numbered::WarmNames();
    }
    KRV_TICKET EveryFamily() {
        KRV_TICKET ticket = NewTicket();
        for (const AskedKey& asked : numbered::kFamilyKeys) {
            SetUnknown(ticket, asked.key, asked.code);
        }
        for (const numbered::AskedColumn& asked : numbered::kFamilyColumns) {
            SetClassUnknown(ticket, asked.classKey, asked.column, asked.code);
        }
        SetTextList(ticket, "Quellan.ProtSupportMCA", numbered::kFamilies);
        return ticket;
    }
};

TEST_F(V1NumberedThreads, TwoThreadsAskEveryFamilyOfOneSessionAtOnce) {
    net().add(numbered::Device());
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    constexpr int kRounds = 6;
    const TwoThreadRuns runs = GetInfoOnTwoThreads(handle, kRounds, [&] { return EveryFamily(); });
    const auto& [answers, results] = runs;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < kRounds; ++i) {
            SCOPED_TRACE("thread " + std::to_string(t) + ", round " + std::to_string(i));
            const KRV_TICKET answer = answers[t][i];
            EXPECT_EQ(results[t][i], 0);
            EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), "NumModel-7");
            EXPECT_EQ(AnswerSInt32(answer, "Quellan.PlexSupport"), 3);
            EXPECT_EQ(AnswerSInt32(answer, "Quellan.MemorySize"), 8192 + 2048 + 1024 + 512);
            EXPECT_EQ(AnswerSInt32(answer, "Quellan.IntGRAMSize"), 2048);
            EXPECT_EQ(AnswerTextList(answer, "Quellan.PrinterFontListForKVRD"),
                      (std::vector<std::string>{"Mincho-Medium", "OUBUN", "Gothic-Bold-YO"}));
            EXPECT_EQ(AnswerTextList(answer, "Quellan.FinishingList"),
                      (std::vector<std::string>{"staple", "punch", "inserter"}));
            EXPECT_EQ(AnswerClassTextList(answer, "Quellan.InputTrayList", "Quellan.TrayName"),
                      (std::vector<std::string>{"Tray 1", "Bypass tray of the numbered devi"}));
            EXPECT_EQ(AnswerClassSInt32List(answer, "Quellan.OutputBinList", "Quellan.BinLinger"),
                      (std::vector<int32_t>{80, 0}));
            EXPECT_EQ(AnswerClassSInt32(answer, "Quellan.CalibrationHandleList", "CalibrationHandleCount"), 1);
        }
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
