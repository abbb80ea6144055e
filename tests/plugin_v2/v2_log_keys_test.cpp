// The version-2 log keys through the exports: stretches of the job log and the service-call log as class
// items, the request's keys, the window asked of the device, the retry after the device's window moved,
// faults of the log channel, the written-when rules of the record keys, and memory running out. Every
// request leaves the log channel released.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FailureWalk.h"
#include "LogFixture.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

const std::vector<std::string> kJobLogKeys = {
    "Quellan.JobLogRecordTime",          "Quellan.JobLogRecordFormat",        "Quellan.JobLogReadMark",
    "Quellan.JobLogName",                "Quellan.JobLogDetailName",          "Quellan.JobLogOwner",
    "Quellan.JobLogNameCode",            "Quellan.JobLogDetailNameCode",      "Quellan.JobLogOwnerCode",
    "Quellan.JobLogNameByData",          "Quellan.JobLogDetailNameByData",    "Quellan.JobLogOwnerByData",
    "Quellan.JobLogClientJobID",         "Quellan.JobLogSubmissionTime",      "Quellan.JobLogUserID",
    "Quellan.JobLogTimeAtProcessing",    "Quellan.JobLogTimeAtCompleted",     "Quellan.JobLogCompleteState",
    "Quellan.JobLogIdentifier",          "Quellan.JobLogResTotalCount",       "Quellan.JobLogResTotalObject",
    "Quellan.JobLogResTotalCounter",     "Quellan.JobLogResDetailCount",      "Quellan.JobLogResDetailObject",
    "Quellan.JobLogResDetailData1",      "Quellan.JobLogResDetailData2",      "Quellan.JobLogResDetailData3",
    "Quellan.JobLogResDetailCounter",    "Quellan.JobLogMediumType",          "Quellan.JobLogMediumColor",
    "Quellan.JobLogMediumSize",          "Quellan.JobLogMediumWidth",         "Quellan.JobLogMediumHeight",
    "Quellan.JobLogMediumOrientation",   "Quellan.JobLogImpressionCompleted", "Quellan.JobLogInkAmountUsedCount",
    "Quellan.JobLogInkAmountUsedColor",  "Quellan.JobLogInkAmountUsedAmount", "Quellan.JobLogInkAmountUsedUnit",
    "Quellan.JobLogInkDensityCount",     "Quellan.JobLogInkDensityColor",     "Quellan.JobLogInkDensity",
};

const std::vector<std::string> kServiceLogKeys = {
    "Quellan.ServiceCallLogRecordTime",    "Quellan.ServiceCallLogRevertTime",      "Quellan.ServiceCallLogState",
    "Quellan.ServiceCallLogFormat",        "Quellan.ServiceCallLogObject",          "Quellan.ServiceCallLogResTotalCount",
    "Quellan.ServiceCallLogResTotalObject", "Quellan.ServiceCallLogResTotalCounter", "Quellan.ServiceCallLogCodeType",
    "Quellan.ServiceCallLogCodeID",        "Quellan.ServiceCallLogSubID",           "Quellan.ServiceCallLogPosition",
};

std::string TimeBytes(platform::LocalTime time) {
    return std::string(reinterpret_cast<const char*>(&time), sizeof time);
}

