// The job-log and service-call-log records: every attribute of a log answer decoded into its field,
// the counted groups and their arrays, answers whose counts and lengths lie, and memory running out
// while a list is read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AnswerBytes.h"
#include "FailureWalk.h"
#include "LeakCheck.h"
#include "platform/timeclock.h"
#include "plugin_v2/Xdmr2LogRecords.h"

namespace {

// Encodes log answers byte by byte, hands them to the job-log and service-log readers, and checks
// the linked list that comes back. A test builds an answer with AnswerBytes, reads it through
// ExactAnswer into a head pointer, walks or counts the records and frees the list. A failed read
// must leave the head null. The fixture fixes the clock and a zone of 540 minutes, so the expected
// local times do not depend on the machine, and the leak-checking base sees whatever a read or a
// free leaves behind.
class Xdmr2LogRecordsTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        platform::TestClockSet(0, platform::LocalTime{});
        platform::TestClockSetZone(540);
    }
    void TearDown() override {
        // The test clock goes off before the base class tears down, the reverse of the order in
        // SetUp.
        platform::TestClockOff();
        LeakCheckedTest::TearDown();
    }

    // The first byte is the length and the text starts at the second, so the bytes 3, 'a', 'b',
    // 'c' give "abc". No terminator is looked for.
    static std::string Text(const uint8_t* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }
    static std::vector<uint32_t> Column(const uint32_t* values, uint32_t count) {
        // A null column gives an empty vector whatever the count, so a missing array shows up as a
        // failed comparison, not as a read through null.
        return values ? std::vector<uint32_t>(values, values + count) : std::vector<uint32_t>{};
    }
    // Compares the whole structure bytewise, so the day of week and the smallest time unit have to
    // match as well as the date and hour.
    static bool Same(const platform::LocalTime& a, const platform::LocalTime& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
};

// A job-log record carrying every attribute of the job log, and one unknown attribute.
AnswerBytes FullJobRecord(uint32_t number) {
    AnswerBytes record;
    // The record number, then the number of attributes that follow. The 19 has to match the
    // Attribute calls below, the unknown 9999 included: with a smaller count the reader would take
    // the leftover attributes for the start of the next record.
    record.U32(number).U16(19);
    record.Attribute(6001, AnswerBytes().Date(2030, 6, 1, 6, 14, 30, 0, 0).U8(3));
    record.Attribute(6003, AnswerBytes().U8(1));
    // Longer than the field on purpose. A coded name is a 16-bit code, a length byte and the text.
    record.Attribute(4, AnswerBytes().Coded(std::string(40, 'N'), 17));
    record.Attribute(279, AnswerBytes().Coded("detail", 0));
    record.Attribute(6, AnswerBytes().Coded("owner", 5));
    AnswerBytes id;
    // Each byte holds its own index, so checking the first and the last one shows that all 64
    // arrived in place.
    for (uint32_t i = 0; i < 64; ++i) {
        id.U8(i);
    }
    record.Attribute(280, id);
    record.Attribute(9, AnswerBytes().Date(2030, 6, 1, 6, 14, 0, 0, 0));
    record.Attribute(20, AnswerBytes().U32(77));
    record.Attribute(29, AnswerBytes().Date(2030, 6, 1, 6, 14, 1, 0, 0));
    record.Attribute(30, AnswerBytes().Date(2030, 6, 1, 6, 14, 2, 0, 0));
    record.Attribute(6004, AnswerBytes().U8(2));
    record.Attribute(24, AnswerBytes().U32(0x01020304));
    // A group is a count byte followed by whole entries, here (1, 100) and (2, 0xFFFFFFFF). The
    // reader turns these rows into columns: {1, 2} and {100, 0xFFFFFFFF}. The largest 32-bit value
    // shows that nothing is narrowed or given a sign.
    record.Attribute(6011, AnswerBytes().U8(2).U8(1).U32(100).U8(2).U32(0xFFFFFFFF));
    record.Attribute(6012, AnswerBytes().U8(1).U8(9).U8(8).U8(7).U8(6).U32(500));
    // Thirteen bytes: 1 + 1 + 2 + 4 + 4 + 1. It has no count in front, being a single set of
    // values and not a group.
    record.Attribute(2029, AnswerBytes().U8(1).U8(2).U16(0x0304).U32(2100).U32(2970).U8(1));
    record.Attribute(277, AnswerBytes().U32(12));
    record.Attribute(6020, AnswerBytes().U8(1).U8(3).U32(1000).U8(2));
    record.Attribute(320, AnswerBytes().U8(2).U8(1).U8(50).U8(4).U8(200));
    // No field belongs to this one. The reader has to step over it by its length, and the second
    // record in the answer can be found only if it does.
    record.Attribute(9999, AnswerBytes().U32(1));
    return record;
}

