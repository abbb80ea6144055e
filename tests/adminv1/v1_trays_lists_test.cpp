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
#include "devsim/methods.h"
#include "devsim/profile_values.h"
#include "devsim/value.h"
#include "plist/Ticket.h"
#include "plist/TrayBinTables.h"

namespace {

using devsim::Op;
namespace V = devsim::V;
using Names = std::vector<std::string>;
using Numbers = std::vector<int32_t>;

// Tray and bin columns are asked by short name ("TrayName") but read back with the prefix
// ("Quellan.TrayName"), while the file-box, form and calibration columns carry the same short name
// both ways. The finishing key differs from the other five: it is a plain ticket item holding a
// text list, so it goes through SetUnknown and AnswerTextList, not through the class helpers.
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
    // The bin table is written once for characteristic 1 and once for 2, so that the constant
    // strings of either kind exist before a test runs.
    for (uint32_t characteristic : {1u, 2u}) {
        BinTableCreate(&bins, 0, characteristic);
        BinTableWriteToTicket(bins, ticket);
    }
    TicketDispose(ticket);
}

// The helpers fall into two groups: those that build a request and run it, and those that look at
// the answer or at the simulated device's call log. The log belongs to the fixture and not to a
// session, so what Methods and Reads count depends on when it was last cleared.
class V1TraysListsTest : public AdminSessionTest {
protected:
    // This static function hides the base's function of the same name, and the test framework
    // calls just the one it finds on the fixture, so the base's must be called by hand. It comes
    // first, since WarmNames relies on what the suite has set up.
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        WarmNames();
    }
    // A request of one class item naming the columns (as "UNKNOWN" values of their codes).
    KRV_TICKET AskColumns(const char* classKey, const std::vector<std::pair<const char*, UnknownTypeCode>>& columns) {
        // The column names go in without the prefix. The returned ticket stays open to more items,
        // and several tests add a second class or a plain key to it before asking.
        KRV_TICKET request = NewTicket();
        for (const auto& [column, code] : columns) {
            SetClassUnknown(request, classKey, column, code);
        }
        return request;
    }
    // GetInfo of the request on a fresh answer, the log cleared first: the result, the answer in *answer.
    KRV_STATUS GetInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET* answer) {
        *answer = NewTicket();
        // Opening the printer talks to the device too. Without this clear, those calls would be
        // mixed into the counts and read orders that the tests compare after GetInfo.
        log().clear();
        return KRV_AdminGetInfo(handle, request, *answer);
    }
    // Searches the printed form of the whole ticket for the key, which is enough to show that a
    // class was left out altogether. It is a plain substring search, so a key that begins another
    // key's name would be found there as well.
    static bool Answered(KRV_TICKET answer, const char* key) {
        return DescribeTicket(answer).find(key) != std::string::npos;
    }
    // The data elements of a list inside a class item.
    static std::optional<std::vector<std::string>> ClassDataList(KRV_TICKET ticket, const char* classKey,
                                                                 const char* key) {
        // A missing array gives nullopt, while an array without elements gives an empty vector.
        // The calibration test depends on this difference: a device with count 0 must answer an
        // empty list, not leave the column out.
        KRV_ARRAY array = nullptr;
        if (KRV_TicketGet2ClassArray(ticket, classKey, key, &array) != 0) {
            return std::nullopt;
        }
        std::vector<std::string> out;
        for (uint32_t i = 0; i < KRV_ArrayGetCount(array); ++i) {
            std::array<char, 256> buffer{};
            // The size goes in as the room in the buffer and comes back as the length of the
            // element, so it has to be set again for each element.
            int32_t size = static_cast<int32_t>(buffer.size());
            if (KRV_ArrayGetData(array, i, buffer.data(), &size) != 0) {
                size = -1;
            }
            // The string is built from pointer and length because the elements are raw data: a
            // time stamp holds zero bytes and would be cut at the first one otherwise. A failed
            // read shows as "<fail>", which keeps it apart from an element that is really empty.
            out.emplace_back(size < 0 ? "<fail>" : std::string(buffer.data(), static_cast<size_t>(size)));
        }
        // The array handed out by the getter is released here, after its elements have been
        // copied. The early return above has none to release.
        KRV_ArrayDispose(array);
        return out;
    }
    // Counts calls of the method on whichever object they were made; the named-settings test
    // checks the object itself.
    static size_t Methods(uint16_t method) {
        return log().filter([&](const devsim::LoggedCall& c) { return c.op == Op::ExecuteMethod && c.method == method; })
            .size();
    }
    // Matches a call whose attribute list is exactly this one attribute. A call asking for it
    // together with others is not counted.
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
    // One column is asked, yet the checks below expect the whole tray class: asking for a single
    // column brings the complete table.
    ASSERT_EQ(GetInfo(handle, AskColumns(kTrays, {{"TrayName", kUnknownCodeTextList}}), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32(answer, kTrays, "Quellan.TrayCount"), 3);
    EXPECT_EQ(AnswerClassTextList(answer, kTrays, "Quellan.TrayName"), (Names{"Tray 1", "Tray 2", "Bypass"}));
    struct Column {
        const char* key;
        Numbers values;
    };
    // Each row of numbers runs in the order of the names above, so the third value belongs to
    // "Bypass": number 10, type 4, capacity 100. Its size is 0 by 0 and still takes its place in
    // the column, as a gap would shift the values of the trays against each other.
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
    // These two columns hold yes and no as the texts "true" and "false", so they are read as text
    // lists and not as numbers.
    EXPECT_EQ(AnswerClassTextList(answer, kTrays, "Quellan.AutoCassette"), (Names{"false", "false", "false"}));
    EXPECT_EQ(AnswerClassTextList(answer, kTrays, "Quellan.IsMediumEx"), (Names{"true", "false", "true"}));
    // Three empty texts, not an empty list: a tray without a medium name still has its element.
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
    // One run of method 0x2010 decides the characteristic. The built-in device's reply gives
    // "static"; a reply that leads to "dynamic" is set up in
    // TheNamedSettingsRequestAndADynamicStack.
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
    // The second GetInfo has cleared the log, so this zero speaks for the second request alone and
    // the call counted above does not disturb it.
    EXPECT_EQ(Methods(0x2010), 0u);
    EXPECT_EQ(AnswerClassText(answer, kBins, "Quellan.BinName_Characteristic"), "UNKNOWN");
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1TraysListsTest, TheBuiltInFinishingFinisherFileBoxesFormsAndCalibration) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    // One request carries plain items and three classes together, so this also shows that the
    // handlers of the different keys fill one answer side by side.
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
    // The first three names come from the finishing attribute 2054 and "inserter" from the unit
    // list 2163. FinishingByModel shows the split: with the inserter taken out of 2163, the same
    // device answers the first three alone.
    EXPECT_EQ(AnswerTextList(answer, kFinishing), (Names{"staple", "punch", "folding", "inserter"}));
    EXPECT_EQ(AnswerText(answer, "Quellan.FinisherName"), "Finisher-A");
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherType"), 3);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherBinCount"), 2);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherPunchType"), 10);

    EXPECT_EQ(AnswerClassSInt32(answer, kFileBoxes, "FileBoxListCount"), 2);
    EXPECT_EQ(AnswerClassSInt32List(answer, kFileBoxes, "FileBoxNumber"), (Numbers{1, 2}));
    // Handles are device object numbers and come back unchanged, in the same row order as the box
    // numbers and names.
    EXPECT_EQ(AnswerClassSInt32List(answer, kFileBoxes, "FileBoxHandle"), (Numbers{0x03EA0101, 0x03EA0102}));
    EXPECT_EQ(AnswerClassTextList(answer, kFileBoxes, "FileBoxName"), (Names{"Scans", "Reports"}));

    EXPECT_EQ(AnswerClassSInt32(answer, kForms, "DeviceFormListCount"), 1);
    EXPECT_EQ(AnswerClassSInt32List(answer, kForms, "DeviceFormHandle"), (Numbers{0x0FA00001}));
    EXPECT_EQ(AnswerClassTextList(answer, kForms, "DeviceFormName"), (Names{"Invoice"}));
    // SYSTEMTIME 2026-03-05, Thursday, 14:30:15.250, the device's time as it came.
    const std::string time({'\xEA', '\x07', 3, 0, 4, 0, 5, 0, 14, 0, 30, 0, 15, 0, '\xFA', 0});
    // The element is the structure's 16 raw bytes, eight little-endian 16-bit fields: the last
    // pair FA 00 is 0x00FA = 250 milliseconds. Built from a braced list, the string keeps its zero
    // bytes, and ClassDataList keeps them too, so the comparison covers the full length.
    EXPECT_EQ(ClassDataList(answer, kForms, "DeviceFormNameTime"), (Names{time}));

    EXPECT_EQ(AnswerClassSInt32(answer, kCalibration, "CalibrationHandleCount"), 2);
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationHandle"), (Numbers{0x03F50001, 0x03F50002}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationDataSize"), (Numbers{4096, 8192}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationCharacteristic"), (Numbers{1, 2}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationHalftoneType"), (Numbers{0x10001, 0x20001}));
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationTimeStamp"), (Names{time, time}));
    // The two rows have curves of different length, 2 and 3 bytes, which shows that each element
    // carries its own size.
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationYellowDHalf"), (Names{"Y1", "Y22"}));
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationMagentaDHalf"), (Names{"MM", "MM"}));
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationCyanDHalf"), (Names{"C", "C"}));
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationBlackDHalf"), (Names{"KKKK", "KKKK"}));
    // An empty curve still gives one element for each handle, so row i of this column goes with
    // row i of the others.
    EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationCyanDHalfLite"), (Names{"", ""}));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

