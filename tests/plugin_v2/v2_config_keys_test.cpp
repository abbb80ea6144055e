// The version-2 configuration and identity keys through the exports: one GetInfo holding every key of
// their handlers against the profile, and the device's edge cases as a table of overrides.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FailureWalk.h"
#include "Xdmr2Fixture.h"
#include "devsim/logs.h"
#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/StringObject.h"
#include "plist/TicketAnswers.h"
#include "plist/ValueUtil.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

// Works through the exports: a test adds a device, opens the printer, asks for keys with Ask and
// reads the answer ticket. The request log shows which reads a key cost.
class Xdmr2ConfigKeysTest : public Xdmr2Test {
protected:
    // profileV2 with two FAX lines in their container (class 603 in 603): type 1 identifier 1, type 2
    // identifier 3. The lists' own tests use that container, so the profile keeps none.
    static devsim::DeviceBuilder WithFaxLines() {
        // Each line is an object of its own, with attribute 4036 as its type and 4121 as its
        // identifier. In the second line the two differ, 2 and 3, so an exchange of types and
        // identifiers would show.
        devsim::DeviceBuilder builder = devsim::profileV2();
        builder.object(0x02580001, 603, 603)
            .attr(0x02580001, 4036, V::u8(1))
            .attr(0x02580001, 4121, V::u8(1))
            .object(0x02580002, 603, 603)
            .attr(0x02580002, 4036, V::u8(2))
            .attr(0x02580002, 4121, V::u8(3));
        return builder;
    }
    // The monitor-function names are constant strings, made once for the process before any count.
    static void SetUpTestSuite() {
        Xdmr2Test::SetUpTestSuite();
        for (const char* name : {"interrupt", "promote", "pauseResume", "fileBox"}) {
            ObjConstString(name);
        }
    }
    // Every key of the configuration and identity handlers, with the type a host asks it with.
    static const std::vector<AskedKey>& ConfigKeys() {
        // A key is asked with the type it is answered in: the same device text comes as text for
        // Quellan.ManagerName and as raw data for Quellan.ManagerNameByData. Quellan.CountryCode,
        // Quellan.CharacterCode and the keys ending in Code beside the texts are not listed,
        // because they arrive without being asked for.
        static const std::vector<AskedKey> keys = {
            {"Quellan.HDExist", kUnknownCodeTriState},
            {"Quellan.HDState", kUnknownCodeSInt32},
            {"Quellan.MemoryExist", kUnknownCodeTriState},
            {"Quellan.MemorySize", kUnknownCodeSInt32},
            {"Quellan.FontExist", kUnknownCodeTriState},
            {"Quellan.FontName", kUnknownCodeText},
            {"Quellan.CardUnitExist", kUnknownCodeTriState},
            {"Quellan.CardUnitName", kUnknownCodeText},
            {"Quellan.LocaleSupport", kUnknownCodeText},
            {"Quellan.FunctionVersion", kUnknownCodeSInt32},
            {"Quellan.FuncForMonitor", kUnknownCodeTextList},
            {"Quellan.BDLIMGOnly", kUnknownCodeTriState},
            {"Quellan.BDLIMGVersion", kUnknownCodeSInt32},
            {"Quellan.ManagerName", kUnknownCodeText},
            {"Quellan.ManagerNameByData", kUnknownCodeData},
            {"Quellan.ManagerTelephoneNumber", kUnknownCodeText},
            {"Quellan.ManagerComments", kUnknownCodeText},
            {"Quellan.ManagerCommentsByData", kUnknownCodeData},
            {"Quellan.DeviceName", kUnknownCodeText},
            {"Quellan.DeviceMaker", kUnknownCodeText},
            {"Quellan.DeviceLocations", kUnknownCodeText},
            {"Quellan.DeviceLocationsByData", kUnknownCodeData},
            {"Quellan.FaxBoardExist", kUnknownCodeTriState},
            {"Quellan.FAXLineTypeList", kUnknownCodeSInt32List},
            {"Quellan.FAXLineIdentifierList", kUnknownCodeSInt32List},
            {"Quellan.FirmVersion", kUnknownCodeSInt32},
            {"Quellan.BlackMarkerLinger", kUnknownCodeSInt32},
            {"Quellan.CyanMarkerLinger", kUnknownCodeSInt32},
            {"Quellan.MagentaMarkerLinger", kUnknownCodeSInt32},
            {"Quellan.Gray1LingerList", kUnknownCodeSInt32List},
            {"Quellan.Gray2LingerList", kUnknownCodeSInt32List},
            {"Quellan.AllMarkerLingerList", kUnknownCodeSInt32List},
            {"Quellan.WasteInkLinger", kUnknownCodeSInt32},
            {"Quellan.DeviceNumber", kUnknownCodeText},
            {"Quellan.FileBoxRemainSize", kUnknownCodeSInt32List},
            {"Quellan.FileBoxMaxSize", kUnknownCodeSInt32List},
            {"Quellan.JobLogRecordWritePointer", kUnknownCodeSInt32},
            {"Quellan.SVCLogRecordWritePointer", kUnknownCodeSInt32},
            {"Quellan.MediumLibraryType1", kUnknownCodeDataList},
        };
        return keys;
    }
    // A medium-library answer: per dictionary LibraryID, BrandNameCode, BrandNameString and
    // EngineParameter as one line; nothing when the key holds no array.
    static std::optional<std::vector<std::string>> AnswerLibraries(KRV_TICKET answer, const char* key) {
        // Returns a string the caller owns, so each use below is paired with an ObjRelease.
        auto string = [](const char* text) {
            return StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding());
        };
        ObjHeader* keyString = string(key);
        ObjHeader* array = nullptr;
        const TicketStatus status = TicketGetArray(static_cast<ObjHeader*>(answer), keyString, &array);
        // Released before the early return below, so both paths give it back. A missing array is
        // told apart from an empty one, which returns a vector without lines.
        ObjRelease(keyString);
        if (status != 0 || !array) {
            return std::nullopt;
        }
        std::vector<std::string> lines;
        for (uint32_t i = 0; i < ArrayGetCount(array); ++i) {
            ObjHeader* dict = ArrayGetValueAt(array, static_cast<int32_t>(i));
            std::string line;
            for (const char* name : {"LibraryID", "BrandNameCode"}) {
                ObjHeader* field = string(name);
                int32_t value = -1;
                line += std::to_string(DictGetSInt32(dict, field, &value) == 0 ? value : -1) + " ";
                ObjRelease(field);
            }
            for (const char* name : {"BrandNameString", "EngineParameter"}) {
                ObjHeader* field = string(name);
                ObjHeader* data = nullptr;
                // Unlike the dictionary, which stays with the array, the data is released here,
                // after its bytes are copied. The length is passed on, so zero bytes and control
                // characters survive, and a missing field leaves nothing before its bar.
                if (DictGetDataCopy(dict, field, &data) == 0 && data) {
                    line += std::string(reinterpret_cast<const char*>(DataGetBytePtr(data)), DataGetLength(data));
                    ObjRelease(data);
                }
                line += "|";
                ObjRelease(field);
            }
            lines.push_back(line);
        }
        ArrayReleaseDeep(array);
        return lines;
    }
    // The reads of the attribute sent to the device.
    static size_t ReadsOf(uint16_t attribute) {
        return log()
            .filter([&](const devsim::LoggedCall& c) {
                return (c.op == Op::Get2 || c.op == Op::GetListElement) &&
                       std::find(c.attributes.begin(), c.attributes.end(), attribute) != c.attributes.end();
            })
            .size();
    }
};