TEST_F(Xdmr2LogRecordsTest, EveryJobLogAttributeReachesItsField) {
    AnswerBytes answer;
    // Two records, because an attribute skipped by the wrong length in the first would spoil the
    // number of the second.
    answer.U16(2).Raw(FullJobRecord(98).bytes()).Raw(FullJobRecord(99).bytes());
    const ExactAnswer exact(answer);
    Xdmr2JobLogRecord* head = nullptr;
    ASSERT_EQ(xdmr2ReadJobLogRecords(exact.data(), exact.size(), &head), 0);
    ASSERT_EQ(xdmr2CountLogRecords(head), 2u);
    const Xdmr2JobLogRecord& r = *head;
    EXPECT_EQ(r.recordNumber, 98u);
    EXPECT_EQ(xdmr2NextJobLogRecord(head)->recordNumber, 99u);
    EXPECT_EQ(xdmr2NextJobLogRecord(xdmr2NextJobLogRecord(head)), nullptr);
    EXPECT_EQ(xdmr2NextJobLogRecord(nullptr), nullptr);

    // Times in local time (the zone is 9 hours ahead), the day of week recomputed.
    EXPECT_EQ(r.recordTimeMark, 1);
    EXPECT_TRUE(Same(r.recordTime, platform::LocalTime{2030, 6, 6, 1, 23, 30, 0, 0}));
    EXPECT_EQ(r.recordFormat, 3u);
    EXPECT_EQ(r.readMark, 1u);
    // The 40-byte name is cut to 32, and the attribute after it is read after all 40.
    EXPECT_EQ(Text(r.jobName), std::string(32, 'N'));
    EXPECT_EQ(r.jobNameCode, 17u);
    EXPECT_EQ(Text(r.detailName), "detail");
    EXPECT_EQ(r.detailNameCode, 0u);
    EXPECT_EQ(Text(r.owner), "owner");
    EXPECT_EQ(r.ownerCode, 5u);
    EXPECT_EQ(r.clientJobIdMark, 1);
    EXPECT_EQ(r.clientJobId[0], 0);
    EXPECT_EQ(r.clientJobId[63], 63);
    EXPECT_EQ(r.submissionTimeMark, 1);
    EXPECT_EQ(r.submissionTime.hour, 23);
    EXPECT_EQ(r.processingTimeMark, 1);
    EXPECT_EQ(r.processingTime.minute, 1);
    EXPECT_EQ(r.completionTimeMark, 1);
    EXPECT_EQ(r.completionTime.minute, 2);
    EXPECT_EQ(r.userId, 77u);
    EXPECT_EQ(r.completionState, 2u);
    EXPECT_EQ(r.identifier, 0x01020304u);
    // Groups: every column widened to u32.
    EXPECT_EQ(r.resourceTotals.mark, 1);
    ASSERT_EQ(r.resourceTotals.count, 2u);
    EXPECT_EQ(Column(r.resourceTotals.columns[0], 2), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(Column(r.resourceTotals.columns[1], 2), (std::vector<uint32_t>{100, 0xFFFFFFFF}));
    ASSERT_EQ(r.resourceDetails.count, 1u);
    // One entry spread over five columns, so each column has a single element and the columns
    // follow the order of the entry's bytes: 9, 8, 7, 6, then the 32-bit 500.
    for (uint32_t c = 0; c < 5; ++c) {
        EXPECT_EQ(r.resourceDetails.columns[c][0], (std::vector<uint32_t>{9, 8, 7, 6, 500}[c])) << c;
    }
    EXPECT_EQ(r.mediumMark, 1);
    EXPECT_EQ(r.mediumType, 1u);
    EXPECT_EQ(r.mediumColor, 2u);
    EXPECT_EQ(r.mediumSize, 0x0304u);
    EXPECT_EQ(r.mediumWidth, 2100u);
    EXPECT_EQ(r.mediumHeight, 2970u);
    EXPECT_EQ(r.mediumOrientation, 1u);
    EXPECT_EQ(r.impressionsCompleted, 12u);
    ASSERT_EQ(r.inkUse.count, 1u);
    EXPECT_EQ(r.inkUse.columns[0][0], 3u);
    EXPECT_EQ(r.inkUse.columns[1][0], 1000u);
    EXPECT_EQ(r.inkUse.columns[2][0], 2u);
    ASSERT_EQ(r.inkDensity.count, 2u);
    EXPECT_EQ(Column(r.inkDensity.columns[0], 2), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(Column(r.inkDensity.columns[1], 2), (std::vector<uint32_t>{50, 200}));
    xdmr2FreeJobLogRecords(head);
    // Freeing an empty list has to be harmless, since a failed read leaves the caller with a null
    // head.
    xdmr2FreeJobLogRecords(nullptr);
}

TEST_F(Xdmr2LogRecordsTest, ServiceCallRecordsAndEmptyAnswers) {
    AnswerBytes answer;
    // One record, number 7, with five attributes. The fifth, attribute 1, has an empty value, so a
    // length of 0 is read as well.
    answer.U16(1).U32(7).U16(5);
    answer.Attribute(6002, AnswerBytes()
                               .Date(2030, 6, 1, 6, 14, 30, 0, 0)
                               .Date(2030, 6, 1, 6, 15, 0, 0, 0)
                               .U8(4)
                               .U8(1));
    answer.Attribute(23, AnswerBytes().U16(601));
    answer.Attribute(6011, AnswerBytes().U8(0));
    answer.Attribute(6015, AnswerBytes().U8(2).U32(1234).U32(5).U8(9));
    answer.Attribute(1, AnswerBytes());
    const ExactAnswer exact(answer);
    Xdmr2ServiceLogRecord* head = nullptr;
    ASSERT_EQ(xdmr2ReadServiceLogRecords(exact.data(), exact.size(), &head), 0);
    ASSERT_EQ(xdmr2CountServiceLogRecords(head), 1u);
    EXPECT_EQ(head->recordNumber, 7u);
    EXPECT_EQ(head->timesMark, 1);
    EXPECT_EQ(head->recordTime.hour, 23);
    // 15:00 on the 1st plus nine hours is 24:00, which has to carry into the 2nd at hour 0.
    EXPECT_EQ(head->revertTime.day, 2);
    EXPECT_EQ(head->revertTime.hour, 0);
    EXPECT_EQ(head->state, 4u);
    EXPECT_EQ(head->format, 1u);
    EXPECT_EQ(head->object, 601u);
    // A group of no entry is present, with no arrays.
    EXPECT_EQ(head->resourceTotals.mark, 1);
    EXPECT_EQ(head->resourceTotals.count, 0u);
    EXPECT_EQ(head->resourceTotals.columns[0], nullptr);
    EXPECT_EQ(head->codeType, 2u);
    EXPECT_EQ(head->codeId, 1234u);
    EXPECT_EQ(head->subId, 5u);
    EXPECT_EQ(head->position, 9u);
    EXPECT_EQ(xdmr2NextServiceLogRecord(head), nullptr);
    xdmr2FreeServiceLogRecords(head);

    // A record count of 0: an empty list; the head is cleared first.
    const ExactAnswer none(AnswerBytes().U16(0));
    // Any non-null value would do here. It makes the null check below prove that the reader wrote
    // the head, even with no record to read.
    head = reinterpret_cast<Xdmr2ServiceLogRecord*>(&head);
    EXPECT_EQ(xdmr2ReadServiceLogRecords(none.data(), none.size(), &head), 0);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(xdmr2CountServiceLogRecords(nullptr), 0u);
    Xdmr2JobLogRecord* jobs = nullptr;
    // Both null cases give -50: no bytes, although the size says 4, and nowhere to put the head.
    EXPECT_EQ(xdmr2ReadJobLogRecords(nullptr, 4, &jobs), -50);
    EXPECT_EQ(xdmr2ReadJobLogRecords(none.data(), none.size(), nullptr), -50);
}

TEST_F(Xdmr2LogRecordsTest, AnAttributeSentTwiceKeepsItsLastValue) {
    AnswerBytes answer;
    // Both attributes of this record are 6011. The second value replaces the first and is not
    // added to it: the count becomes 2, not 3, and the second column is {6, 7} without the 5.
    answer.U16(1).U32(1).U16(2);
    answer.Attribute(6011, AnswerBytes().U8(1).U8(1).U32(5));
    answer.Attribute(6011, AnswerBytes().U8(2).U8(2).U32(6).U8(3).U32(7));
    const ExactAnswer exact(answer);
    Xdmr2JobLogRecord* head = nullptr;
    ASSERT_EQ(xdmr2ReadJobLogRecords(exact.data(), exact.size(), &head), 0);
    ASSERT_EQ(head->resourceTotals.count, 2u);
    EXPECT_EQ(Column(head->resourceTotals.columns[1], 2), (std::vector<uint32_t>{6, 7}));
    xdmr2FreeJobLogRecords(head);  // the arrays of the first value were freed by the second
}

TEST_F(Xdmr2LogRecordsTest, CountsAndLengthsBeyondTheBytesGiveNineAndNoList) {
    struct Case {
        const char* name;
        AnswerBytes answer;
    };
    // Wraps a value as the only attribute of the only record, so that the value itself is the one
    // thing wrong with the answer.
    const auto one = [](uint16_t id, const AnswerBytes& value) {
        return AnswerBytes().U16(1).U32(1).U16(1).Attribute(id, value);
    };
    std::vector<Case> cases;
    cases.push_back({"no record count", AnswerBytes().U8(1)});
    cases.push_back({"a record count and no record", AnswerBytes().U16(1)});
    cases.push_back({"two records, one sent", AnswerBytes().U16(2).Raw(FullJobRecord(1).bytes())});
    cases.push_back({"an attribute count beyond the attributes", AnswerBytes().U16(1).U32(1).U16(2).Attribute(20, AnswerBytes().U32(1))});
    // The attribute claims 8 bytes and 4 follow.
    cases.push_back({"an attribute length beyond the answer", AnswerBytes().U16(1).U32(1).U16(1).U16(20).U16(8).U32(1)});
    // Two entries of 5 bytes are promised. The first is whole, the second stops after its first
    // byte.
    cases.push_back({"a group of n entries beyond its value", one(6011, AnswerBytes().U8(2).U8(1).U32(1).U8(2))});
    cases.push_back({"an ink group one byte short", one(6020, AnswerBytes().U8(1).U8(1).U32(1))});
    cases.push_back({"a medium of 12 bytes", one(2029, AnswerBytes().U8(1).U8(2).U16(3).U32(4).U32(5))});
    // A date takes 8 bytes, so this one lacks its last.
    cases.push_back({"a time of 7 bytes", one(9, AnswerBytes().U32(1).U16(1).U8(1))});
    // Code 0, then a text length of 5 with a single character behind it.
    cases.push_back({"a name whose text the value does not hold", one(4, AnswerBytes().U16(0).U8(5).U8('a'))});
    cases.push_back({"a client job identifier of 63 bytes", one(280, AnswerBytes().Raw(std::vector<uint8_t>(63, 1)))});
    cases.push_back({"a record time without its format", one(6001, AnswerBytes().Date(2030, 1, 1, 0, 0, 0, 0, 0))});
    // The records before the fault are freed with the list.
    AnswerBytes later = AnswerBytes().U16(2).Raw(FullJobRecord(1).bytes()).U32(2).U16(1);
    // The first record is complete, with its arrays already allocated, when this group turns out
    // to hold 1 of the 8 bytes of its entry. Returning 9 is not enough: the first record has to be
    // released too.
    later.Attribute(6012, AnswerBytes().U8(1).U8(1));
    cases.push_back({"a fault in the second record", later});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExactAnswer exact(c.answer);
        // Starts non-null, so the check for null below shows that the failed read cleared it.
        Xdmr2JobLogRecord* head = reinterpret_cast<Xdmr2JobLogRecord*>(&head);
        EXPECT_EQ(xdmr2ReadJobLogRecords(exact.data(), exact.size(), &head), 9);
        EXPECT_EQ(head, nullptr);
    }
    const struct {
        const char* name;
        AnswerBytes answer;
    } services[] = {
        {"a service time pair one byte short", AnswerBytes().U16(1).U32(1).U16(1).Attribute(6002, AnswerBytes().Raw(std::vector<uint8_t>(17, 0)))},
        {"a code of 9 bytes", AnswerBytes().U16(1).U32(1).U16(1).Attribute(6015, AnswerBytes().U8(1).U32(2).U32(3))},
        {"an object of 1 byte", AnswerBytes().U16(1).U32(1).U16(1).Attribute(23, AnswerBytes().U8(1))},
    };
    for (const auto& c : services) {
        SCOPED_TRACE(c.name);
        const ExactAnswer exact(c.answer);
        Xdmr2ServiceLogRecord* head = nullptr;
        EXPECT_EQ(xdmr2ReadServiceLogRecords(exact.data(), exact.size(), &head), 9);
        EXPECT_EQ(head, nullptr);
    }
}

TEST_F(Xdmr2LogRecordsTest, MemoryRunningOutFailsTheReadAndFreesTheList) {
    AnswerBytes answer;
    answer.U16(3).Raw(FullJobRecord(1).bytes()).Raw(FullJobRecord(2).bytes()).Raw(FullJobRecord(3).bytes());
    const ExactAnswer exact(answer);
    // Three records and their twelve arrays each.
    const uint64_t allocations = WalkAllocationFailures([&] {
        Xdmr2JobLogRecord* head = nullptr;
        const int32_t result = xdmr2ReadJobLogRecords(exact.data(), exact.size(), &head);
        if (result != 0) {
            EXPECT_EQ(result, -108);
            EXPECT_EQ(head, nullptr);
            return false;
        }
        EXPECT_EQ(xdmr2CountLogRecords(head), 3u);
        xdmr2FreeJobLogRecords(head);
        return true;
    });
    // Per record, one allocation for the record and one for each column: 2 for 6011, 5 for 6012, 3
    // for 6020 and 2 for 320, so 13, and 39 for three records. A column added to a group changes
    // this number.
    EXPECT_EQ(allocations, 3u * 13u);

    AnswerBytes service;
    service.U16(1).U32(1).U16(1).Attribute(6011, AnswerBytes().U8(1).U8(1).U32(1));
    const ExactAnswer exactService(service);
    EXPECT_EQ(WalkAllocationFailures([&] {
                  Xdmr2ServiceLogRecord* head = nullptr;
                  const int32_t result = xdmr2ReadServiceLogRecords(exactService.data(), exactService.size(), &head);
                  // Freed before the result is looked at, which works for a failed run because the
                  // head is then null. The three allocations are the record and the two columns of
                  // 6011.
                  xdmr2FreeServiceLogRecords(head);
                  return result == 0;
              }),
              3u);
}

}  // namespace
