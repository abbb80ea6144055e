// Version-2 sessions on several threads (run under ThreadSanitizer too): a TCPIP search, whose discovery
// worker reads the found device's model with the plug-in's reader, while two host threads read every
// status key on two open sessions and close them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "Xdmr2Fixture.h"
#include "platform/timeclock.h"

namespace {

using Xdmr2SessionThreads = Xdmr2Test;

TEST_F(Xdmr2SessionThreads, ASearchRunsTheReaderWhileTwoSessionsAnswerAndClose) {
    platform::TestClockOff();
    profileV2();
    const std::array<KRV_HANDLE, 2> handles = {OpenPrinter(kV2Printer), OpenPrinter(kV2UsbPrinter)};
    ASSERT_NE(handles[0], 0u);
    ASSERT_NE(handles[1], 0u);
    constexpr int kRounds = 6;
    // Each thread has tickets of its own: a ticket is never changed by two threads at a time.
    std::array<std::vector<KRV_TICKET>, 2> requests;
    std::array<std::vector<KRV_TICKET>, 2> answers;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < kRounds; ++i) {
            requests[t].push_back(Ask(StatusKeys()));
            answers[t].push_back(NewTicket());
        }
    }
    KRV_SEARCHKEYLIST keys = nullptr;
    ASSERT_EQ(KRV_SearchKeyListCreate(&keys), 0);
    ASSERT_EQ(KRV_SearchKeyListAppend(keys, "SimPrinter"), 0);

    KRV_PRINTERLIST list = nullptr;
    KRV_STATUS searched = -99;
    std::array<std::vector<KRV_STATUS>, 2> results;
    std::array<KRV_STATUS, 2> closed = {-99, -99};
    std::thread search([&] {
        const uint32_t parameters[3] = {0, 0, 0};
        searched = KRV_PrinterListCreate("TCPIP", parameters, keys, &list);
    });
    std::vector<std::thread> hosts;
    for (int t = 0; t < 2; ++t) {
        hosts.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                results[t].push_back(KRV_AdminGetInfo(handles[t], requests[t][i], answers[t][i]));
            }
            closed[t] = KRV_AdminClose(handles[t]);
        });
    }
    for (std::thread& host : hosts) {
        host.join();
    }
    search.join();
    KRV_SearchKeyListDispose(keys);

    ASSERT_EQ(searched, 0);
    std::vector<std::string> found;
    for (uint32_t i = 0; list && i < KRV_PrinterListGetCount(list); ++i) {
        char name[1025] = {};
        EXPECT_EQ(KRV_PrinterListGetAddress(list, i, name, nullptr), 0);
        found.emplace_back(name);
    }
    KRV_PrinterListDispose(list);
    EXPECT_EQ(found, std::vector<std::string>{"SimPrinter-2 (192.0.2.12)"});
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(closed[t], 0);
        for (int i = 0; i < kRounds; ++i) {
            EXPECT_EQ(results[t][i], 0);
            EXPECT_EQ(AnswerText(answers[t][i], "Quellan.ComponentModel"), "SimPrinter-2");
            EXPECT_EQ(AnswerSInt32List(answers[t][i], "Quellan.PrinterDetailCodeList"),
                      (std::vector<int32_t>{1001, 2002}));
        }
    }
}

}  // namespace