TEST_F(Xdmr2ConfigKeysTest, OneGetInfoAnswersEveryConfigurationAndIdentityKey) {
    devsim::Device& dev = net().add(WithFaxLines());
    // The records are written before the read: five job records and three service records become
    // the write pointers 5 and 3 expected below.
    for (int i = 0; i < 5; ++i) {
        dev.appendLogRecord(500001, devsim::ev::jobLogRecord("job"));
    }
    for (int i = 0; i < 3; ++i) {
        dev.appendLogRecord(500002, devsim::ev::serviceLogRecord(7));
    }
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    log().clear();
    KRV_TICKET answer = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, Ask(ConfigKeys()), answer), 0);

    // The simulated texts say which device property a key carries, and the key's name does not
    // always suggest it: Quellan.ManagerName answers the location, Quellan.ManagerComments the
    // administrator and Quellan.DeviceName the comment.
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"Quellan.HDExist", "true"},          {"Quellan.MemoryExist", "true"},
        {"Quellan.FontExist", "true"},        {"Quellan.FontName", "Mincho-Medium"},
        {"Quellan.CardUnitExist", "true"},    {"Quellan.CardUnitName", "CardReader"},
        {"Quellan.LocaleSupport", "ja"},      {"Quellan.CountryCode", "JP"},
        {"Quellan.BDLIMGOnly", "true"},       {"Quellan.FaxBoardExist", "true"},
        {"Quellan.DeviceNumber", "V2-0001"},  {"Quellan.ManagerName", "SimPrinter-2 Sim location"},
        {"Quellan.ManagerTelephoneNumber", "SimPrinter-2 Sim contact"},
        {"Quellan.ManagerComments", "SimPrinter-2 Sim administrator"},
        {"Quellan.DeviceName", "SimPrinter-2 Sim comment"},
        {"Quellan.DeviceMaker", "SimPrinter-2 Sim asset"},
        {"Quellan.DeviceLocations", "SimPrinter-2 Sim site"},
    };
    for (const auto& [key, text] : texts) {
        EXPECT_EQ(AnswerText(answer, key), text) << key;
    }
    // Two values are easier to read in hex: 515 is 0x203, that is 2 x 256 + 3, and 131075 is
    // 0x20003, that is 2 x 65536 + 3. The keys ending in Code must be present with 0; a missing
    // key would not compare equal.
    const std::vector<std::pair<const char*, int32_t>> numbers = {
        {"Quellan.HDState", 4},
        {"Quellan.MemorySize", 256},
        {"Quellan.CharacterCode", 17},
        {"Quellan.FunctionVersion", 515},
        {"Quellan.BDLIMGVersion", 16},
        {"Quellan.FirmVersion", 131075},
        {"Quellan.WasteInkLinger", 40},
        {"Quellan.BlackMarkerLinger", 50},
        {"Quellan.CyanMarkerLinger", 40},
        {"Quellan.JobLogRecordWritePointer", 5},
        {"Quellan.SVCLogRecordWritePointer", 3},
        {"Quellan.ManagerNameCode", 0},
        {"Quellan.ManagerTelephoneNumberCode", 0},
        {"Quellan.ManagerCommentsCode", 0},
        {"Quellan.DeviceNameCode", 0},
        {"Quellan.DeviceMakerCode", 0},
        {"Quellan.DeviceLocationsCode", 0},
    };
    for (const auto& [key, value] : numbers) {
        EXPECT_EQ(AnswerSInt32(answer, key), value) << key;
    }
    EXPECT_EQ(AnswerData(answer, "Quellan.ManagerNameByData"), "SimPrinter-2 Sim location");
    EXPECT_EQ(AnswerData(answer, "Quellan.ManagerCommentsByData"), "SimPrinter-2 Sim administrator");
    EXPECT_EQ(AnswerData(answer, "Quellan.DeviceLocationsByData"), "SimPrinter-2 Sim site");
    EXPECT_EQ(AnswerTextList(answer, "Quellan.FuncForMonitor"),
              (std::vector<std::string>{"interrupt", "promote", "pauseResume", "fileBox"}));
    // A colour the device does not list has no entry in the answer at all; it is not reported as
    // 0.
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.MagentaMarkerLinger"), std::nullopt) << "not listed";
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.Gray1LingerList"), (std::vector<int32_t>{20, 30}));
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.Gray2LingerList"), std::nullopt);
    // Pairs of colour code and remaining amount: 1 is black with 50, 7 is cyan with 40, and 15
    // appears twice, with the 20 and 30 that make up Quellan.Gray1LingerList.
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.AllMarkerLingerList"),
              (std::vector<int32_t>{1, 50, 7, 40, 15, 20, 15, 30}));
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.FAXLineTypeList"), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.FAXLineIdentifierList"), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.FileBoxRemainSize"), (std::vector<int32_t>{1024, 2}));
    EXPECT_EQ(AnswerSInt32List(answer, "Quellan.FileBoxMaxSize"), (std::vector<int32_t>{4096, 2}));
    // The name keeps its leading length byte, 6. The literal is split after it, since in one piece
    // the B of BrandA would be read as another hex digit of the escape.
    EXPECT_EQ(AnswerLibraries(answer, "Quellan.MediumLibraryType1"),
              (std::vector<std::string>{std::string("7 1 \x06" "BrandA|\x01\x02|")}));
    EXPECT_EQ(ReadsOf(324), 2u) << "the companion list before and after the library";
    // 212 is the list behind the monitor functions and 1003 the one behind the function version; a
    // call asking for every key still reads them once.
    for (uint16_t mask : {212, 1003}) {
        EXPECT_EQ(ReadsOf(mask), 1u) << "each mask list once: " << mask;
    }
    // Sent because list 1003 of the profile offers 1082; the first edge case below removes it
    // there and expects no such read.
    EXPECT_EQ(ReadsOf(1082), 1u);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2ConfigKeysTest, TheDevicesEdgeCases) {
    struct Case {
        const char* what;
        std::function<void(devsim::DeviceBuilder&)> change;
        std::vector<AskedKey> keys;
        KRV_STATUS result;
        std::function<void(KRV_TICKET)> check;
    };
    // The call returns 0 in every row; what differs is whether a key is answered, and with what.
    // For the FAX-board model attribute 76 decides: 0 gives "false" and 3 gives "true".
    const Case cases[] = {
        {"1003 without 1082: no function version, no request",
         [](devsim::DeviceBuilder& b) { b.attr(101, 1003, V::flagged({{219, 1}})); },
         {{"Quellan.FunctionVersion", kUnknownCodeSInt32}}, 0,
         [](KRV_TICKET answer) {
             // The list no longer offers 1082, so the key is dropped before a request for it is
             // made, and its absence is not an error.
             EXPECT_EQ(AnswerSInt32(answer, "Quellan.FunctionVersion"), std::nullopt);
             EXPECT_EQ(ReadsOf(1082), 0u);
         }},
        {"five characters left after the dots",
         [](devsim::DeviceBuilder& b) {
             // Without its dots this is "12345". Five characters give no version, yet the key is
             // answered with 0 and not left out.
             b.attr(501, 100, V::list8({V::rec({V::u8(137), V::bytes(""), V::bytes("1.2.3.4.5"), V::u8(1)})}));
         },
         {{"Quellan.BDLIMGVersion", kUnknownCodeSInt32}}, 0,
         [](KRV_TICKET answer) { EXPECT_EQ(AnswerSInt32(answer, "Quellan.BDLIMGVersion"), 0); }},
        {"a dot after a removed dot stays",
         [](devsim::DeviceBuilder& b) {
             // 137 sets bit 8 and 131 sets bit 4. Having bit 4 beside bit 8 is enough to turn
             // Quellan.BDLIMGOnly to "false", while the version is still taken from the entry of
             // 137.
             b.attr(501, 100, V::list8({V::rec({V::u8(137), V::bytes(""), V::bytes("2..1"), V::u8(1)}),
                                        V::rec({V::u8(131), V::bytes(""), V::bytes(""), V::u8(1)})}));
         },
         {{"Quellan.BDLIMGOnly", kUnknownCodeTriState}, {"Quellan.BDLIMGVersion", kUnknownCodeSInt32}}, 0,
         [](KRV_TICKET answer) {
             EXPECT_EQ(AnswerText(answer, "Quellan.BDLIMGOnly"), "false") << "bit 4 beside bit 8";
             EXPECT_EQ(AnswerSInt32(answer, "Quellan.BDLIMGVersion"), 0x21)
                 << "\"2.1\", the kept dot passed over as hex";
         }},
        {"the FAX-board model with 76 at 0",
         [](devsim::DeviceBuilder& b) { b.attr(101, 1056, V::text(0, "Wv318 KVRD-D2")).attr(503, 76, V::u16(0)); },
         {{"Quellan.FaxBoardExist", kUnknownCodeTriState}}, 0,
         [](KRV_TICKET answer) { EXPECT_EQ(AnswerText(answer, "Quellan.FaxBoardExist"), "false"); }},
        {"the FAX-board model with 76 at 3",
         [](devsim::DeviceBuilder& b) { b.attr(101, 1056, V::text(0, "Wv318 KVRD-D2")).attr(503, 76, V::u16(3)); },
         {{"Quellan.FaxBoardExist", kUnknownCodeTriState}}, 0,
         [](KRV_TICKET answer) { EXPECT_EQ(AnswerText(answer, "Quellan.FaxBoardExist"), "true"); }},
        {"a last memory entry of size 0",
         [](devsim::DeviceBuilder& b) {
             // Both entries are of kind 2, with sizes 512 and 0. The last one counts, so memory is
             // reported as missing, and with no entry of kind 1 the font name becomes the text
             // "UNKNOWN" instead of an absent key.
             b.attr(101, 1016, V::list16({V::rec({V::u8(2), V::text(0, ""), V::times({V::u16(0), V::u16(0), V::u16(0)}),
                                                  V::u8(0), V::u8(0), V::times({V::u32(512), V::u32(0)})}),
                                          V::rec({V::u8(2), V::text(0, ""), V::times({V::u16(0), V::u16(0), V::u16(0)}),
                                                  V::u8(0), V::u8(0), V::times({V::u32(0), V::u32(0)})})}));
         },
         {{"Quellan.MemoryExist", kUnknownCodeTriState}, {"Quellan.FontName", kUnknownCodeText}}, 0,
         [](KRV_TICKET answer) {
             EXPECT_EQ(AnswerText(answer, "Quellan.MemoryExist"), "false");
             EXPECT_EQ(AnswerText(answer, "Quellan.FontName"), "UNKNOWN");
         }},
        {"no waste-ink entry", [](devsim::DeviceBuilder& b) { b.attr(601, 2205, V::list8({})); },
         {{"Quellan.WasteInkLinger", kUnknownCodeSInt32}}, 0,
         [](KRV_TICKET answer) { EXPECT_EQ(AnswerSInt32(answer, "Quellan.WasteInkLinger"), std::nullopt); }},
        {"the remaining size failing: no largest size asked",
         [](devsim::DeviceBuilder& b) { b.attr(2002, 10650, V::u8(1)); },
         {{"Quellan.FileBoxRemainSize", kUnknownCodeSInt32List}, {"Quellan.FileBoxMaxSize", kUnknownCodeSInt32List}},
         0,
         [](KRV_TICKET answer) {
             // The single byte set as the remaining size cannot be used and costs only this key.
             // The two sizes are answered independently, so a failure of one says nothing about
             // the other.
             EXPECT_EQ(AnswerSInt32List(answer, "Quellan.FileBoxRemainSize"), std::nullopt);
             EXPECT_EQ(AnswerSInt32List(answer, "Quellan.FileBoxMaxSize"), (std::vector<int32_t>{4096, 2}))
                 << "9 folds to 0, so the largest size is still asked";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row puts its own device on the net, so the device of the row before must go first.
        net().reset();
        devsim::DeviceBuilder builder = devsim::profileV2();
        c.change(builder);
        net().add(builder);
        const KRV_HANDLE handle = OpenPrinter(kV2Printer);
        ASSERT_NE(handle, 0u);
        log().clear();
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Ask(c.keys), answer), c.result);
        // Runs before the close, because a row may count requests and the log should hold those of
        // GetInfo alone.
        c.check(answer);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
    }
}

