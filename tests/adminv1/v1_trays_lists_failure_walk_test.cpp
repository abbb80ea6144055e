// The tray, bin, finishing, finisher, file-box, form and calibration keys of a version-1 device without
// memory: an allocation failure walked through one GetInfo of each key (each failing run answers -108 or
// 15851, or 0 where a failing row or read counts as left out; nothing is left), and two threads asking
// the calibration and tray lists of one session at once (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AdminSessionFixture.h"
#include "FailureWalk.h"
#include "plist/ClassValues.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TrayBinTables.h"

namespace {

using Names = std::vector<std::string>;

// What lives for the process is made once, before any count: the finishing names, the keys of the tray
// and bin tables and the UNKNOWN lists the requests carry.
void WarmAnswers() {
    for (const char* name : {"staple", "saddle", "punch", "folding", "inserter", "trimming"}) {
        ObjConstString(name);
    }
    ObjHeader* ticket = nullptr;
    if (TicketCreate(ObjDefaultAllocator(), nullptr, &ticket) != 0) {
        return;
    }
    TrayTable* trays = nullptr;
    BinTable* bins = nullptr;
    TrayTableCreate(&trays, 0);
    TrayTableWriteToTicket(trays, ticket);
    BinTableCreate(&bins, 0, 1);
    BinTableWriteToTicket(bins, ticket);
    ObjHeader* classKey = StrCreateWithCString(ObjDefaultAllocator(), "Warm.Class", StrSystemEncoding());
    ObjHeader* key = StrCreateWithCString(ObjDefaultAllocator(), "Warm", StrSystemEncoding());
    for (UnknownTypeCode code : {kUnknownCodeTextList, kUnknownCodeSInt32List, kUnknownCodeDataList}) {
        TicketSet2ClassUnknown(ticket, classKey, key, code);
    }
    ObjRelease(classKey);
    ObjRelease(key);
    TicketDispose(ticket);
}

class V1TraysListsFailureTest : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        WarmAnswers();
    }
};

