// Version-1 status keys and capability predicates on several threads (run under ThreadSanitizer too):
// two threads asking every status and support key of one session at once, and the predicates of one
// fresh session called from four threads.
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "AdminSessionFixture.h"
#include "V1StatusKeys.h"
#include "plugin_v1/Xdmr1Capabilities.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

using devsim::Op;

class V1StatusThreads : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        WarmTriStateTexts();
    }
    KRV_TICKET EveryKey() {
        KRV_TICKET ticket = NewTicket();
        for (const AskedKey& asked : kV1StatusKeys) {
            SetUnknown(ticket, asked.key, asked.code);
        }
        return ticket;
    }
};

TEST_F(V1StatusThreads, TwoThreadsAskEveryKeyOfOneSessionAtOnce) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    constexpr int kRounds = 8;
    log().clear();  // the log keeps the threads' requests only: making their tickets sends none
    const TwoThreadRuns runs = GetInfoOnTwoThreads(handle, kRounds, [&] { return EveryKey(); });
    const auto& [answers, results] = runs;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < kRounds; ++i) {
            SCOPED_TRACE("thread " + std::to_string(t) + ", round " + std::to_string(i));
            EXPECT_EQ(results[t][i], 0);
            EXPECT_EQ(AnswerText(answers[t][i], "Quellan.ComponentModel"), "SimPrinter-1");
            EXPECT_EQ(AnswerText(answers[t][i], "Quellan.PrinterPanelMessage"), "READY");
            EXPECT_EQ(AnswerText(answers[t][i], "Quellan.PrinterOnlineNotComm"), "true");
            EXPECT_EQ(AnswerSInt32List(answers[t][i], "Quellan.PrinterDetailCodeList"), std::vector<int32_t>{0});
            EXPECT_EQ(AnswerSInt32(answers[t][i], "Quellan.BinderSheetSupport"), 3);
        }
    }
    const auto stateListReads = log().filter([](const devsim::LoggedCall& call) {
        return call.op == Op::ListAttributes && call.attributes == std::vector<uint16_t>{1003};
    });
    EXPECT_TRUE(stateListReads.empty()) << "the state attributes were listed once, at the open";
    EXPECT_EQ(log().filter([](const devsim::LoggedCall& call) { return call.op == Op::ListAttributes; }).size(),
              2u * kRounds * 10) << "ten reads per request";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1StatusThreads, ThePredicatesOfAFreshSessionFromFourThreads) {
    addV1();
    // A bind-only session reads nothing at its open: every mask is loaded by the threads below.
    const PrinterAddress ip = ipAddress(kIpAddress);
    Xdmr1Session* session = nullptr;
    ASSERT_EQ(xdmr1OpenSession(&ip, 2, 3, &session, nullptr), 0);
    using Predicate = bool (*)(Xdmr1Session*, uint32_t);
    constexpr Predicate kPredicates[] = {xdmr1HasJobAttribute,    xdmr1HasStoreOption,     xdmr1HasDocumentAttribute,
                                         xdmr1HasJobOperation,    xdmr1HasStoreJobOperation, xdmr1HasTrayBinAttribute,
                                         xdmr1HasStateAttribute,  xdmr1HasPrinterEvent,    xdmr1HasJobEvent,
                                         xdmr1HasComponentEvent};
    constexpr int kThreads = 4;
    // Per thread: every predicate over each single bit of the low byte, then the monitor predicates.
    std::array<std::vector<bool>, kThreads> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (Predicate predicate : kPredicates) {
                for (uint32_t bit = 1; bit <= 0x80; bit <<= 1) {
                    seen[t].push_back(predicate(session, bit));
                }
            }
            seen[t].push_back(xdmr1CanInterruptJob(session));
            seen[t].push_back(xdmr1CanPromoteJob(session));
            seen[t].push_back(xdmr1CanPauseResumeJob(session));
            seen[t].push_back(xdmr1CanSetJobAttributes(session));
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 1; t < kThreads; ++t) {
        EXPECT_EQ(seen[t], seen[0]) << "thread " << t << " saw other capabilities";
    }
    EXPECT_EQ(session->capabilityLoaded.load(), 0x3FFu) << "every field loaded";
    EXPECT_TRUE(xdmr1HasStateAttribute(session, 1)) << "profileV1 lists 219";
    EXPECT_TRUE(xdmr1CanPromoteJob(session)) << "profileV1 lists operation 34";
    EXPECT_EQ(xdmr1CloseSession(&session, 1), 0);
}

}  // namespace