TEST_F(Xdmr2ConfigKeysTest, AMediumLibraryReadFailureEndsTheCallUnfolded) {
    devsim::Device& dev = net().add(devsim::profileV2());
    // Refused whole and element by element: the first read of library 2, its companion list, answers 7.
    dev.on(Op::Get2).attr(325).status(7).always();
    // A list can also be fetched element by element, so refusing Get2 alone would leave a way for
    // the read to succeed.
    dev.on(Op::GetListElement).attr(325).status(7).always();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = NewTicket();
    // The 7 reaches the host as it is, where the 9 of an unusable file-box size became 0. A host
    // must therefore expect a device status from the library keys.
    EXPECT_EQ(KRV_AdminGetInfo(handle, Ask({{"Quellan.MediumLibraryType2", kUnknownCodeDataList}}), answer), 7);
    EXPECT_EQ(AnswerLibraries(answer, "Quellan.MediumLibraryType2"), std::nullopt);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(Xdmr2ConfigKeysTest, FaxLinesSkipDuplicatesAndASecondLineOfType2) {
    // A further line of the container: its type and, when given, its identifier.
    const auto line = [](uint32_t handle, uint8_t type, std::optional<uint8_t> identifier) {
        // Captured by value: the change runs later, when its row is played, and the parameters of
        // this call are gone by then.
        return [=](devsim::DeviceBuilder& b) {
            b.object(handle, 603, 603).attr(handle, 4036, V::u8(type));
            // Without this attribute the identifier cannot be read, and the line is then taken to
            // have identifier 2.
            if (identifier) {
                b.attr(handle, 4121, V::u8(*identifier));
            }
        };
    };
    struct Case {
        const char* what;
        std::vector<std::function<void(devsim::DeviceBuilder&)>> lines;
        std::vector<AskedKey> keys;
        std::optional<std::vector<int32_t>> types;
        std::optional<std::vector<int32_t>> identifiers;
    };
    const std::vector<AskedKey> both = {{"Quellan.FAXLineTypeList", kUnknownCodeSInt32List},
                                        {"Quellan.FAXLineIdentifierList", kUnknownCodeSInt32List}};
    // The rows add to the lines (1, 1) and (2, 3), written as type and identifier. In the second
    // row the new type-1 line counts as identifier 2, giving types 1, 2, 1 and identifiers 1, 3,
    // 2; the line (2, 5) is left out though 5 is new, because type 2 is already there. The listing
    // hangs on the identifier key: types asked alone give nothing.
    const Case cases[] = {
        {"a duplicate identifier", {line(0x02580003, 1, 3)}, both, std::vector<int32_t>{1, 2},
         std::vector<int32_t>{1, 3}},
        {"an unread identifier counts as 2, and a type-2 line after it is skipped",
         {line(0x02580003, 1, std::nullopt), line(0x02580004, 2, 5)}, both, std::vector<int32_t>{1, 2, 1},
         std::vector<int32_t>{1, 3, 2}},
        {"identifiers alone", {}, {{"Quellan.FAXLineIdentifierList", kUnknownCodeSInt32List}}, std::nullopt,
         std::vector<int32_t>{1, 3}},
        {"types without identifiers: nothing", {}, {{"Quellan.FAXLineTypeList", kUnknownCodeSInt32List}},
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().reset();
        devsim::DeviceBuilder builder = WithFaxLines();
        for (const auto& add : c.lines) {
            add(builder);
        }
        net().add(builder);
        const KRV_HANDLE handle = OpenPrinter(kV2Printer);
        ASSERT_NE(handle, 0u);
        log().clear();
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Ask(c.keys), answer), 0);
        EXPECT_EQ(AnswerSInt32List(answer, "Quellan.FAXLineTypeList"), c.types);
        EXPECT_EQ(AnswerSInt32List(answer, "Quellan.FAXLineIdentifierList"), c.identifiers);
        if (!c.identifiers) {
            EXPECT_EQ(log().count(Op::ListObjects2), 0u) << "no line asked for";
        }
        EXPECT_EQ(KRV_AdminClose(handle), 0);
    }
}

