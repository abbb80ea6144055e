// The input trays, output bins, finishing, finisher, file boxes, forms and calibration data of version-1
// devices as a host reads them: the built-in profile, devices built for the older tray and bin
// attributes, the finishing and file-box models, and answers that cannot be used.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AdminSessionFixture.h"
#include "devsim/profile_values.h"
#include "devsim/value.h"
#include "plist/Ticket.h"
#include "plist/TrayBinTables.h"

namespace {

using devsim::Op;
namespace V = devsim::V;
using Names = std::vector<std::string>;
using Numbers = std::vector<int32_t>;

constexpr const char* kTrays = "Quellan.InputTrayList";
constexpr const char* kBins = "Quellan.OutputBinList";
constexpr const char* kFinishing = "Quellan.FinishingList";
constexpr const char* kFileBoxes = "Quellan.FileBoxList";
constexpr const char* kForms = "Quellan.DeviceFormList";
constexpr const char* kCalibration = "Quellan.CalibrationHandleList";

// The finishing names and the keys of the tray and bin tables are constant strings, made once for the
// process: made here, before any count.
void WarmNames() {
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
    TicketDispose(ticket);
}

class V1TraysListsTest : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        WarmNames();
    }
    // A request of one class item naming the columns (as "UNKNOWN" values of their codes).
    KRV_TICKET AskColumns(const char* classKey, const std::vector<std::pair<const char*, UnknownTypeCode>>& columns) {
        KRV_TICKET request = NewTicket();
        for (const auto& [column, code] : columns) {
            SetClassUnknown(request, classKey, column, code);
        }
        return request;
    }
    // GetInfo of the request on a fresh answer, the log cleared first: the result, the answer in *answer.
    KRV_STATUS GetInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET* answer) {
        *answer = NewTicket();
        log().clear();
        return KRV_AdminGetInfo(handle, request, *answer);
    }
    static bool Answered(KRV_TICKET answer, const char* key) {
        return DescribeTicket(answer).find(key) != std::string::npos;
    }
    // The data elements of a list inside a class item.
    static std::optional<std::vector<std::string>> ClassDataList(KRV_TICKET ticket, const char* classKey,
                                                                 const char* key) {
        KRV_ARRAY array = nullptr;
        if (KRV_TicketGet2ClassArray(ticket, classKey, key, &array) != 0) {
            return std::nullopt;
        }
        std::vector<std::string> out;
        for (uint32_t i = 0; i < KRV_ArrayGetCount(array); ++i) {
            std::array<char, 256> buffer{};
            int32_t size = static_cast<int32_t>(buffer.size());
            if (KRV_ArrayGetData(array, i, buffer.data(), &size) != 0) {
                size = -1;
            }
            out.emplace_back(size < 0 ? "<fail>" : std::string(buffer.data(), static_cast<size_t>(size)));
        }
        KRV_ArrayDispose(array);
        return out;
    }
    static size_t Methods(uint16_t method) {
        return log().filter([&](const devsim::LoggedCall& c) { return c.op == Op::ExecuteMethod && c.method == method; })
            .size();
    }
    static size_t Reads(uint16_t attribute) {
        return log().filter([&](const devsim::LoggedCall& c) {
                        return c.op == Op::ListAttributes && c.attributes == std::vector<uint16_t>{attribute};
                    })
            .size();
    }
};