// profileV1 with its model name replaced.
devsim::DeviceBuilder Model(std::string_view model) { return devsim::profileV1().attr(101, 1056, V::text(0, model)); }

// An older tray entry of 2085: number, name, the type as the record's kind (1 the short medium record,
// 2 the long one), the alias bytes, auto cassette and linger.
devsim::Value OlderTray(uint8_t number, std::string_view name, uint8_t kind, std::string_view alias, uint8_t autoCassette,
                        uint8_t linger) {
    // The same kind value picks the record's shape and is sent as the byte in front of it, so the
    // two cannot disagree. Kind 1 gives four short fields; another value gives two blocks of three
    // numbers and a byte.
    const devsim::Value three = V::times({V::u32(0), V::u32(0), V::u32(0)});
    const devsim::Value medium = kind == 1 ? V::rec({V::u16(7), V::u32(0), V::u32(0), V::u8(1)})
                                           : V::rec({three, three, V::u8(0)});
    // The fields stand in the order in which they are sent, so a field added or moved here changes
    // what the reader takes for the alias or the linger. The parts a caller cannot set are fixed
    // to zero.
    return V::rec({V::u8(number), V::bytes(name), V::u8(kind), medium,
                   V::times({V::u32(0), V::u32(0), V::u32(0), V::u32(0)}), V::u8(0), V::bytes(alias),
                   V::u8(autoCassette), V::u8(linger)});
}
// An older capacity entry of 2086 of kind 1.
devsim::Value OlderCapacity(uint8_t number, uint16_t capacity) {
    // The kind is fixed to 1 and is followed by a list of one zeroed record, so entries differ in
    // tray number and capacity alone.
    const devsim::Value four = V::times({V::u32(0), V::u32(0), V::u32(0), V::u32(0)});
    return V::rec({V::u8(number), V::u16(capacity), V::u8(1),
                   V::list8({V::rec({V::u16(0), V::u32(0), V::u32(0), V::u8(0), four})})});
}
// An older bin entry of 2088.
devsim::Value OlderBin(uint8_t number, std::string_view name) {
    // Number and name are the caller's, the rest is the same for each bin. The finisher test below
    // can therefore lay its different results to the bin numbers.
    return V::rec({V::u8(number), V::bytes(name), V::u8(1), V::u16(50), V::u8(0), V::bytes(""), V::u8(0)});
}