TEST_F(Xdmr2ConfigKeysTest, EveryConfigurationKeyWithoutMemory) {
    net().add(WithFaxLines());
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    // Built once, outside the runs, so that a failing allocation hits the call or its answer and
    // not the request.
    KRV_TICKET request = Ask(ConfigKeys());
    const auto getInfoOnce = [&] { return GetInfoOnce(handle, request); };
    // Masks stay with the session once loaded, and a failed read of them is not repeated, so
    // loading them first gives the runs below the same starting point.
    ASSERT_EQ(getInfoOnce(), 0) << "the masks loaded before the walk";
    // The simulated client's counters with just this one binding open, the state that each run has
    // to return to.
    const devsim::Counters oneBinding = OneBinding();
    WalkAllocationFailures(
        [&] {
            const KRV_STATUS result = getInfoOnce();
            // 10554: the answer ticket itself could not be made; -32759: the wrapper's own out-of-memory.
            EXPECT_TRUE(result == 0 || result == -108 || result == 15851 || result == 10554 || result == -32759)
                << result;
            // Checked after every run, failed or not, so an answer that was not given back shows
            // at the run that lost it.
            EXPECT_EQ(net().counters(), oneBinding) << "the client holds no answer";
            // Tells the walk whether the call succeeded; kMaySucceed allows that even in a run
            // with a failed allocation.
            return result == 0;
        },
        FailedRuns::kMaySucceed);
    // Counted after the walk, when the masks and constant strings already exist, so in the loop
    // below any change is a block the call kept.
    const int64_t blocks = platform::HeapLiveBlocks();
    for (unsigned n = 1; n <= 12; ++n) {
        SCOPED_TRACE("client allocation " + std::to_string(n) + " fails");
        // Here the allocation fails inside the simulated client, which the walk does not reach
        // for. The n-th one is refused, and a call that still ends with 0 is accepted.
        net().failAlloc(n);
        const KRV_STATUS result = getInfoOnce();
        // Switched off before the checks and the close, which must run with allocations working.
        net().failAlloc(0);
        EXPECT_TRUE(result == 0 || result == -32759) << result;
        EXPECT_EQ(net().counters(), oneBinding);
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
