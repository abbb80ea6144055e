// The version-2 list frame over real tickets: the masks a request's class item gives by each column's
// kind, the implied code columns and the parameters of the job list, a class item absent or of another
// kind, the answer set into the request's dictionary and written back whole, and a column that cannot
// be made whole.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "LeakCheck.h"
#include "ObjRef.h"
#include "platform/heap.h"
#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/ValueUtil.h"
#include "plugin_v2/Xdmr2JobListKeys.h"
#include "plugin_v2/Xdmr2ListFrame.h"

namespace {

using plugin::ColumnType;

constexpr const char* kClass = "Quellan.JobList";

ObjRef Key(const char* text) { return ObjRef(StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding())); }

class Xdmr2ListFrameTest : public LeakCheckedTest {
protected:
    // What the frame's value kinds make once for the process, made before any count.
    static void SetUpTestSuite() {
        ObjHeader* ticket = NewTicket();
        Ask(ticket, "JobName", kUnknownCodeTextList);
        {
            Xdmr2ListFrame frame;
            uint32_t masks[3] = {};
            uint32_t ignored = 0;
            xdmr2ParseJobListRequest(frame, ticket, kClass, &masks[0], &masks[1], &masks[2], &ignored, &ignored,
                                     &ignored);
            const uint8_t text[] = {1, 'a'};
            const uint8_t* texts[] = {text};
            const platform::LocalTime times[] = {{}};
            const Xdmr2Bytes data[] = {Xdmr2Bytes(text)};
            const int32_t numbers[] = {1};
            frame.SetTexts(kXdmr2JobMask, kXdmr2JobName, texts, true);
            frame.SetTimeTexts(kXdmr2JobMask, kXdmr2JobTime, times);
            frame.SetTimeData(kXdmr2JobMask, kXdmr2JobTimeData, times);
            frame.SetData(kXdmr2JobMask, kXdmr2JobNameByData, data);
            frame.SetNumbers(kXdmr2JobMask, kXdmr2JobStatus, numbers);
            frame.SetNumber(kXdmr2JobMask, kXdmr2JobHandleCount, 1);
            frame.Write(ticket);
        }
        TicketDispose(ticket);
    }
    void SetUp() override {
        LeakCheckedTest::SetUp();
        request_ = NewTicket();
        answer_ = NewTicket();
    }
    void TearDown() override {
        TicketDispose(request_);
        TicketDispose(answer_);
        LeakCheckedTest::TearDown();
    }
    static ObjHeader* NewTicket() {
        ObjHeader* ticket = nullptr;
        EXPECT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &ticket), 0);
        return ticket;
    }
    static void Ask(ObjHeader* ticket, const char* column, UnknownTypeCode code) {
        ObjRef cls = Key(kClass);
        ObjRef key = Key(column);
        ASSERT_EQ(TicketSet2ClassUnknown(ticket, cls.obj, key.obj, code), 0);
    }
    static void AskNumbers(ObjHeader* ticket, const char* column, const std::vector<int32_t>& values) {
        ObjRef cls = Key(kClass);
        ObjRef key = Key(column);
        ASSERT_EQ(TicketSet2ClassSInt32Array(ticket, cls.obj, key.obj, values.data(), int32_t(values.size())), 0);
    }
    static void AskNumber(ObjHeader* ticket, const char* column, int32_t value) {
        ObjRef cls = Key(kClass);
        ObjRef key = Key(column);
        ASSERT_EQ(TicketSet2ClassSInt32(ticket, cls.obj, key.obj, value), 0);
    }
    // The column's elements: numbers as their value, texts and data as their bytes.
    static std::optional<std::vector<std::string>> Column(ObjHeader* ticket, const char* column) {
        ObjRef cls = Key(kClass);
        ObjRef key = Key(column);
        ObjHeader* array = nullptr;
        if (TicketGet2ClassArray(ticket, cls.obj, key.obj, &array) != 0 || !array) {
            return std::nullopt;
        }
        std::vector<std::string> out;
        for (uint32_t i = 0; i < ArrayGetCount(array); ++i) {
            ObjHeader* value = ArrayGetValueAt(array, int32_t(i));
            if (ObjGetTypeId(value) == kObjTypeData) {
                out.emplace_back(reinterpret_cast<const char*>(DataGetBytePtr(value)), DataGetLength(value));
            } else if (ObjGetTypeId(value) == kObjTypeString) {
                char text[300] = {};
                StrGetCString(value, text, sizeof text, StrSystemEncoding());
                out.emplace_back(text);
            } else {
                int32_t number = 0;
                NumGetValue(value, kNumSInt32, &number);
                out.push_back(std::to_string(number));
            }
        }
        ArrayReleaseDeep(array);
        return out;
    }

    ObjHeader* request_ = nullptr;
    ObjHeader* answer_ = nullptr;
};