TEST_F(V1TraysListsTest, TheBuiltInTraysAnswerEveryColumnWhenOnlyTheNameIsAsked) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, AskColumns(kTrays, {{"TrayName", kUnknownCodeTextList}}), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32(answer, kTrays, "Quellan.TrayCount"), 3);
    EXPECT_EQ(AnswerClassTextList(answer, kTrays, "Quellan.TrayName"), (Names{"Tray 1", "Tray 2", "Bypass"}));
    struct Column {
        const char* key;
        Numbers values;
    };
    const Column columns[] = {
        {"Quellan.TrayNumber", {1, 2, 10}},
        {"Quellan.TrayType", {2, 2, 4}},
        {"Quellan.TrayOrientation", {0, 1, 3}},
        {"Quellan.TrayAlias", {1, 2, 101}},  // the first alias byte; an empty alias keeps the default
        {"Quellan.TrayMaxCountCapacity", {250, 500, 100}},
        {"Quellan.MediumType", {3, 1, 5}},
        {"Quellan.MediumColor", {1, 2, 255}},
        {"Quellan.MediumOrientation", {1, 0, 3}},
        {"Quellan.MediumSizeID", {4, 5, 0}},
        {"Quellan.MediumSizeWidth", {2100, 2159, 0}},
        {"Quellan.MediumSizeHeight", {2970, 2794, 0}},
        {"Quellan.MediumLinger", {80, 40, 0}},
        {"Quellan.MediumCodeType", {2, 0, 3}},
        {"Quellan.MediumTypeEx", {7, 1, 12}},
    };
    for (const Column& column : columns) {
        EXPECT_EQ(AnswerClassSInt32List(answer, kTrays, column.key), column.values) << column.key;
    }
    EXPECT_EQ(AnswerClassTextList(answer, kTrays, "Quellan.AutoCassette"), (Names{"false", "false", "false"}));
    EXPECT_EQ(AnswerClassTextList(answer, kTrays, "Quellan.IsMediumEx"), (Names{"true", "false", "true"}));
    EXPECT_EQ(AnswerClassTextList(answer, kTrays, "Quellan.MediumName"), (Names{"", "", ""}));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1TraysListsTest, TheBuiltInBinsWithTheirCharacteristic) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle,
                      AskColumns(kBins, {{"BinName_Characteristic", kUnknownCodeText}, {"BinName", kUnknownCodeTextList}}),
                      &answer),
              0);
    EXPECT_EQ(Methods(0x2010), 1u);
    EXPECT_EQ(AnswerClassText(answer, kBins, "Quellan.BinName_Characteristic"), "static");
    EXPECT_EQ(AnswerClassSInt32(answer, kBins, "Quellan.BinCount"), 2);
    EXPECT_EQ(AnswerClassTextList(answer, kBins, "Quellan.BinName"), (Names{"Face down", "Face up"}));
    EXPECT_EQ(AnswerClassTextList(answer, kBins, "Quellan.BinNameEnable"), (Names{"true", "true"}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kBins, "Quellan.BinNumber"), (Numbers{1, 2}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kBins, "Quellan.BinType"), (Numbers{1, 2}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kBins, "Quellan.BinAlias"), (Numbers{3, 0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kBins, "Quellan.MaxCountCapacity"), (Numbers{500, 100}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kBins, "Quellan.BinLinger"), (Numbers{20, 0}));

    // Without the characteristic asked, no named setting is queried and it answers "UNKNOWN".
    ASSERT_EQ(GetInfo(handle, AskColumns(kBins, {{"BinNumber", kUnknownCodeSInt32List}}), &answer), 0);
    EXPECT_EQ(Methods(0x2010), 0u);
    EXPECT_EQ(AnswerClassText(answer, kBins, "Quellan.BinName_Characteristic"), "UNKNOWN");
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1TraysListsTest, TheBuiltInFinishingFinisherFileBoxesFormsAndCalibration) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = NewTicket();
    SetUnknown(request, kFinishing, kUnknownCodeTextList);
    SetUnknown(request, "Quellan.FinisherName", kUnknownCodeText);
    SetUnknown(request, "Quellan.FinisherType", kUnknownCodeSInt32);
    SetUnknown(request, "Quellan.FinisherBinCount", kUnknownCodeSInt32);
    SetUnknown(request, "Quellan.FinisherPunchType", kUnknownCodeSInt32);
    SetClassUnknown(request, kFileBoxes, "FileBoxListCount", kUnknownCodeSInt32);
    SetClassUnknown(request, kFileBoxes, "FileBoxNumber", kUnknownCodeSInt32List);
    SetClassUnknown(request, kFileBoxes, "FileBoxHandle", kUnknownCodeSInt32List);
    SetClassUnknown(request, kFileBoxes, "FileBoxName", kUnknownCodeTextList);
    SetClassUnknown(request, kForms, "DeviceFormListCount", kUnknownCodeSInt32);
    SetClassUnknown(request, kForms, "DeviceFormHandle", kUnknownCodeSInt32List);
    SetClassUnknown(request, kForms, "DeviceFormName", kUnknownCodeTextList);
    SetClassUnknown(request, kForms, "DeviceFormNameTime", kUnknownCodeDataList);
    SetClassUnknown(request, kCalibration, "CalibrationHandleCount", kUnknownCodeSInt32);
    for (const char* column : {"CalibrationHandle", "CalibrationDataSize",
                               "CalibrationCharacteristic", "CalibrationHalftoneType"}) {
        SetClassUnknown(request, kCalibration, column, kUnknownCodeSInt32List);
    }
    for (const char* column : {"CalibrationTimeStamp", "CalibrationYellowDHalf", "CalibrationMagentaDHalf",
                               "CalibrationCyanDHalf", "CalibrationBlackDHalf", "CalibrationCyanDHalfLite"}) {
        SetClassUnknown(request, kCalibration, column, kUnknownCodeDataList);
    }
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, request, &answer), 0);
    EXPECT_EQ(AnswerTextList(answer, kFinishing), (Names{"staple", "punch", "folding", "inserter"}));
    EXPECT_EQ(AnswerText(answer, "Quellan.FinisherName"), "Finisher-A");
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherType"), 3);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherBinCount"), 2);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherPunchType"), 10);

    EXPECT_EQ(AnswerClassSInt32(answer, kFileBoxes, "FileBoxListCount"), 2);
    EXPECT_EQ(AnswerClassSInt32List(answer, kFileBoxes, "FileBoxNumber"), (Numbers{1, 2}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kFileBoxes, "FileBoxHandle"), (Numbers{0x03EA0101, 0x03EA0102}));
    EXPECT_EQ(AnswerClassTextList(answer, kFileBoxes, "FileBoxName"), (Names{"Scans", "Reports"}));

    EXPECT_EQ(AnswerClassSInt32(answer, kForms, "DeviceFormListCount"), 1);
    EXPECT_EQ(AnswerClassSInt32List(answer, kForms, "DeviceFormHandle"), (Numbers{0x0FA00001}));
    EXPECT_EQ(AnswerClassTextList(answer, kForms, "DeviceFormName"), (Names{"Invoice"}));
    // SYSTEMTIME 2026-03-05, Thursday, 14:30:15.250, the device's time as it came.
    const std::string time({'\xEA', '\x07', 3, 0, 4, 0, 5, 0, 14, 0, 30, 0, 15, 0, '\xFA', 0});
    EXPECT_EQ(ClassDataList(answer, kForms, "DeviceFormNameTime"), (Names{time}));

    EXPECT_EQ(AnswerClassSInt32(answer, kCalibration, "CalibrationHandleCount"), 2);
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationHandle"), (Numbers{0x03F50001, 0x03F50002}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationDataSize"), (Numbers{4096, 8192}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationCharacteristic"), (Numbers{1, 2}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationHalftoneType"), (Numbers{0x10001, 0x20001}));
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationTimeStamp"), (Names{time, time}));
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationYellowDHalf"), (Names{"Y1", "Y22"}));
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationMagentaDHalf"), (Names{"MM", "MM"}));
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationCyanDHalf"), (Names{"C", "C"}));
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationBlackDHalf"), (Names{"KKKK", "KKKK"}));
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationCyanDHalfLite"), (Names{"", ""}));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