TEST_F(V1TraysListsFailureTest, EachKeyWithoutMemory) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    struct Key {
        const char* what;
        std::function<void(KRV_TICKET)> ask;
    };
    const Key keys[] = {
        {"OutputBinList",
         [](KRV_TICKET t) {
             SetClassUnknown(t, "Quellan.OutputBinList", "BinName_Characteristic", kUnknownCodeText);
             SetClassUnknown(t, "Quellan.OutputBinList", "BinName", kUnknownCodeTextList);
         }},
        {"InputTrayList", [](KRV_TICKET t) { SetClassUnknown(t, "Quellan.InputTrayList", "TrayName", kUnknownCodeTextList); }},
        {"FinishingList", [](KRV_TICKET t) { SetUnknown(t, "Quellan.FinishingList", kUnknownCodeTextList); }},
        {"the finisher",
         [](KRV_TICKET t) {
             SetUnknown(t, "Quellan.FinisherName", kUnknownCodeText);
             SetUnknown(t, "Quellan.FinisherPunchType", kUnknownCodeSInt32);
         }},
        {"FileBoxList",
         [](KRV_TICKET t) {
             SetClassUnknown(t, "Quellan.FileBoxList", "FileBoxListCount", kUnknownCodeSInt32);
             SetClassUnknown(t, "Quellan.FileBoxList", "FileBoxName", kUnknownCodeTextList);
         }},
        {"DeviceFormList",
         [](KRV_TICKET t) {
             SetClassUnknown(t, "Quellan.DeviceFormList", "DeviceFormName", kUnknownCodeTextList);
             SetClassUnknown(t, "Quellan.DeviceFormList", "DeviceFormNameTime", kUnknownCodeDataList);
         }},
        {"CalibrationHandleList",
         [](KRV_TICKET t) {
             SetClassUnknown(t, "Quellan.CalibrationHandleList", "CalibrationHandle", kUnknownCodeSInt32List);
             SetClassUnknown(t, "Quellan.CalibrationHandleList", "CalibrationYellowDHalf", kUnknownCodeDataList);
             SetClassUnknown(t, "Quellan.CalibrationHandleList", "CalibrationBlackDHalfLite", kUnknownCodeDataList);
         }},
    };
    // One GetInfo of each first, so that what lives for the process is made before the walk counts.
    std::vector<KRV_TICKET> requests;
    for (const Key& key : keys) {
        requests.push_back(NewTicket());
        key.ask(requests.back());
        EXPECT_EQ(GetInfoOnce(handle, requests.back()), 0) << key.what;
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
    // Each run on a session of its own, closed before the counts are compared: the calibration list
    // lives in the session until its close.
    const PrinterAddress* address = Address(kIpPrinter);
    for (size_t k = 0; k < std::size(keys); ++k) {
        SCOPED_TRACE(keys[k].what);
        const KRV_TICKET request = requests[k];
        std::set<KRV_STATUS> seen;
        for (uint64_t n = 1; n < 5000; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " of the GetInfo fails");
            const int64_t blocks = platform::HeapLiveBlocks();
            const int64_t objects = ObjLiveCount();
            const int64_t handles = HandleLiveCount();
            KRV_HANDLE session = 0;
            ASSERT_EQ(Open(address, &session), 0);
            KRV_TICKET answer = nullptr;
            ASSERT_EQ(KRV_TicketCreate(&answer), 0);
            const uint64_t before = platform::HeapAllocationCount();
            KRV_STATUS result = -99;
            {
                platform::HeapFailureScope fail(n);
                result = KRV_AdminGetInfo(session, request, answer);
            }
            const bool failed = platform::HeapAllocationCount() - before >= n;
            // -32759: the wrapper's own out-of-memory, handed on by the handler whose request it was.
            EXPECT_TRUE(result == 0 || result == -108 || result == 15851 || result == -32759) << result;
            seen.insert(result);
            KRV_TicketDispose(answer);
            EXPECT_EQ(KRV_AdminClose(session), 0);
            EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
            EXPECT_EQ(ObjLiveCount(), objects);
            EXPECT_EQ(HandleLiveCount(), handles);
            EXPECT_EQ(net().counters(), devsim::Counters{});
            if (!failed) {
                EXPECT_EQ(result, 0);
                break;
            }
        }
        EXPECT_TRUE(seen.count(-108) || seen.count(15851)) << "the handler's own failures show";
    }
}

using V1ListsThreads = V1TraysListsFailureTest;

TEST_F(V1ListsThreads, CalibrationAndTraysFromTwoThreadsOnOneSession) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    const auto ask = [&] {
        KRV_TICKET request = NewTicket();
        SetClassUnknown(request, "Quellan.CalibrationHandleList", "CalibrationHandleCount", kUnknownCodeSInt32);
        SetClassUnknown(request, "Quellan.CalibrationHandleList", "CalibrationYellowDHalf", kUnknownCodeDataList);
        SetClassUnknown(request, "Quellan.InputTrayList", "TrayName", kUnknownCodeTextList);
        return request;
    };
    constexpr int kThreads = 2;
    constexpr int kRounds = 20;
    KRV_TICKET requests[kThreads] = {ask(), ask()};
    std::vector<KRV_TICKET> answers;
    for (int i = 0; i < kThreads * kRounds; ++i) {
        answers.push_back(NewTicket());
    }
    KRV_STATUS results[kThreads][kRounds] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                results[t][r] = KRV_AdminGetInfo(handle, requests[t], answers[size_t(t * kRounds + r)]);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int r = 0; r < kRounds; ++r) {
            SCOPED_TRACE("thread " + std::to_string(t) + " round " + std::to_string(r));
            const KRV_TICKET answer = answers[size_t(t * kRounds + r)];
            EXPECT_EQ(results[t][r], 0);
            EXPECT_EQ(AnswerClassSInt32(answer, "Quellan.CalibrationHandleList", "CalibrationHandleCount"), 2);
            EXPECT_EQ(AnswerClassTextList(answer, "Quellan.InputTrayList", "Quellan.TrayName"),
                      (Names{"Tray 1", "Tray 2", "Bypass"}));
        }
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