TEST_F(Xdmr2ListFrameTest, TheMasksOfAJobListRequestByEachColumnsKind) {
    Ask(request_, "JobName", kUnknownCodeTextList);
    Ask(request_, "JobOwner", kUnknownCodeTextList);
    AskNumbers(request_, "JobHandle", {17, 18});
    Ask(request_, "JobStatus", kUnknownCodeSInt32List);
    Ask(request_, "ClientJobIDData", kUnknownCodeDataList);
    Ask(request_, "BinderOutput", kUnknownCodeSInt32List);
    Ask(request_, "DocumentCopy", kUnknownCodeSInt32List);
    AskNumber(request_, "FileBoxHandle", 5);
    // A text where the column's reader takes an array: not asked.
    Ask(request_, "JobReason", kUnknownCodeText);
    Xdmr2ListFrame frame;
    uint32_t job = 0;
    uint32_t binder = 0;
    uint32_t document = 0;
    uint32_t first = 0;
    uint32_t box = 0;
    uint32_t password = 77;
    ASSERT_EQ(xdmr2ParseJobListRequest(frame, request_, kClass, &job, &binder, &document, &first, &box, &password), 0);
    EXPECT_EQ(job, kXdmr2JobName | kXdmr2JobNameCode | kXdmr2JobOwner | kXdmr2JobOwnerCode | kXdmr2JobHandle |
                       kXdmr2JobStatus | kXdmr2ClientJobIDData);
    EXPECT_EQ(binder, kXdmr2BinderOutput);
    EXPECT_EQ(document, kXdmr2DocumentCopy);
    EXPECT_EQ(first, 17u);
    EXPECT_EQ(box, 5u);
    EXPECT_EQ(password, 0u) << "absent";
}

TEST_F(Xdmr2ListFrameTest, AbsentOrOfAnotherKind) {
    uint32_t masks[3] = {9, 9, 9};
    {
        Xdmr2ListFrame frame;
        EXPECT_EQ(xdmr2ParseJobListRequest(frame, request_, kClass, &masks[0], &masks[1], &masks[2], nullptr, nullptr,
                                           nullptr),
                  0);
        EXPECT_EQ(masks[0] | masks[1] | masks[2], 0u);
        EXPECT_EQ(frame.Write(answer_), -50) << "no dictionary to write";
    }
    ObjRef cls = Key(kClass);
    ObjRef text = Key("text");
    ASSERT_EQ(TicketSetString(request_, cls.obj, text.obj), 0);
    Xdmr2ListFrame frame;
    uint32_t mask = 9;
    EXPECT_EQ(xdmr2ParseCalibrationListRequest(frame, request_, kClass, &mask), -9591);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(xdmr2ParseCalibrationListRequest(frame, request_, kClass, nullptr), -50);
}