// Both cases ask for the tray number and then check three more columns, as the whole table comes
// with it. GetInfo must answer 0 even where the media list is cut short.
TEST_F(V1TraysListsTest, OlderTraysTakeTheirTypeFromTheirNumberAndAnUnknownTrayEndsTheMediumStep) {
    struct Case {
        const char* what;
        devsim::DeviceBuilder device;
        Numbers numbers;
        Numbers types;
        Numbers capacities;
        Numbers mediumTypes;
    };
    // In the first case attribute 111 flags just the older pair. The kinds sent are 1, 2, 1, but
    // the types come out as 2, 4, 1, from tray numbers 1, 10 and 20. The capacities arrive in the
    // order 10, 1, 20 and must be matched by number, giving 250, 150, 50. In the second case tray
    // 1 takes medium type 3, the unknown tray 99 stops the step, and tray 2 stays at 1 and not 8.
    // Numbers, types and capacities are left as they were.
    const Case cases[] = {
        {"2085 and 2086: 1, 10 and 20 give 2, 4 and 1 whatever was sent",
         devsim::profileV1()
             .attr(601, 111, V::flagged({{2085, 1}, {2086, 1}}))
             .attr(601, 2085, V::list8({OlderTray(1, "A", 1, std::string("\x05", 1), 1, 30),
                                        OlderTray(10, "B", 2, "", 0, 0), OlderTray(20, "C", 1, "", 0, 0)}))
             .attr(601, 2086, V::list8({OlderCapacity(10, 150), OlderCapacity(1, 250), OlderCapacity(20, 50)})),
         {1, 10, 20}, {2, 4, 1}, {250, 150, 50}, {1, 1, 1}},
        {"a 2152 entry of tray 99 ends the medium step: tray 2 keeps its defaults",
         devsim::profileV1().attr(601, 2152,
                                  V::list8({devsim::TrayMediaEntry(1, 3, 1, 4, 2100, 2970, 1, 80),
                                            devsim::TrayMediaEntry(99, 6, 1, 4, 0, 0, 0, 0),
                                            devsim::TrayMediaEntry(2, 8, 2, 5, 2159, 2794, 0, 40)})),
         {1, 2, 10}, {2, 2, 4}, {250, 500, 100}, {3, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().add(c.device);
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET answer = nullptr;
        ASSERT_EQ(GetInfo(handle, AskColumns(kTrays, {{"TrayNumber", kUnknownCodeSInt32List}}), &answer), 0);
        EXPECT_EQ(AnswerClassSInt32List(answer, kTrays, "Quellan.TrayNumber"), c.numbers);
        EXPECT_EQ(AnswerClassSInt32List(answer, kTrays, "Quellan.TrayType"), c.types);
        EXPECT_EQ(AnswerClassSInt32List(answer, kTrays, "Quellan.TrayMaxCountCapacity"), c.capacities);
        EXPECT_EQ(AnswerClassSInt32List(answer, kTrays, "Quellan.MediumType"), c.mediumTypes);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        // The session is closed before its device goes. The reset is asserted, not just expected,
        // because the next case puts another device at the same address and its results would mean
        // nothing with the old one still there.
        ASSERT_TRUE(net().reset());
    }
}

// The model name decides which attribute the finishing names come from, so each case checks the
// names and also the reads that led to them. The inserter is looked up separately, in 2163, which
// ends the read order of each case.
TEST_F(V1TraysListsTest, FinishingByModel) {
    const devsim::Value unitCodes =
        V::list8({V::rec({V::u8(12), V::fixedBytes(std::string(20, '\0'))}), V::rec({V::u8(14), V::fixedBytes(std::string(20, '\0'))}),
                  V::rec({V::u8(9), V::fixedBytes(std::string(20, '\0'))})});
    // Builds a component list whose one entry has a three-part number with a chosen middle part.
    // For the model that looks at it, the upper byte counts: 0x0401 has 4 there and leads to the
    // unit codes, 0x0301 has 3 and leads to the generic way.
    const auto components = [](uint16_t second) {
        return V::list16({V::rec({V::u8(4), V::text(3, "FW"), V::times({V::u16(1), V::u16(second), V::u16(3)})})});
    };
    // A unit list that holds a puncher and nothing else. It replaces the profile's list, so
    // "inserter" must vanish while the names from the other source stay.
    const devsim::Value noInserter = V::list8({devsim::UnitEntry(6, "Morvek Perf Module-Q3", "", "")});
    struct Case {
        const char* what;
        devsim::DeviceBuilder device;
        // Nothing here means that the answer holds no item at all, which is a different result
        // from an empty list.
        std::optional<Names> names;
        std::vector<uint16_t> reads;  // the finishing attributes read, in order
    };
    // The first case sends 12, 14, 5, 10, 3 and gets the names in a fixed order, with "inserter"
    // ahead of "trimming" although 2163 is read last; entry 10 with 214 adds no "folding". The two
    // similar names differ by one letter: the ten-character beginning selects the option source,
    // nine characters do not. That option source still reads 2054 after 2125, yet the profile's
    // "punch" and "folding" stay out. The model with two ways reads 1050 first and then either
    // 2159 or 2054.
    const Case cases[] = {
        {"generic: 12, 14, 5, 3 flagged, 10 without 215",
         devsim::profileV1().attr(501, 2054, V::list16({devsim::FinishingEntry(12, 0, 1), devsim::FinishingEntry(14, 0, 1),
                                                        devsim::FinishingEntry(5, 0, 1), devsim::FinishingEntry(10, 214, 1),
                                                        devsim::FinishingEntry(3, 0, 1)})),
         Names{"staple", "saddle", "punch", "inserter", "trimming"}, {2054, 2163}},
        {"Tz4460: the unit codes", Model("Tz4460").attr(601, 2159, unitCodes), Names{"staple", "saddle", "inserter"},
         {2159, 2163}},
        {"BRIMO BEAM and more: the option source", Model("BRIMO BEAM 9").attr(501, 2125, V::byteFlags({{1, 1}})),
         Names{"staple", "inserter"}, {2125, 2054, 2163}},
        {"the 9-character BRIMO BEA: generic", Model("BRIMO BEA"), Names{"staple", "punch", "folding", "inserter"},
         {2054, 2163}},
        {"Tz3071-3972 with 4 in the upper byte: the unit codes",
         Model("Tz3071-3972").attr(101, 1050, components(0x0401)).attr(601, 2159, unitCodes),
         Names{"staple", "saddle", "inserter"}, {1050, 2159, 2163}},
        {"Tz3071-3972 without: generic", Model("Tz3071-3972").attr(101, 1050, components(0x0301)),
         Names{"staple", "punch", "folding", "inserter"}, {1050, 2054, 2163}},
        {"no inserter unit", devsim::profileV1().attr(601, 2163, noInserter), Names{"staple", "punch", "folding"},
         {2054, 2163}},
        {"no bit: nothing written",
         devsim::profileV1().attr(501, 2054, V::list16({devsim::FinishingEntry(12, 0, 0)})).attr(601, 2163, noInserter),
         std::nullopt, {2054, 2163}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().add(c.device);
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET request = NewTicket();
        SetUnknown(request, kFinishing, kUnknownCodeTextList);
        KRV_TICKET answer = nullptr;
        ASSERT_EQ(GetInfo(handle, request, &answer), 0);
        // The test for an empty ticket comes first, so that the "no bit" case passes just when no
        // finishing item was written.
        EXPECT_EQ(HoldsNoItem(answer) ? std::nullopt : AnswerTextList(answer, kFinishing), c.names);
        std::vector<uint16_t> reads;
        for (const devsim::LoggedCall& call : log().entries()) {
            // Keeps the reads of a single attribute in the order they were made. Attribute 111 is
            // skipped: it tells which attributes an object supports, and the cases list the reads
            // of values.
            if (call.op == Op::ListAttributes && call.attributes.size() == 1 && call.attributes[0] != 111) {
                reads.push_back(call.attributes[0]);
            }
        }
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1TraysListsTest, PunchTypesBinCountsAndTheFinisherFromTheOlderBins) {
    struct Case {
        std::string what;
        devsim::DeviceBuilder device;
        std::string name;
        int32_t type;
        int32_t bins;
        int32_t punch;
    };
    std::vector<Case> cases;
    // Indexed by q - 1, so the unit ending in Q3 gives 10 and the one ending in Q8 gives 8. The
    // names Q1 and Q7 give 7, which is also the value that stays when a name is not recognised.
    const int32_t punchTypes[] = {7, 8, 10, 11, 10, 11, 7, 8};
    for (int q = 1; q <= 8; ++q) {
        const std::string unit = "Morvek Perf Module-Q" + std::to_string(q);
        cases.push_back({"a named puncher",
                         devsim::profileV1().attr(601, 2163, V::list8({devsim::UnitEntry(6, unit, "", "")})),
                         "Finisher-A", 3, 2, punchTypes[q - 1]});
    }
    // The blocks are 09 and 05 06, and the answer is 5: the first block and the second byte play
    // no part when the unit has no name.
    cases.push_back({"an unnamed puncher takes its second block's first byte",
                     devsim::profileV1().attr(601, 2163, V::list8({devsim::UnitEntry(6, "", "\x09", "\x05\x06")})),
                     "Finisher-A", 3, 2, 5});
    cases.push_back({"another name leaves 7", devsim::profileV1().attr(601, 2163, V::list8({devsim::UnitEntry(6, "Other", "", "")})),
                     "Finisher-A", 3, 2, 7});
    // The bin count of 0 is raised to 2 by the unit of type 10. The replaced unit list holds no
    // puncher, so the punch type stays 7, and the empty finisher name is answered as "UNKNOWN".
    cases.push_back({"a two-bin unit sets a bin count of 0 to 2",
                     devsim::profileV1()
                         .attr(601, 2131, V::rec({V::u8(0), V::text(0, ""), V::u8(1), V::bytes("")}))
                         .attr(601, 2163, V::list8({devsim::UnitEntry(10, "Stacker", "", "")})),
                     "UNKNOWN", 1, 2, 7});
    std::vector<devsim::Value> bins;
    for (uint8_t n = 1; n <= 7; ++n) {
        bins.push_back(OlderBin(n, "bin"));
    }
    // With 2131 unusable, the finisher is worked out from the older bin list: the highest number
    // is 7, which gives 7 bins and type 11. The unit list is still the profile's, hence punch type
    // 10 here and in the next case.
    cases.push_back({"no 2131: 2088's bins 1 to 7 give 7 and type 11",
                     devsim::profileV1().attr(601, 2131, devsim::Bad::uint(1)).attr(601, 2088, V::list8(bins)),
                     "UNKNOWN", 11, 7, 10});
    // Two entries numbered 3 and 1 give a bin count of 3: the highest bin number counts, not the
    // number of entries or their order.
    cases.push_back({"no 2131: bins up to 3 give type 12",
                     devsim::profileV1()
                         .attr(601, 2131, devsim::Bad::uint(1))
                         .attr(601, 2088, V::list8({OlderBin(3, "a"), OlderBin(1, "b")})),
                     "UNKNOWN", 12, 3, 10});
    for (const Case& c : cases) {
        // The eight named punchers share one text, so the expected punch type is added to help
        // tell them apart in a failure message.
        SCOPED_TRACE(c.what + std::string(" ") + std::to_string(c.punch));
        net().add(c.device);
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET request = NewTicket();
        SetUnknown(request, "Quellan.FinisherName", kUnknownCodeText);
        SetUnknown(request, "Quellan.FinisherType", kUnknownCodeSInt32);
        SetUnknown(request, "Quellan.FinisherBinCount", kUnknownCodeSInt32);
        SetUnknown(request, "Quellan.FinisherPunchType", kUnknownCodeSInt32);
        KRV_TICKET answer = nullptr;
        ASSERT_EQ(GetInfo(handle, request, &answer), 0);
        EXPECT_EQ(AnswerText(answer, "Quellan.FinisherName"), c.name);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherType"), c.type);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherBinCount"), c.bins);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherPunchType"), c.punch);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1TraysListsTest, FileBoxesByModel) {
    struct Case {
        const char* what;
        // Held as a function, so a case's device is built when its turn in the loop comes. The
        // fault is a separate step because it needs the device already on the network.
        std::function<devsim::DeviceBuilder()> device;
        std::function<void(devsim::Device&)> fault;
        std::optional<int32_t> count;  // nothing: the key left out
        Numbers firstHandles;
        Numbers firstNumbers;
        size_t listFiles;
    };
    const auto none = [](devsim::Device&) {};
    // The models differ in what a failed ListFiles means. One does not call it and has 64 fixed
    // boxes; two others turn status 9 or 7 into 100 fixed boxes, with handles counted up from
    // 0x80000000 or from 0x3EA0000; the profile's own model with status 8 leaves the key out. The
    // casts are there because 0x80000000 does not fit a positive int32_t and is answered as a
    // negative number.
    const Case cases[] = {
        {"unsupported: left out", [] { return devsim::profileV1().attr(101, 1002, V::flagged({{1002, 0}})); }, none,
         std::nullopt, {}, {}, 0},
        {"Tz7729-7740: 64 fixed boxes, no ListFiles", [] { return Model("Tz7729-7740"); }, none, 64,
         {0x3EA0000, 0x3EA0001}, {0, 1}, 0},
        {"Tz4460 with ListFiles answering 9: 100 boxes", [] { return Model("Tz4460"); },
         [](devsim::Device& d) { d.on(Op::ListFiles).status(9).always(); }, 100,
         {static_cast<int32_t>(0x80000000u), static_cast<int32_t>(0x80000001u)}, {0, 1}, 1},
        {"Wv318 KVRD-D2 with ListFiles answering 7: 100 boxes", [] { return Model("Wv318 KVRD-D2"); },
         [](devsim::Device& d) { d.on(Op::ListFiles).status(7).always(); }, 100, {0x3EA0000, 0x3EA0001}, {0, 1}, 1},
        {"another model with ListFiles answering 8: left out", [] { return devsim::profileV1(); },
         [](devsim::Device& d) { d.on(Op::ListFiles).status(8).always(); }, std::nullopt, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devsim::Device& device = net().add(c.device());
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        // Set after the printer was opened, so the fault meets the GetInfo and not the opening.
        c.fault(device);
        KRV_TICKET answer = nullptr;
        const KRV_TICKET request = AskColumns(kFileBoxes, {{"FileBoxListCount", kUnknownCodeSInt32},
                                                           {"FileBoxHandle", kUnknownCodeSInt32List},
                                                           {"FileBoxNumber", kUnknownCodeSInt32List},
                                                           {"FileBoxName", kUnknownCodeTextList}});
        // The result is 0 in the failing cases as well: a refused file listing shows in the
        // content of the answer, not in the status.
        ASSERT_EQ(GetInfo(handle, request, &answer), 0);
        EXPECT_EQ(log().count(Op::ListFiles), c.listFiles);
        if (!c.count) {
            EXPECT_FALSE(Answered(answer, kFileBoxes));
        } else {
            EXPECT_EQ(AnswerClassSInt32(answer, kFileBoxes, "FileBoxListCount"), c.count);
            const auto handles = AnswerClassSInt32List(answer, kFileBoxes, "FileBoxHandle");
            const auto numbers = AnswerClassSInt32List(answer, kFileBoxes, "FileBoxNumber");
            const auto names = AnswerClassTextList(answer, kFileBoxes, "FileBoxName");
            // The three lists are optional values and are used through their pointers below, so a
            // missing one has to end the test here.
            ASSERT_TRUE(handles && numbers && names);
            EXPECT_EQ(handles->size(), static_cast<size_t>(*c.count));
            EXPECT_EQ(Numbers(handles->begin(), handles->begin() + 2), c.firstHandles);
            EXPECT_EQ(Numbers(numbers->begin(), numbers->begin() + 2), c.firstNumbers);
            // Fixed boxes are numbered from 0, so 64 boxes end at 63 and 100 boxes at 99. Their
            // names are empty.
            EXPECT_EQ(numbers->back(), *c.count - 1);
            EXPECT_EQ(names->front(), "");
        }
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1TraysListsTest, CalibrationRowsByTheDevicesSettings) {
    struct Case {
        const char* what;
        devsim::DeviceBuilder device;
        int32_t count;
        Numbers halftoneTypes;
        std::optional<Names> yellow;
    };
    // In the first case the bytes are 0 and 2; the length is given because the leading zero would
    // end the text. No 1 among them means no rows, yet the columns are there and empty. In the
    // second, 129 is flagged off: the 2 rows stay, with type 0 and empty curves. In the third, the
    // first handle's halftone byte 7 has no type and leaves 0, but its yellow curve "y" is still
    // taken, and the second row is untouched.
    const Case cases[] = {
        {"129 without a 1: count 0", devsim::profileV1().attr(2013, 129, V::bytes(std::string("\x00\x02", 2))), 0, {},
         Names{}},
        {"168 without 129: no halftone read",
         devsim::profileV1().attr(2013, 168, V::flagged({{129, 0}})), 2, {0, 0}, Names{"", ""}},
        {"halftone byte 7 keeps type 0",
         devsim::profileV1().attr(0x03F50001, 11608,
                                  V::rec({V::u8(7), V::times({V::rec({V::u8(9), V::bytes("y")}), V::rec({V::u8(3), V::bytes("x")}),
                                                              V::rec({V::u8(3), V::bytes("x")}), V::rec({V::u8(1), V::bytes("k")})})})),
         2, {0, 0x20001}, Names{"y", "Y22"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().add(c.device);
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET answer = nullptr;
        const KRV_TICKET request = AskColumns(kCalibration, {{"CalibrationHandleCount", kUnknownCodeSInt32},
                                                             {"CalibrationHalftoneType", kUnknownCodeSInt32List},
                                                             {"CalibrationYellowDHalf", kUnknownCodeDataList}});
        ASSERT_EQ(GetInfo(handle, request, &answer), 0);
        EXPECT_EQ(AnswerClassSInt32(answer, kCalibration, "CalibrationHandleCount"), c.count);
        EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationHalftoneType"), c.halftoneTypes);
        EXPECT_EQ(ClassDataList(answer, kCalibration, "CalibrationYellowDHalf"), c.yellow);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1TraysListsTest, ValuesTheWrapperCannotConvertLeaveTheKeysOut) {
    // Three values are replaced by ones of the wrong shape: the tray list, the unit list and the
    // halftone data of the second calibration handle. The last is one bad row of two, and still
    // the whole calibration class has to go, since no part of a table is answered.
    net().add(devsim::profileV1()
                  .attr(601, 2150, devsim::Bad::uint(3))
                  .attr(601, 2163, devsim::Bad::uint(3))
                  .attr(0x03F50002, 11608, devsim::Bad::uint(3)));
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = AskColumns(kTrays, {{"TrayName", kUnknownCodeTextList}});
    SetClassUnknown(request, kCalibration, "CalibrationHandle", kUnknownCodeSInt32List);
    SetUnknown(request, kFinishing, kUnknownCodeTextList);
    SetUnknown(request, "Quellan.FinisherPunchType", kUnknownCodeSInt32);
    KRV_TICKET answer = nullptr;
    // The request as a whole succeeds; a host learns of the unusable values just from the keys
    // that are missing.
    ASSERT_EQ(GetInfo(handle, request, &answer), 0);
    EXPECT_FALSE(Answered(answer, kTrays));
    EXPECT_FALSE(Answered(answer, kCalibration));
    // The unit list's failure is benign: the finishing bits read stay, without the inserter, and the
    // punch type keeps its first value.
    EXPECT_EQ(AnswerTextList(answer, kFinishing), (Names{"staple", "punch", "folding"}));
    // The same 7 as for a puncher with an unknown name, as no usable unit was found to change it.
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FinisherPunchType"), 7);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1TraysListsTest, TheNamedSettingsRequestAndADynamicStack) {
    // Replaces the profile's reply to method 0x2010 on this object. With the setting's value {1,
    // 0, "SHIFT"} the characteristic turns from the built-in "static" to "dynamic".
    net().add(devsim::profileV1().method(0x01910000, 0x2010,
                                         devsim::methods::namedSettings({{"NAMED-STACK", {1, 0, "SHIFT"}}})));
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, AskColumns(kBins, {{"BinName_Characteristic", kUnknownCodeText}}), &answer), 0);
    EXPECT_EQ(AnswerClassText(answer, kBins, "Quellan.BinName_Characteristic"), "dynamic");
    const auto calls = log().filter([](const devsim::LoggedCall& c) { return c.op == Op::ExecuteMethod; });
    // Asserted, because calls[0] is used right after it and must exist.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].object, 0x01910000u);
    const std::string name = "NAMED-STACK";
    // The name is sent with one length byte before it and no zero after it: 1, 0, 11 and the 11
    // letters, 14 bytes in all.
    std::vector<uint8_t> params = {1, 0, static_cast<uint8_t>(name.size())};
    params.insert(params.end(), name.begin(), name.end());
    EXPECT_EQ(calls[0].bytes, params) << "{u8 1, u8 0, Pascal name}: name length + 3 bytes";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1TraysListsTest, ManyFileBoxesAreReadBatchByBatchInTheirOrder) {
    devsim::DeviceBuilder builder = devsim::profileV1();
    // Number and name both follow from i, so a box that was lost, doubled or moved between batches
    // shows up in the count or at the ends of the columns. The new handles lie apart from those of
    // the profile's two boxes.
    for (uint16_t i = 0; i < 70; ++i) {
        builder.fileBox(0x05000000u + i, static_cast<uint16_t>(100 + i), "Box " + std::to_string(i), std::nullopt);
    }
    net().add(builder);
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, AskColumns(kFileBoxes, {{"FileBoxListCount", kUnknownCodeSInt32},
                                                      {"FileBoxNumber", kUnknownCodeSInt32List},
                                                      {"FileBoxName", kUnknownCodeTextList}}),
                      &answer),
              0);
    // The 70 new boxes come on top of the profile's 2. Those two keep rows 0 and 1, so row 2 is
    // the first new box, number 100, and the last row is 100 + 69 = 169, "Box 69".
    EXPECT_EQ(AnswerClassSInt32(answer, kFileBoxes, "FileBoxListCount"), 72);
    const auto numbers = AnswerClassSInt32List(answer, kFileBoxes, "FileBoxNumber");
    const auto names = AnswerClassTextList(answer, kFileBoxes, "FileBoxName");
    ASSERT_TRUE(numbers && names);
    ASSERT_EQ(numbers->size(), 72u);
    EXPECT_EQ((*numbers)[2], 100);
    EXPECT_EQ(numbers->back(), 169);
    EXPECT_EQ(names->back(), "Box 69");
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1TraysListsTest, ADeviceWithoutTrayOrBinAttributesAnswersEmptyTables) {
    // The flags of 2150 and 2153 are set to 0 and the older attributes are not named, so the
    // device offers neither form of the tray or bin list.
    net().add(devsim::profileV1().attr(601, 111, V::flagged({{2150, 0}, {2153, 0}})));
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = AskColumns(kTrays, {{"TrayName", kUnknownCodeTextList}});
    SetClassUnknown(request, kBins, "BinName", kUnknownCodeTextList);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, request, &answer), 0);
    // The tables are present with count 0 and empty columns. This differs from file boxes, where
    // an unsupported device has the whole key left out.
    EXPECT_EQ(AnswerClassSInt32(answer, kTrays, "Quellan.TrayCount"), 0);
    EXPECT_EQ(AnswerClassTextList(answer, kTrays, "Quellan.TrayName"), Names{});
    EXPECT_EQ(AnswerClassSInt32(answer, kBins, "Quellan.BinCount"), 0);
    // The counts are unsigned, so a sum of 0 means that none of the five attributes was read by
    // itself: neither the newer lists, nor the older ones, nor the tray media.
    EXPECT_EQ(Reads(2150) + Reads(2085) + Reads(2152) + Reads(2153) + Reads(2088), 0u);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1TraysListsTest, ARequestClassItemOfAnotherKindEndsTheDispatch) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    // Each key gets a request of its own, so the error can be laid to that key. The five requests
    // share one session, which must still answer after a refusal and close with 0.
    for (const char* key : {kTrays, kBins, kFileBoxes, kForms, kCalibration}) {
        SCOPED_TRACE(key);
        KRV_TICKET request = NewTicket();
        SetText(request, key, "not a class");
        KRV_TICKET answer = nullptr;
        // A plain text stands where a class is expected. Unlike an unusable device value, which
        // costs a key and leaves the result at 0, this is an error in the request: it is returned
        // to the caller and the answer stays empty.
        EXPECT_EQ(GetInfo(handle, request, &answer), -9591);
        EXPECT_TRUE(HoldsNoItem(answer));
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
