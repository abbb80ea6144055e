// The configuration, consumable and identity keys of version-1 devices as a host reads them: every row
// on the built-in profile with the requests it makes, the edge cases of the rows, the model rules of the
// font option and the fax board, and device results and answers that cannot be used.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AdminSessionFixture.h"
#include "V1ConfigKeys.h"
#include "devsim/profile_values.h"

namespace {

using devsim::Op;
namespace V = devsim::V;
namespace methods = devsim::methods;

// One request as the log shows it: the op, the object (the class for ListObjects) and the attribute or
// method.
struct DeviceRequest {
    Op op;
    // For ListObjects this holds the class instead of an object: the fax lines show as
    // {ListObjects, 603, 0}.
    uint32_t object;
    uint16_t id;
    // Comparing member by member lets a whole vector of requests be checked with one EXPECT_EQ,
    // order and length included.
    bool operator==(const DeviceRequest&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DeviceRequest. Without it a failed comparison would show the raw bytes of the struct.
void PrintTo(const DeviceRequest& r, std::ostream* out) { *out << r.op << "(" << r.object << ", " << r.id << ")"; }

using Value = std::variant<std::string, int32_t, std::vector<int32_t>, std::vector<std::string>>;
// The type held by the value decides how the answer is read back: "true" is kept as a std::string,
// 64 as an int32_t. Tri-state answers are therefore expected as their texts.
struct Expected {
    const char* key;
    Value value;
};

// The full list, expected for the option VX-KB and for DVX-K7 alike. It is compared in order, so a
// rearranged list fails too.
const std::vector<std::string> kSevenFonts = {"Mincho-Medium", "OUBUN",           "Gothic-Medium", "RoundGothic-Light",
                                              "Kaisho-Medium", "Kyokasho-Medium", "Gyosho-Medium"};

// A test adds a device, opens the printer and calls GetInfo, then reads the answer ticket and the
// log. The log belongs to the latest GetInfo, so Requests() has to be looked at before the next
// one.
class V1ConfigKeysTest : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        // This static function hides the one of the base class and GoogleTest calls just this one,
        // so the base's set-up has to be called by hand.
        AdminSessionTest::SetUpTestSuite();
        WarmConfigAnswers();
    }
    KRV_TICKET Ask(const std::vector<AskedKey>& keys) {
        KRV_TICKET ticket = NewTicket();
        // The request is a ticket of its own, apart from the answer. An "UNKNOWN" found in an
        // answer was therefore written there and is not the placeholder that was asked with.
        for (const AskedKey& asked : keys) {
            SetUnknown(ticket, asked.key, asked.code);
        }
        return ticket;
    }
    // The device requests in the log, in order (the endpoint queries left out).
    static std::vector<DeviceRequest> Requests() {
        std::vector<DeviceRequest> requests;
        for (const devsim::LoggedCall& call : log().entries()) {
            switch (call.op) {
                case Op::ListAttributes:
                case Op::ListEx:
                    // A call that lists several attributes is shown by its first one, and a call
                    // without any by 0. The expected requests compare no more than that.
                    requests.push_back(
                        {call.op, call.object, call.attributes.empty() ? uint16_t{0} : call.attributes[0]});
                    break;
                case Op::ExecuteMethod: requests.push_back({call.op, call.object, call.method}); break;
                case Op::ListObjects: requests.push_back({call.op, call.cls, 0}); break;
                case Op::GetEPAddress: break;
                // An op that no case names still gets an entry, with zeros, so an unexpected
                // request breaks the comparison instead of passing unseen.
                default: requests.push_back({call.op, 0, 0}); break;
            }
        }
        return requests;
    }
    static void ExpectAnswer(KRV_TICKET answer, const Expected& expected) {
        SCOPED_TRACE(expected.key);
        // The chain tries the alternatives of Value one after the other. The last branch takes
        // what remains, the text list, so an alternative added to Value needs a branch before it,
        // or std::get throws there.
        if (const auto* text = std::get_if<std::string>(&expected.value)) {
            EXPECT_EQ(AnswerText(answer, expected.key), *text);
        } else if (const auto* number = std::get_if<int32_t>(&expected.value)) {
            EXPECT_EQ(AnswerSInt32(answer, expected.key), *number);
        } else if (const auto* numbers = std::get_if<std::vector<int32_t>>(&expected.value)) {
            EXPECT_EQ(AnswerSInt32List(answer, expected.key), *numbers);
        } else {
            EXPECT_EQ(AnswerTextList(answer, expected.key), std::get<std::vector<std::string>>(expected.value));
        }
    }
    // Whether the answer holds an item of the key, of any kind.
    static bool Answered(KRV_TICKET answer, const char* key) {
        // This looks for the key as a substring of the ticket's description, whatever the type of
        // the item. It suits keys that are not the beginning of another answered key.
        return DescribeTicket(answer).find(key) != std::string::npos;
    }
    // GetInfo of the keys on a fresh answer: its result, the answer in *answer.
    KRV_STATUS GetInfo(KRV_HANDLE handle, const std::vector<AskedKey>& keys, KRV_TICKET* answer) {
        *answer = NewTicket();
        // Cleared right before the call, so that neither the opening of the printer nor an earlier
        // GetInfo shows up in Requests().
        log().clear();
        return KRV_AdminGetInfo(handle, Ask(keys), *answer);
    }
};

// profileV1's attributes alone (none of its methods or lists), with the model name given.
devsim::DeviceBuilder V1Attributes(const std::string& model = "SimPrinter-1") {
    devsim::DeviceBuilder builder;
    builder.version(1).model(model).ip("192.0.2.11").port("USB001");
    for (const devsim::ProfileValue& value : devsim::ProfileV1Values()) {
        builder.attr(value.object, value.id, value.value, value.settable);
    }
    // The model name is given twice, to the builder and as attribute 1056 of object 101, so that
    // the two agree. The attribute is set after the loop, so the name passed in is the last one
    // set, whatever the profile's values hold.
    return builder.attr(101, 1056, V::text(0, model));
}

devsim::Value OptionUnits(std::vector<devsim::Value> units) { return V::list16(std::move(units)); }
// Zeros of 3 * 2 + 2 * 1 = 8 bytes stand between the name and the size, which puts the size at
// offset 8 of the 16 bytes after the name, where the option-unit decoder reads it.
devsim::Value Unit(uint8_t kind, std::string_view name, uint32_t size = 0) {
    return V::rec({V::u8(kind), V::text(0, name), V::times({V::u16(0), V::u16(0), V::u16(0)}), V::u8(0), V::u8(0),
                   V::times({V::u32(size), V::u32(0)})});
}

TEST_F(V1ConfigKeysTest, EveryRowOfTheBuiltInProfileWithTheRequestsItNames) {
    // The keys of a row go into one GetInfo, and the requests are all that this call may send.
    // Nine option-unit keys with a single ListAttributes thus show that one read serves them all.
    struct Row {
        const char* what;
        std::vector<AskedKey> keys;
        std::vector<Expected> answers;
        std::vector<DeviceRequest> requests;
    };
    // The manager and device texts of the built-in profile share this beginning and differ in
    // their last word, so two attributes mixed up would be noticed.
    const std::string sim = "SimPrinter-1 Sim ";
    // Some values are packed. The full marker list holds pairs of code and level: 1, 50 is black,
    // 7, 40 is cyan, and 15 comes twice, for the gray levels 20 and 30. The firmware's 131075 is 2
    // << 16 | 3, so the leading 1 of 1.2.3 is not in it. The fax lines are listed by class first,
    // then each line's attribute 4121 (the identifier) is read before 4036 (the type).
    const std::vector<Row> rows = {
        {"12 option units",
         {{"Quellan.HDExist", kUnknownCodeTriState},
          {"Quellan.HDTotalSize", kUnknownCodeSInt32},
          {"Quellan.MemoryExist", kUnknownCodeTriState},
          {"Quellan.MemorySize", kUnknownCodeSInt32},
          {"Quellan.RIPOnceEnable", kUnknownCodeTriState},
          {"Quellan.FontExist", kUnknownCodeTriState},
          {"Quellan.FontName", kUnknownCodeText},
          {"Quellan.CardUnitExist", kUnknownCodeTriState},
          {"Quellan.CardUnitName", kUnknownCodeText}},
         {{"Quellan.HDExist", "true"},
          {"Quellan.HDTotalSize", 0},
          {"Quellan.MemoryExist", "true"},
          {"Quellan.MemorySize", 64},
          {"Quellan.RIPOnceEnable", "false"},
          {"Quellan.FontExist", "true"},
          {"Quellan.FontName", "VX-KB"},
          {"Quellan.CardUnitExist", "true"},
          {"Quellan.CardUnitName", "CardUnit"}},
         {{Op::ListAttributes, 101, 1016}}},
        {"13 locale",
         {{"Quellan.LocaleSupport", kUnknownCodeText}},
         {{"Quellan.LocaleSupport", "JA"}},
         {{Op::ListAttributes, 101, 1008}}},
        {"21 marker levels",
         {{"Quellan.BlackMarkerLinger", kUnknownCodeSInt32},
          {"Quellan.CyanMarkerLinger", kUnknownCodeSInt32},
          {"Quellan.Gray1LingerList", kUnknownCodeSInt32List},
          {"Quellan.AllMarkerLingerList", kUnknownCodeSInt32List}},
         {{"Quellan.BlackMarkerLinger", 50},
          {"Quellan.CyanMarkerLinger", 40},
          {"Quellan.Gray1LingerList", std::vector<int32_t>{20, 30}},
          {"Quellan.AllMarkerLingerList", std::vector<int32_t>{1, 50, 7, 40, 15, 20, 15, 30}}},
         {{Op::ListAttributes, 601, 2157}}},
        {"22 waste ink",
         {{"Quellan.WasteInkLinger", kUnknownCodeSInt32}},
         {{"Quellan.WasteInkLinger", 70}},
         {{Op::ListAttributes, 601, 2205}}},
        {"23 ranks",
         {{"Quellan.BlackRank", kUnknownCodeSInt32},
          {"Quellan.CyanRank", kUnknownCodeSInt32},
          {"Quellan.MagentaRank", kUnknownCodeSInt32},
          {"Quellan.YellowRank", kUnknownCodeSInt32},
          {"Quellan.LightCyanRank", kUnknownCodeSInt32},
          {"Quellan.LightMagentaRank", kUnknownCodeSInt32}},
         {{"Quellan.BlackRank", 1},
          {"Quellan.CyanRank", 2},
          {"Quellan.MagentaRank", 3},
          {"Quellan.YellowRank", 4},
          {"Quellan.LightCyanRank", 5},
          {"Quellan.LightMagentaRank", 6}},
         {{Op::ExecuteMethod, 601, 16386}}},
        {"25 fonts of the VX-KB option",
         {{"Quellan.PrinterFontListForKVRD", kUnknownCodeTextList}},
         {{"Quellan.PrinterFontListForKVRD", kSevenFonts}},
         {{Op::ListAttributes, 101, 1016}}},
        {"26 manager texts",
         {{"Quellan.ManagerName", kUnknownCodeText},
          {"Quellan.ManagerTelephoneNumber", kUnknownCodeText},
          {"Quellan.ManagerComments", kUnknownCodeText}},
         {{"Quellan.ManagerName", sim + "location"},
          {"Quellan.ManagerTelephoneNumber", sim + "contact"},
          {"Quellan.ManagerComments", sim + "administrator"}},
         {{Op::ListAttributes, 101, 1017}, {Op::ListAttributes, 101, 1018}, {Op::ListAttributes, 101, 1019}}},
        {"27 device texts",
         {{"Quellan.DeviceName", kUnknownCodeText},
          {"Quellan.DeviceMaker", kUnknownCodeText},
          {"Quellan.DeviceLocations", kUnknownCodeText}},
         {{"Quellan.DeviceName", sim + "comment"},
          {"Quellan.DeviceMaker", sim + "asset"},
          {"Quellan.DeviceLocations", sim + "site"}},
         {{Op::ListAttributes, 101, 1035}, {Op::ListAttributes, 101, 1073}, {Op::ListAttributes, 101, 1039}}},
        {"28 calibration",
         {{"Quellan.BlackCalibration", kUnknownCodeSInt32}},
         {{"Quellan.BlackCalibration", 40},
          {"Quellan.CyanCalibration", 10},
          {"Quellan.MagentaCalibration", 20},
          {"Quellan.YellowCalibration", 30},
          {"Quellan.LightCyanCalibration", 50},
          {"Quellan.LightMagentaCalibration", 60}},
         {{Op::ExecuteMethod, 601, 16388}}},
        {"29 print adjustment",
         {{"Quellan.PrintAdjustment", kUnknownCodeSInt32List}},
         {{"Quellan.PrintAdjustment", std::vector<int32_t>{3, 1, 4}}},
         {{Op::ExecuteMethod, 601, 16389}}},
        {"30 detail media",
         {{"Quellan.ZKEDetailMedia", kUnknownCodeSInt32List}},
         {{"Quellan.ZKEDetailMedia", std::vector<int32_t>{2, 7}}},
         {{Op::ExecuteMethod, 72001, 16390}}},
        {"31 paper amount",
         {{"Quellan.PaperAmount", kUnknownCodeSInt32List}},
         {{"Quellan.PaperAmount", std::vector<int32_t>{5000, 2 << 16 | 500, 1}}},
         {{Op::ExecuteMethod, 601, 16391}}},
        {"32 print strings",
         {{"Quellan.StatusPrintStrings", kUnknownCodeTextList},
          {"Quellan.JobLogStrings", kUnknownCodeTextList},
          {"Quellan.ServicePrintStrings", kUnknownCodeTextList}},
         {{"Quellan.StatusPrintStrings", std::vector<std::string>{"Configuration page", "Network page"}},
          {"Quellan.JobLogStrings", std::vector<std::string>{"Job log page"}}},
         {{Op::ListEx, 101, 1}, {Op::ListEx, 101, 5}, {Op::ListEx, 101, 9}}},
        {"34 device number",
         {{"Quellan.DeviceNumber", kUnknownCodeText}},
         {{"Quellan.DeviceNumber", "0001"}},
         {{Op::ListAttributes, 101, 1071}}},
        {"41 fax board from the fax component",
         {{"Quellan.FaxBoardExist", kUnknownCodeTriState}},
         {{"Quellan.FaxBoardExist", "true"}},
         {{Op::ListAttributes, 101, 1050}}},
        {"42 fax lines",
         {{"Quellan.FAXLineTypeList", kUnknownCodeSInt32List},
          {"Quellan.FAXLineIdentifierList", kUnknownCodeSInt32List}},
         {{"Quellan.FAXLineTypeList", std::vector<int32_t>{1, 3}},
          {"Quellan.FAXLineIdentifierList", std::vector<int32_t>{1, 2}}},
         {{Op::ListObjects, 603, 0},
          {Op::ListAttributes, 0x02580001, 4121},
          {Op::ListAttributes, 0x02580001, 4036},
          {Op::ListAttributes, 0x02580002, 4121},
          {Op::ListAttributes, 0x02580002, 4036}}},
        {"43 firmware version 1.2.3",
         {{"Quellan.FirmVersion", kUnknownCodeSInt32}},
         {{"Quellan.FirmVersion", 131075}},
         {{Op::ListAttributes, 101, 1050}}},
    };
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    // The rows share one session. Two of them expect a read of attribute 1016 and two a read of
    // 1050, so a value kept from one GetInfo to the next would fail here.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KRV_TICKET answer = nullptr;
        ASSERT_EQ(GetInfo(handle, row.keys, &answer), 0);
        // Just the listed answers are checked, so a row may leave some out: the print strings ask
        // for three keys and expect two, as the profile gives no service strings.
        for (const Expected& expected : row.answers) {
            ExpectAnswer(answer, expected);
        }
        // The requests are compared exactly and in order. A changed order of reads fails here even
        // when the answers stay right.
        EXPECT_EQ(Requests(), row.requests);
    }
    // The keys a device does not give are left out: no matt black, no second gray, no service strings.
    KRV_TICKET answer = nullptr;
    // Values the device lacks are no error: the result is still 0 and the answer ticket stays
    // empty.
    ASSERT_EQ(GetInfo(handle,
                      {{"Quellan.MattBlackMarkerLinger", kUnknownCodeSInt32},
                       {"Quellan.Gray2LingerList", kUnknownCodeSInt32List},
                       {"Quellan.ServicePrintStrings", kUnknownCodeTextList}},
                      &answer),
              0);
    EXPECT_TRUE(HoldsNoItem(answer));
    // The media-editor data under the protocol's creator.
    ASSERT_EQ(GetInfo(handle, {{"Quellan.MediaEditorInfo", kUnknownCodeData}}, &answer), 0);
    // The length is passed because these are data bytes, not a text that ends at a zero.
    EXPECT_EQ(AnswerData(answer, "Quellan.MediaEditorInfo"), std::string("\x01\x02\x03", 3));
    EXPECT_NE(DescribeTicket(answer).find("Hovrin.protocol"), std::string::npos);
    EXPECT_EQ(Requests(), (std::vector<DeviceRequest>{{Op::ListEx, 101, 6}}));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1ConfigKeysTest, EdgeCasesOfTheRows) {
    // Here the number of requests is compared, not which ones they are. The keys in leftOut must
    // have no item in the answer.
    struct Case {
        const char* what;
        std::vector<AskedKey> keys;
        std::vector<Expected> answers;
        std::vector<const char*> leftOut;
        size_t requests;
    };
    // The answers need not match the keys asked. The size alone costs one read and does not bring
    // Quellan.HDExist with it, though the same option units would give it. A single calibration
    // key brings all six values. The fax line types send no request at all without the
    // identifiers, while the table of the test above gets both lists when both are asked.
    const std::vector<Case> cases = {
        {"the hard-disk size alone is 0 from the option units", {{"Quellan.HDTotalSize", kUnknownCodeSInt32}},
         {{"Quellan.HDTotalSize", 0}}, {"Quellan.HDExist"}, 1},
        {"one calibration key asked answers all six", {{"Quellan.CyanCalibration", kUnknownCodeSInt32}},
         {{"Quellan.BlackCalibration", 40}, {"Quellan.LightMagentaCalibration", 60}, {"Quellan.CyanCalibration", 10}},
         {},
         1},
        {"the fax line types alone answer nothing", {{"Quellan.FAXLineTypeList", kUnknownCodeSInt32List}}, {},
         {"Quellan.FAXLineTypeList"}, 0},
    };
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KRV_TICKET answer = nullptr;
        // The result is 0 in each case, also for the fax line types that answer nothing, so a host
        // learns of a missing key from the ticket and not from the result.
        ASSERT_EQ(GetInfo(handle, c.keys, &answer), 0);
        for (const Expected& expected : c.answers) {
            ExpectAnswer(answer, expected);
        }
        for (const char* key : c.leftOut) {
            EXPECT_FALSE(Answered(answer, key)) << key;
        }
        EXPECT_EQ(Requests().size(), c.requests);
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1ConfigKeysTest, APrintAdjustmentOfFortyValuesIsAskedAgainWithRoomForThem) {
    std::vector<uint16_t> forty;
    std::vector<int32_t> expected;
    // The values run from 1000 to 1039, all different, so a value lost, doubled or moved shows in
    // the comparison.
    for (uint16_t i = 0; i < 40; ++i) {
        forty.push_back(static_cast<uint16_t>(1000 + i));
        expected.push_back(1000 + i);
    }
    // The device is kept by reference, because its second answer is changed further down while the
    // session stays open.
    devsim::Device& device = net().add(devsim::profileV1().method(601, 16389, methods::adjustments(forty)));
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, {{"Quellan.PrintAdjustment", kUnknownCodeSInt32List}}, &answer), 0);
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.PrintAdjustment"), expected);
    // The same method appears twice. A list longer than the room it is decoded into yields its
    // count and no values, so the first answer merely tells that 40 are needed and the second
    // query fetches them.
    EXPECT_EQ(Requests(),
              (std::vector<DeviceRequest>{{Op::ExecuteMethod, 601, 16389}, {Op::ExecuteMethod, 601, 16389}}));

    // A second query that reports more than the room it was given answers nothing.
    std::vector<uint8_t> fifty{50};
    // The count byte 50 and 50 words make 1 + 2 * 50 = 101 bytes. The answer is complete in
    // itself, so it can be turned down for want of room alone and not as one cut short.
    fifty.resize(1 + 2 * 50, 7);
    // With nth(2) the first query still gets the 40 values, so the room is made for 40 before the
    // answer of 50 arrives.
    device.on(Op::ExecuteMethod).method(16389).nth(2).answer(fifty);
    ASSERT_EQ(GetInfo(handle, {{"Quellan.PrintAdjustment", kUnknownCodeSInt32List}}, &answer), 0);
    // A list that has grown between the two queries leaves the key out, and GetInfo still returns
    // 0.
    EXPECT_TRUE(HoldsNoItem(answer));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1ConfigKeysTest, FaxLinesAndPrintStringsOfOtherDevices) {
    struct Line {
        uint32_t handle;
        std::optional<uint8_t> id;  // none: the line lacks its identifier (9, read as 2)
        uint8_t type;
    };
    // The two lists run in parallel: the entry at one index in types and the entry at the same
    // index in ids belong to one line, so a line left out must be missing from both.
    struct Case {
        const char* what;
        std::vector<Line> lines;
        std::vector<int32_t> types;
        std::vector<int32_t> ids;
    };
    // In the last case the identifiers are 2, 5 and 6 with the types 1, 2 and 3. The middle line
    // falls out because its type is 2 and identifier 2 came before it. The line after it is still
    // read, which leaves the types 1, 3 and the identifiers 2, 6.
    const Case cases[] = {
        {"two lines of one identifier: the second left out", {{0x100, 4, 1}, {0x101, 4, 3}}, {1}, {4}},
        {"a line without identifier counts as 2", {{0x100, std::nullopt, 1}}, {1}, {2}},
        {"a line of type 2 after identifier 2 is left out",
         {{0x100, 2, 1}, {0x101, 5, 2}, {0x102, 6, 3}},
         {1, 3},
         {2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devsim::DeviceBuilder builder = V1Attributes();
        for (const Line& line : c.lines) {
            // A fax line is an object of class 603, the class that the handler lists. The order of
            // the lines here is the order the rules for repeated lines depend on.
            builder.object(line.handle, 603).attr(line.handle, 4036, V::u8(line.type));
            // Without the attribute the read of the identifier fails for this line alone, and its
            // type can still be read.
            if (line.id) {
                builder.attr(line.handle, 4121, V::u8(*line.id));
            }
        }
        net().add(builder);
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET answer = nullptr;
        ASSERT_EQ(GetInfo(handle,
                          {{"Quellan.FAXLineTypeList", kUnknownCodeSInt32List},
                           {"Quellan.FAXLineIdentifierList", kUnknownCodeSInt32List}},
                          &answer),
                  0);
        EXPECT_EQ(AnswerSInt32List(answer, "Quellan.FAXLineTypeList"), c.types);
        EXPECT_EQ(AnswerSInt32List(answer, "Quellan.FAXLineIdentifierList"), c.ids);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        // Each case brings its own device, so the simulated network is emptied after the session
        // is closed. If that fails the test ends, as the next case could otherwise meet the device
        // of this one.
        ASSERT_TRUE(net().reset());
    }

    // No status-print list: that key is left out and the job-log strings still answer; a status-print
    // list of data is left out too.
    for (bool asData : {false, true}) {
        SCOPED_TRACE(asData ? "status-print list of data" : "no status-print list");
        devsim::DeviceBuilder builder = V1Attributes();
        // List 5 of object 101 is the one read for the job-log strings and list 1 the one for the
        // status-print strings, as the requests of the built-in profile show. This one is present
        // in both rounds and must answer in both.
        builder.listEx(101, 5, 25, {V::bytes("Job log page")});
        if (asData) {
            // The list exists but holds a single byte instead of texts, and is given with 24 where
            // the text list has 25. The key is left out just as if there were no list.
            builder.listEx(101, 1, 24, {V::u8(1)});
        }
        net().add(builder);
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET answer = nullptr;
        ASSERT_EQ(GetInfo(handle,
                          {{"Quellan.StatusPrintStrings", kUnknownCodeTextList},
                           {"Quellan.JobLogStrings", kUnknownCodeTextList}},
                          &answer),
                  0);
        // The status-print list is read before the job-log list, so this also shows that an
        // unusable first list does not stop the second.
        EXPECT_FALSE(Answered(answer, "Quellan.StatusPrintStrings"));
        EXPECT_EQ(AnswerTextList(answer, "Quellan.JobLogStrings"), std::vector<std::string>{"Job log page"});
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1ConfigKeysTest, TheFontAndFaxBoardRulesOfTheirModels) {
    const std::vector<AskedKey> fontKeys = {{"Quellan.FontExist", kUnknownCodeTriState},
                                            {"Quellan.FontName", kUnknownCodeText},
                                            {"Quellan.PrinterFontListForKVRD", kUnknownCodeTextList}};
    // The list expected when no font option is found. It is not empty: it holds three of the seven
    // fonts above.
    const std::vector<std::string> baseFonts = {"Mincho-Medium", "Gothic-Medium", "RoundGothic-Light"};
    // The probes are those of one handler. The three keys are served by two handlers, which do not
    // share what they find, so the check below doubles the number: 2 probes here are 4 method
    // calls in the log.
    struct Case {
        const char* what;
        const char* model;
        std::vector<std::string> fonts;  // the fonts the device has
        bool kvrdComponent;              // a KVRD component of version 4096, for the model-name rule
        std::string fontName;
        std::vector<std::string> fontList;
        size_t probes;
    };
    // Kaisho-Medium is probed first. Without it there is no option and no second probe, even if
    // the device has BARcode39. With it, the second probe decides between VX-KB and DVX-K7. The
    // KVRD component in the Tz6624 case makes no difference, as that model name does not match and
    // no font is asked for.
    const Case cases[] = {
        {"Kaisho-Medium names the option VX-KB", "Tz4460", {"Kaisho-Medium"}, false, "VX-KB", kSevenFonts, 2},
        {"BARcode39 as well names it DVX-K7",
         "Tz4460",
         {"Kaisho-Medium", "BARcode39"},
         false,
         "DVX-K7",
         kSevenFonts,
         2},
        {"no Kaisho-Medium: no option", "Tz3071-3972", {"BARcode39"}, false, "UNKNOWN", baseFonts, 1},
        {"Tz6624 read as \"Tz6624 \" probes no font", "Tz6624", {"Kaisho-Medium"}, true, "UNKNOWN", baseFonts, 0},
        {"another model probes no font", "SimPrinter-9", {"Kaisho-Medium"}, false, "UNKNOWN", baseFonts, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devsim::DeviceBuilder builder = V1Attributes(c.model);
        // The option units hold memory and no font unit, so a font name can come from the probes
        // alone. Method 12560 of object 601 answers them from the fonts of the case.
        builder.attr(101, 1016, OptionUnits({Unit(2, "RAM", 64)})).method(601, 12560, methods::fonts(c.fonts));
        if (c.kvrdComponent) {
            builder.attr(
                101, 1050,
                V::list16({V::rec({V::u8(5), V::text(3, "KVRD"), V::times({V::u16(1), V::u16(4096), V::u16(0)})})}));
        }
        net().add(builder);
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET answer = nullptr;
        ASSERT_EQ(GetInfo(handle, fontKeys, &answer), 0);
        // Quellan.FontExist has to agree with the name. Without an option both keys are still
        // answered, as "false" and "UNKNOWN", and are not left out.
        EXPECT_EQ(AnswerText(answer, "Quellan.FontExist"), c.fontName == "UNKNOWN" ? "false" : "true");
        EXPECT_EQ(AnswerText(answer, "Quellan.FontName"), c.fontName);
        EXPECT_EQ(AnswerTextList(answer, "Quellan.PrinterFontListForKVRD"), c.fontList);
        // Both handlers read the option units, each probing as the rule says.
        EXPECT_EQ(log().count(Op::ExecuteMethod), 2 * c.probes);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }

    // The fax board of "Wv318 KVRD-D2" is its attribute 76 of 503, not its fax component.
    for (const auto& [value, present] : {std::pair<uint16_t, const char*>{0, "false"}, {3, "true"}}) {
        SCOPED_TRACE(std::string("attribute 76 at ") + std::to_string(value));
        // Zero means no board. The other round uses 3 and not 1, so a comparison with 1 would not
        // pass.
        net().add(V1Attributes("Wv318 KVRD-D2").attr(503, 76, V::u16(value)));
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET answer = nullptr;
        ASSERT_EQ(GetInfo(handle, {{"Quellan.FaxBoardExist", kUnknownCodeTriState}}, &answer), 0);
        EXPECT_EQ(AnswerText(answer, "Quellan.FaxBoardExist"), present);
        // For this model attribute 1050, which gives the fax board of the built-in profile, must
        // not be read at all.
        EXPECT_EQ(Requests(), (std::vector<DeviceRequest>{{Op::ListAttributes, 503, 76}}));
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1ConfigKeysTest, DeviceResultsAndAnswersThatCannotBeUsed) {
    // The ranks are asked of the device before the paper amount and the firmware version, so a
    // failure there shows what becomes of the rows after it.
    const std::vector<AskedKey> keys = {{"Quellan.BlackRank", kUnknownCodeSInt32},
                                        {"Quellan.PaperAmount", kUnknownCodeSInt32List},
                                        {"Quellan.FirmVersion", kUnknownCodeSInt32}};
    devsim::Device& device = addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    // The status is what the device returns for the method, the result what KRV_AdminGetInfo hands
    // to the host.
    struct Case {
        const char* what;
        uint16_t status;
        KRV_STATUS result;
    };
    const Case cases[] = {
        {"12 reaches the host as 15834", 12, 15834},
        {"16003 as it is", 16003, 16003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The failure is set up anew for each case, on the rank method alone. The other methods of
        // the device would still answer if they were asked.
        device.on(Op::ExecuteMethod).method(16386).status(c.status);
        KRV_TICKET answer = nullptr;
        EXPECT_EQ(GetInfo(handle, keys, &answer), c.result);
        EXPECT_TRUE(HoldsNoItem(answer)) << "the later rows unanswered";
        // The rank request is the last one sent: a device error ends the whole GetInfo, and the
        // paper amount and the firmware version are not even read.
        EXPECT_EQ(Requests(), (std::vector<DeviceRequest>{{Op::ExecuteMethod, 601, 16386}}));
    }
    // A rank answer whose count passes its bytes (the wrapper hands it on unchanged): the ranks are left
    // out and the later rows answer.
    device.on(Op::ExecuteMethod).method(16386).answer({5, 1, 0, 9});
    KRV_TICKET answer = nullptr;
    // Unlike the device errors above, an answer that cannot be decoded does not end the call: the
    // result is 0 and the two later keys have their usual values.
    ASSERT_EQ(GetInfo(handle, keys, &answer), 0);
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.BlackRank"), std::nullopt);
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.PaperAmount"), (std::vector<int32_t>{5000, 2 << 16 | 500, 1}));
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.FirmVersion"), 131075);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