TEST_F(Xdmr2ListFrameTest, TheAnswerIsTheRequestsClassItemWithItsColumnsSet) {
    Ask(request_, "JobName", kUnknownCodeTextList);
    Ask(request_, "JobNameByData", kUnknownCodeDataList);
    Ask(request_, "JobTime", kUnknownCodeTextList);
    AskNumber(request_, "Other", 99);
    Xdmr2ListFrame frame;
    uint32_t masks[3] = {};
    ASSERT_EQ(xdmr2ParseJobListRequest(frame, request_, kClass, &masks[0], &masks[1], &masks[2], nullptr, nullptr,
                                       nullptr),
              0);
    const uint8_t name[] = {3, 'a', 'b', 'c'};
    const uint8_t empty[] = {0};
    const uint8_t* names[] = {name, empty};
    ASSERT_EQ(frame.SetTexts(kXdmr2JobMask, kXdmr2JobName, names, true), 0);
    const Xdmr2Bytes data[] = {Xdmr2Bytes(name + 1, 3), Xdmr2Bytes()};
    ASSERT_EQ(frame.SetData(kXdmr2JobMask, kXdmr2JobNameByData, data), 0);
    const int32_t codes[] = {17, 17};
    ASSERT_EQ(frame.SetNumbers(kXdmr2JobMask, kXdmr2JobNameCode, codes), 0) << "implied, not in the request";
    const platform::LocalTime times[] = {{2006, 12, 2, 5, 13, 45, 30, 500}, {}};
    ASSERT_EQ(frame.SetTimeData(kXdmr2JobMask, kXdmr2JobTimeData, times), 0);
    EXPECT_EQ(frame.SetNumber(kXdmr2BinderMask, 0x80, 1), -50) << "no such column";
    ASSERT_EQ(frame.Write(answer_), 0);
    EXPECT_EQ(Column(answer_, "JobName"), (std::vector<std::string>{"abc", "UNKNOWN"}));
    EXPECT_EQ(Column(answer_, "JobNameByData"), (std::vector<std::string>{"abc", ""}));
    EXPECT_EQ(Column(answer_, "JobNameCode"), (std::vector<std::string>{"17", "17"}));
    const auto timeData = Column(answer_, "JobTimeData");
    ASSERT_TRUE(timeData);
    ASSERT_EQ(timeData->size(), 2u);
    EXPECT_EQ((*timeData)[0], std::string(reinterpret_cast<const char*>(&times[0]), 16));
    EXPECT_EQ(Column(answer_, "JobTime"), (std::vector<std::string>{"UNKNOWN"})) << "not set: the request's own";
    ObjRef cls = Key(kClass);
    ObjRef other = Key("Other");
    int32_t value = 0;
    EXPECT_EQ(TicketGet2ClassSInt32(answer_, cls.obj, other.obj, &value), 0);
    EXPECT_EQ(value, 99);
}

TEST_F(Xdmr2ListFrameTest, AColumnWithAnElementThatCannotBeMadeIsNotSet) {
    Ask(request_, "JobStatus", kUnknownCodeSInt32List);
    Xdmr2ListFrame frame;
    uint32_t masks[3] = {};
    ASSERT_EQ(xdmr2ParseJobListRequest(frame, request_, kClass, &masks[0], &masks[1], &masks[2], nullptr, nullptr,
                                       nullptr),
              0);
    const int32_t statuses[] = {3, 4, 5};
    EXPECT_EQ(frame.SetElements(kXdmr2JobMask, kXdmr2JobStatus, 3,
                                [&](size_t i) {
                                    return i == 1 ? static_cast<ObjHeader*>(nullptr)
                                                  : NumCreate(ObjDefaultAllocator(), kNumSInt32, &statuses[i]);
                                }),
              -108);
    ASSERT_EQ(frame.Write(answer_), 0);
    EXPECT_EQ(Column(answer_, "JobStatus"), (std::vector<std::string>{std::to_string(INT32_MIN)}))
        << "the request's own, no row moved up";
}

}  // namespace