TEST_F(Xdmr2LogTest, AStretchOfEachLogIsAnsweredAsClassItems) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    AddJobRecords(5);
    AddServiceRecords(3);

    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, LogRequest({kJobNumbers}, 5, 3), &answer), 0);
    EXPECT_EQ(ClassItems(answer, "JobLog-"), (std::vector<std::string>{"JobLog-3", "JobLog-4", "JobLog-5"}));
    EXPECT_EQ(AnswerSInt32List(answer, kJobNumbers), (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(ClassItems(answer, "SVCLog-"), std::vector<std::string>{});
    EXPECT_EQ(ClassKeys(answer, "JobLog-4"), kJobLogKeys);
    EXPECT_EQ(AnswerClassText(answer, "JobLog-4", "Quellan.JobLogName"), "job4");
    EXPECT_EQ(AnswerClassData(answer, "JobLog-4", "Quellan.JobLogNameByData"), "job4");
    EXPECT_EQ(AnswerClassText(answer, "JobLog-4", "Quellan.JobLogOwner"), "owner");
    EXPECT_EQ(AnswerClassSInt32(answer, "JobLog-4", "Quellan.JobLogIdentifier"), 4);
    EXPECT_EQ(AnswerClassSInt32(answer, "JobLog-4", "Quellan.JobLogRecordFormat"), 1);
    EXPECT_EQ(AnswerClassSInt32(answer, "JobLog-4", "Quellan.JobLogMediumWidth"), 2100);
    EXPECT_EQ(AnswerClassSInt32(answer, "JobLog-4", "Quellan.JobLogResTotalCount"), 1);
    EXPECT_EQ(AnswerClassSInt32List(answer, "JobLog-4", "Quellan.JobLogResTotalCounter"), std::vector<int32_t>{4});
    EXPECT_EQ(AnswerClassSInt32List(answer, "JobLog-4", "Quellan.JobLogInkDensity"), std::vector<int32_t>{50});
    EXPECT_EQ(AnswerClassData(answer, "JobLog-4", "Quellan.JobLogClientJobID")->size(), 64u);
    // 14:30 of the device's universal time, in a zone nine hours ahead.
    EXPECT_EQ(AnswerClassData(answer, "JobLog-4", "Quellan.JobLogRecordTime"),
              TimeBytes({2030, 6, 6, 1, 23, 30, 0, 0}));
    ExpectChannelReleased();

    // Both logs end at the same record number: the service-call log ends at 3.
    ASSERT_EQ(GetInfo(handle, LogRequest({kJobNumbers, kServiceNumbers}, 5, 3), &answer), 0);
    EXPECT_EQ(ClassItems(answer, "JobLog-"), (std::vector<std::string>{"JobLog-3", "JobLog-4", "JobLog-5"}));
    EXPECT_EQ(ClassItems(answer, "SVCLog-"), std::vector<std::string>{"SVCLog-3"});
    EXPECT_EQ(AnswerSInt32List(answer, kServiceNumbers), std::vector<int32_t>{3});
    EXPECT_EQ(ClassKeys(answer, "SVCLog-3"), kServiceLogKeys);
    EXPECT_EQ(AnswerClassSInt32(answer, "SVCLog-3", "Quellan.ServiceCallLogCodeID"), 103);
    EXPECT_EQ(AnswerClassSInt32(answer, "SVCLog-3", "Quellan.ServiceCallLogObject"), 601);
    EXPECT_EQ(AnswerClassSInt32List(answer, "SVCLog-3", "Quellan.ServiceCallLogResTotalCounter"),
              std::vector<int32_t>{1});
    EXPECT_EQ(Attempts(), (std::vector<std::vector<uint32_t>>{{3, 3}, {3, 3}}));
    ExpectChannelReleased();
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2LogTest, TheRequestsKeys) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    AddJobRecords(5);
    // Requests that ask the device nothing for the log.
    const auto noLogRequest = [] {
        return log().count(Op::Reserve) == 0 && log().filter([](const devsim::LoggedCall& c) {
                                                     return c.attributes == std::vector<uint16_t>{devsim::kAttrLogHeld};
                                                 }).empty();
    };
    KRV_TICKET answer = nullptr;

    KRV_TICKET asText = NewTicket();
    SetText(asText, kJobNumbers, "3");
    SetSInt32(asText, "Quellan.LogRequireCount", 3);
    EXPECT_EQ(GetInfo(handle, asText, &answer), -9591);
    EXPECT_TRUE(noLogRequest());

    EXPECT_EQ(GetInfo(handle, LogRequest({kJobNumbers}, -1, -1), &answer), 0) << "no write pointer and no count";
    EXPECT_TRUE(HoldsNoItem(answer));
    EXPECT_TRUE(noLogRequest());

    struct Case {
        const char* name;
        int32_t end;
        int32_t count;
    };
    for (const Case& c : {Case{"count 0", 5, 0}, Case{"end 0", 0, 3}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetInfo(handle, LogRequest({kJobNumbers}, c.end, c.count), &answer), 10553);
        EXPECT_TRUE(noLogRequest());
        EXPECT_EQ(ClassItems(answer, "JobLog-"), std::vector<std::string>{});
    }

    // An empty log: nothing written, and no channel opened for it.
    EXPECT_EQ(GetInfo(handle, LogRequest({kServiceNumbers}, 5, 3), &answer), 0);
    EXPECT_EQ(log().count(Op::Reserve), 0u);
    EXPECT_EQ(AnswerSInt32List(answer, kServiceNumbers), std::nullopt);
    EXPECT_EQ(ClassItems(answer, "SVCLog-"), std::vector<std::string>{});
    ExpectChannelReleased();
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2LogTest, TheWindowAskedOfTheDevice) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    AddJobRecords(50);
    struct Case {
        int32_t end;
        int32_t count;
        std::vector<uint32_t> asked;  // first, number
        size_t answered;
    };
    const Case cases[] = {
        {40, 100, {1, 40}, 40},
        {200, 10, {191, 10}, 0},
        {50, 3, {48, 3}, 3},
        {2, 5, {1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("end " + std::to_string(c.end) + ", count " + std::to_string(c.count));
        KRV_TICKET answer = nullptr;
        EXPECT_EQ(GetInfo(handle, LogRequest({kJobNumbers}, c.end, c.count), &answer), 0);
        EXPECT_EQ(Attempts(), std::vector<std::vector<uint32_t>>{c.asked});
        EXPECT_EQ(ClassItems(answer, "JobLog-").size(), c.answered);
        ExpectChannelReleased();
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2LogTest, AfterElevenTheOldestRecordIsDroppedOnABindingMadeAnew) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    AddJobRecords(5);
    // The Bind, AcquireRecords2 and release calls of the channel, in order.
    const auto channelOps = [] {
        std::vector<Op> ops;
        for (const Op op : log().ops()) {
            if (op == Op::Reserve || op == Op::Bind || op == Op::AcquireRecords2 || op == Op::Unreserve) {
                ops.push_back(op);
            }
        }
        return ops;
    };
    KRV_TICKET answer = nullptr;

    device().on(Op::AcquireRecords2).callbackStatus(11).times(2);
    EXPECT_EQ(GetInfo(handle, LogRequest({kJobNumbers}, 5, 5), &answer), 0);
    EXPECT_EQ(Attempts(), (std::vector<std::vector<uint32_t>>{{1, 5}, {2, 4}, {3, 3}}));
    EXPECT_EQ(channelOps(), (std::vector<Op>{Op::Reserve, Op::Bind, Op::AcquireRecords2, Op::Bind, Op::AcquireRecords2,
                                             Op::Bind, Op::AcquireRecords2, Op::Unreserve}));
    // Every Bind is of the reservation's address, each a binding of its own.
    const std::array<uint8_t, 32> reserved = log().last(Op::Reserve)->address;
    std::vector<uint64_t> bindings;
    for (const devsim::LoggedCall& bind : log().filter([](const devsim::LoggedCall& c) { return c.op == Op::Bind; })) {
        EXPECT_EQ(bind.address, reserved);
        bindings.push_back(bind.binding);
    }
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_TRUE(bindings[0] != bindings[1] && bindings[1] != bindings[2]);
    EXPECT_EQ(ClassItems(answer, "JobLog-"), (std::vector<std::string>{"JobLog-3", "JobLog-4", "JobLog-5"}));
    EXPECT_EQ(AnswerSInt32List(answer, kJobNumbers), (std::vector<int32_t>{3, 4, 5}));
    ExpectChannelReleased();

    // 11 to every attempt: down to one record; the fetch's 11 is benign, and nothing is written.
    device().on(Op::AcquireRecords2).callbackStatus(11).always();
    EXPECT_EQ(GetInfo(handle, LogRequest({kJobNumbers}, 5, 5), &answer), 0);
    EXPECT_EQ(Attempts(), (std::vector<std::vector<uint32_t>>{{1, 5}, {2, 4}, {3, 3}, {4, 2}, {5, 1}}));
    EXPECT_EQ(ClassItems(answer, "JobLog-"), std::vector<std::string>{});
    EXPECT_EQ(AnswerSInt32List(answer, kJobNumbers), std::nullopt);
    ExpectChannelReleased();
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2LogTest, ARefusedRebindEndsTheFetchWithItsStatus) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    AddJobRecords(5);
    device().on(Op::AcquireRecords2).callbackStatus(11);
    device().on(Op::Bind).nth(2).status(16002);  // the channel's second Bind
    KRV_TICKET answer = nullptr;
    EXPECT_EQ(GetInfo(handle, LogRequest({kJobNumbers}, 5, 5), &answer), 16002);
    EXPECT_EQ(Attempts(), (std::vector<std::vector<uint32_t>>{{1, 5}}));
    EXPECT_EQ(log().count(Op::Unreserve), 1u);
    EXPECT_EQ(ClassItems(answer, "JobLog-"), std::vector<std::string>{});
    ExpectChannelReleased();
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2LogTest, FaultsOfTheLogChannel) {
    const KRV_HANDLE handle = OpenV2([](devsim::DeviceBuilder& b) { b.recordsPerBatch(2); });
    ASSERT_NE(handle, 0u);
    AddJobRecords(5);
    KRV_TICKET answer = nullptr;

    device().on(Op::Reserve).status(16001);
    EXPECT_EQ(GetInfo(handle, LogRequest({kJobNumbers}, 5, 5), &answer), 16001);
    EXPECT_EQ(log().count(Op::Bind), 0u);
    ExpectChannelReleased();

    // No batch ever comes: 20 once the wait of three records over IP has passed on the test clock.
    device().on(Op::AcquireRecords2).dropCallback();
    answer = NewTicket();
    {
        const uint64_t start = platform::NowMs();
        Pending pending(handle, LogRequest({kJobNumbers}, 5, 3), answer);
        EXPECT_EQ(pending.Deadline(), start + 30000);
        platform::TestClockAdvance(30000);
        EXPECT_EQ(pending.Finish(), 16115);
    }
    EXPECT_EQ(ClassItems(answer, "JobLog-"), std::vector<std::string>{});
    ExpectChannelReleased();

    // The client runs out of memory for the second batch: the records of the first are answered. The
    // client's arenas of this request: the Get2 of the write pointer (the request holds its key), the
    // Get2 of the records held, then the batches.
    net().failAlloc(4);
    EXPECT_EQ(GetInfo(handle, LogRequest({kJobNumbers}, 5, 5), &answer), 0);
    net().failAlloc(0);
    EXPECT_EQ(ClassItems(answer, "JobLog-"), (std::vector<std::string>{"JobLog-1", "JobLog-2"}));
    EXPECT_EQ(AnswerSInt32List(answer, kJobNumbers), (std::vector<int32_t>{1, 2}));
    ExpectChannelReleased();
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2LogTest, WhatEachRecordKeyIsWrittenFrom) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    // Record 1: no record time, no read mark, an empty name, a resource-total list of no entry, and a
    // submission time of month 13, which no conversion takes.
    device().appendLogRecord(devsim::kJobLog, {
                                                  {4, V::text(17, "")},
                                                  {6011, V::list8({})},
                                                  {9, V::time(2030, 13, 1, 6, 14, 0, 0, 0)},
                                                  {6015, V::u8(1)},
                                              });
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, LogRequest({kJobNumbers}, 1, 1), &answer), 0);
    EXPECT_EQ(ClassKeys(answer, "JobLog-1"),
              (std::vector<std::string>{
                  "Quellan.JobLogReadMark", "Quellan.JobLogName", "Quellan.JobLogDetailName", "Quellan.JobLogOwner",
                  "Quellan.JobLogNameCode", "Quellan.JobLogDetailNameCode", "Quellan.JobLogOwnerCode",
                  "Quellan.JobLogNameByData", "Quellan.JobLogDetailNameByData", "Quellan.JobLogOwnerByData",
                  "Quellan.JobLogSubmissionTime", "Quellan.JobLogUserID", "Quellan.JobLogCompleteState",
                  "Quellan.JobLogIdentifier", "Quellan.JobLogResTotalCount", "Quellan.JobLogImpressionCompleted"}));
    EXPECT_EQ(AnswerClassSInt32(answer, "JobLog-1", "Quellan.JobLogReadMark"), 0);
    EXPECT_EQ(AnswerClassText(answer, "JobLog-1", "Quellan.JobLogName"), "");
    EXPECT_EQ(AnswerClassData(answer, "JobLog-1", "Quellan.JobLogNameByData"), "");
    EXPECT_EQ(AnswerClassSInt32(answer, "JobLog-1", "Quellan.JobLogNameCode"), 17);
    EXPECT_EQ(AnswerClassSInt32(answer, "JobLog-1", "Quellan.JobLogResTotalCount"), 0);
    EXPECT_EQ(AnswerClassData(answer, "JobLog-1", "Quellan.JobLogSubmissionTime"),
              TimeBytes({2030, 13, 6, 1, 14, 0, 0, 0}));
    EXPECT_EQ(AnswerSInt32List(answer, kJobNumbers), std::vector<int32_t>{1});

    // A service-call record without its times.
    device().appendLogRecord(devsim::kServiceLog, {{23, V::u16(7)}});
    ASSERT_EQ(GetInfo(handle, LogRequest({kServiceNumbers}, 1, 1), &answer), 0);
    EXPECT_EQ(ClassKeys(answer, "SVCLog-1"),
              (std::vector<std::string>{"Quellan.ServiceCallLogObject", "Quellan.ServiceCallLogCodeType",
                                        "Quellan.ServiceCallLogCodeID", "Quellan.ServiceCallLogSubID",
                                        "Quellan.ServiceCallLogPosition"}));
    EXPECT_EQ(AnswerClassSInt32(answer, "SVCLog-1", "Quellan.ServiceCallLogObject"), 7);
    ExpectChannelReleased();
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2LogTest, BothHandlersWithoutMemory) {
    const KRV_HANDLE handle = OpenV2();
    ASSERT_NE(handle, 0u);
    // Small records, so that the walk stays short: a text, a time and a group of one entry each.
    device().appendLogRecord(devsim::kJobLog, {{4, V::text(0, "j")},
                                               {9, V::time(2030, 6, 1, 6, 14, 0, 0, 0)},
                                               {6011, V::list8({V::rec({V::u8(1), V::u32(5)})})}});
    device().appendLogRecord(devsim::kServiceLog,
                             {{6002, V::rec({V::time(2030, 6, 1, 6, 14, 0, 0, 0), V::time(2030, 6, 1, 6, 15, 0, 0, 0),
                                             V::u8(1), V::u8(1)})},
                              {6011, V::list8({V::rec({V::u8(1), V::u32(5)})})}});
    for (const char* numbers : {kJobNumbers, kServiceNumbers}) {
        SCOPED_TRACE(numbers);
        KRV_TICKET request = LogRequest({numbers}, 1, 1);
        // Runs that stopped inside a class item and still wrote the record numbers.
        unsigned stoppedWithNumbers = 0;
        const auto once = [&] {
            KRV_TICKET answer = nullptr;
            const KRV_STATUS created = KRV_TicketCreate(&answer);
            if (created != 0) {
                return created;
            }
            const KRV_STATUS result = KRV_AdminGetInfo(handle, request, answer);
            if (result == 15851) {
                platform::HeapFailOff();
                stoppedWithNumbers += AnswerSInt32List(answer, numbers) == std::vector<int32_t>{1} ? 1 : 0;
            }
            KRV_TicketDispose(answer);
            return result;
        };
        ASSERT_EQ(once(), 0);
        const uint64_t allocations = WalkAllocationFailures(
            [&] {
                const KRV_STATUS result = once();
                // 10554: the answer ticket itself; -32759: the wrapper's own out-of-memory.
                EXPECT_TRUE(result == 0 || result == 15851 || result == -108 || result == 10554 || result == -32759)
                    << result;
                ExpectChannelReleased();
                return result == 0;
            },
            FailedRuns::kMaySucceed);
        EXPECT_GE(allocations, 8u) << "a key of every class item at least";
        EXPECT_GT(stoppedWithNumbers, 0u);

        const int64_t blocks = platform::HeapLiveBlocks();
        for (unsigned n = 1; n <= 8; ++n) {
            SCOPED_TRACE("client allocation " + std::to_string(n) + " fails");
            net().failAlloc(n);
            const KRV_STATUS result = once();
            net().failAlloc(0);
            EXPECT_TRUE(result == 0 || result == -32759) << result;
            ExpectChannelReleased();
            EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
        }
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
