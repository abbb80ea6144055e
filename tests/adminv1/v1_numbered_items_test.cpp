// The numbered-item families of version-1 devices as a host reads them: one GetInfo naming every family
// in Quellan.ProtSupportMCA against a device that describes itself through numbered items, against the
// attribute path of the same keys; the edge values of the readers, the item statuses as the host sees
// them, and answers of the numbered-item query that cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "AdminSessionFixture.h"
#include "V1NumberedDevice.h"
#include "platform/bytes.h"

namespace {

using devsim::Op;
namespace V = devsim::V;
using numbered::Number;
using numbered::Text;

using Value = std::variant<std::string, int32_t, std::vector<std::string>>;
// One expected single-value or list answer. The alternative stored in value also picks the reader
// in ExpectAnswer, so an entry with the wrong alternative reads the key as the wrong type.
// Tri-state keys are written as the texts "true" and "false".
struct Expected {
    const char* key;
    Value value;
};

// The state attribute 219 with a detail code (online, no further codes).
devsim::Value State219(uint32_t detail) {
    // Only the fourth field varies, so two devices built with different details differ in nothing
    // else of the state. State219(10002) is the record the sleep test needs.
    return V::rec({V::u8(2), V::u32(0), V::u8(2), V::u32(detail), V::u32(1), V::list8({})});
}

// A raw answer of the numbered-item method: {700, 0, 0, status, value, length word} and the data.
std::vector<uint8_t> RawAnswer(uint32_t status, uint32_t length, const std::string& data) {
    // The 24 bytes are the six 32-bit words. The length word is passed separately from data so
    // that the two can disagree: RawAnswer(0, 200, "NumModel") is a block of 24 + 8 = 32 bytes
    // that claims 200 bytes of data.
    std::vector<uint8_t> bytes(24, 0);
    const uint32_t words[6] = {700, 0, 0, status, 0, length};
    for (size_t i = 0; i < 6; ++i) {
        // Little-endian, so status lies at byte 12 and the length word at byte 20, whatever the
        // byte order of the machine running the test.
        platform::StoreU32LE(bytes.data(), i * 4, words[i]);
    }
    // Appended one by one (push_back keeps the compiler's bounds analysis quiet at -O3).
    for (char c : data) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
    return bytes;
}

using Numbers = std::vector<int32_t>;
using Names = std::vector<std::string>;
// One expected column of a class item. A plain number stands for a single value such as a row
// count, while a vector holds one element for each row, in row order.
struct ClassExpected {
    const char* classKey;
    const char* key;
    // Names covers two kinds of column, lists of texts and lists of data blocks. The type cannot
    // tell them apart, so ExpectClass decides by classKey.
    std::variant<int32_t, Numbers, Names> value;
};

// Fixture that builds requests for the numbered-item families, compares the answers with
// expectation tables, and reads back from the simulator's log which items were asked. The log is
// shared by a whole test, so a test that counts queries clears it just before the GetInfo it means
// to measure.
class V1NumberedItemsTest : public AdminSessionTest {
protected:
    // This static function hides the one of the base class, and gtest calls only this one, so the
    // base's setup has to be called by hand.
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        numbered::WarmNames();
    }
    // A request of every family key; families, when given, as the string array Quellan.ProtSupportMCA.
    KRV_TICKET AskEveryKey(const std::optional<std::vector<std::string>>& families) {
        // Builds the widest request: the plain keys first, then the class columns, each entered as
        // unknown with the type code the answer should have.
        KRV_TICKET ticket = NewTicket();
        for (const AskedKey& asked : numbered::kFamilyKeys) {
            SetUnknown(ticket, asked.key, asked.code);
        }
        for (const numbered::AskedColumn& asked : numbered::kFamilyColumns) {
            SetClassUnknown(ticket, asked.classKey, asked.column, asked.code);
        }
        // With nullopt the item is not written at all, which is how a test gets the attribute
        // path's answer to the very same keys.
        if (families) {
            SetTextList(ticket, "Quellan.ProtSupportMCA", *families);
        }
        return ticket;
    }
    // The data elements of a list inside a class item.
    static std::optional<Names> ClassDataList(KRV_TICKET ticket, const char* classKey, const char* key) {
        KRV_ARRAY array = nullptr;
        // A column that is absent or of another type gives nullopt, which is unequal to any
        // expected Names, even to an empty list. No array was obtained on this path, so nothing is
        // disposed.
        if (KRV_TicketGet2ClassArray(ticket, classKey, key, &array) != 0) {
            return std::nullopt;
        }
        Names out;
        for (uint32_t i = 0; i < KRV_ArrayGetCount(array); ++i) {
            char buffer[256] = {};
            // In and out: the buffer's capacity goes in and the number of bytes written comes
            // back. It is set anew for each element, as the call before has overwritten it.
            int32_t size = static_cast<int32_t>(sizeof(buffer));
            // A failed element becomes "<fail>" instead of being skipped, so the elements after it
            // keep their row positions and an empty data block, read as "", stays distinct from a
            // failure.
            if (KRV_ArrayGetData(array, i, buffer, &size) != 0) {
                size = -1;
            }
            // Built from pointer and size, not as a C string, because data elements may contain
            // zero bytes and need no terminator.
            out.emplace_back(size < 0 ? "<fail>" : std::string(buffer, static_cast<size_t>(size)));
        }
        KRV_ArrayDispose(array);
        return out;
    }
    // Reads one class column with the reader that fits the expected value and compares the whole
    // column, so a missing or surplus row fails as well as a wrong value.
    static void ExpectClass(KRV_TICKET answer, const ClassExpected& expected) {
        SCOPED_TRACE(std::string(expected.classKey) + " " + expected.key);
        // The text-like columns of this class hold data elements and go through ClassDataList. Its
        // number columns do not, so this flag is looked at only after both number alternatives
        // have been ruled out.
        const bool calibration = std::string(expected.classKey) == "Quellan.CalibrationHandleList";
        if (const auto* number = std::get_if<int32_t>(&expected.value)) {
            EXPECT_EQ(AnswerClassSInt32(answer, expected.classKey, expected.key), *number);
        } else if (const auto* numbers = std::get_if<Numbers>(&expected.value)) {
            EXPECT_EQ(AnswerClassSInt32List(answer, expected.classKey, expected.key), *numbers);
        } else if (calibration) {
            EXPECT_EQ(ClassDataList(answer, expected.classKey, expected.key), std::get<Names>(expected.value));
        } else {
            EXPECT_EQ(AnswerClassTextList(answer, expected.classKey, expected.key), std::get<Names>(expected.value));
        }
    }
    // The short form of AskEveryKey for a handful of plain keys. The family list is always
    // written, so a caller must name the families it wants read by number.
    KRV_TICKET Ask(std::initializer_list<AskedKey> keys, const std::vector<std::string>& families) {
        KRV_TICKET ticket = NewTicket();
        for (const AskedKey& asked : keys) {
            SetUnknown(ticket, asked.key, asked.code);
        }
        SetTextList(ticket, "Quellan.ProtSupportMCA", families);
        return ticket;
    }
    // Compares one key by the alternative held in value. AnswerText reports a failed read as a
    // text such as "<status -9589>", so a table can expect a key to be left out by giving that
    // text.
    static void ExpectAnswer(KRV_TICKET answer, const Expected& expected) {
        SCOPED_TRACE(expected.key);
        if (const auto* text = std::get_if<std::string>(&expected.value)) {
            EXPECT_EQ(AnswerText(answer, expected.key), *text);
        } else if (const auto* number = std::get_if<int32_t>(&expected.value)) {
            EXPECT_EQ(AnswerSInt32(answer, expected.key), *number);
        } else {
            EXPECT_EQ(AnswerTextList(answer, expected.key), std::get<std::vector<std::string>>(expected.value));
        }
    }
    // Whether the answer holds the key, read with its type's reader.
    static bool Holds(KRV_TICKET answer, const AskedKey& asked) {
        // The readers report through this status, and their return values are dropped: a key
        // counts as held even when its value is "UNKNOWN" or "false". The default branch serves
        // the text and tri-state keys.
        KRV_STATUS status = 0;
        switch (asked.code) {
            case kUnknownCodeSInt32: AnswerSInt32(answer, asked.key, &status); break;
            case kUnknownCodeTextList: AnswerTextList(answer, asked.key, &status); break;
            default: AnswerText(answer, asked.key, &status); break;
        }
        return status == 0;
    }
    // The numbered-item queries in the log, as (item, row).
    static std::vector<std::pair<uint32_t, uint32_t>> ItemQueries() {
        // Kept in log order with repeats, so a caller can count queries as well as look for one.
        // The sizes and fixed words are checked on the way, which means a badly formed query fails
        // whichever test called this.
        std::vector<std::pair<uint32_t, uint32_t>> queries;
        for (const devsim::LoggedCall& call : log().filter([](const devsim::LoggedCall& c) {
                 return c.op == Op::ExecuteMethod && c.method == 8211;
             })) {
            EXPECT_EQ(call.object, 601u);
            EXPECT_EQ(call.bytes.size(), 32u);
            // EXPECT_EQ does not stop the function, so the size is tested again before words are
            // loaded. A query of another size is left out of the result, but the test has failed
            // by then.
            if (call.bytes.size() == 32) {
                // Words 4 and 5 are left out because they carry the item and the row, which differ
                // from query to query. The other six must be the same in each query.
                for (size_t word : {0u, 1u, 2u, 3u, 6u, 7u}) {
                    const uint32_t expected[8] = {700, 0, 20, 1, 0, 0, 0, 0};
                    EXPECT_EQ(platform::LoadU32LE(call.bytes.data(), word * 4), expected[word]);
                }
                // Byte offsets 16 and 20 are words 4 and 5, the two skipped by the check above.
                queries.emplace_back(platform::LoadU32LE(call.bytes.data(), 16),
                                     platform::LoadU32LE(call.bytes.data(), 20));
            }
        }
        return queries;
    }
};

// What the default device answers when its families are read by number. MemorySize is written as
// the sum of the four RAM sizes below it, 8192 + 2048 + 1024 + 512 = 11776, and the settings test
// expects that same total with the hard disk off.
const std::vector<Expected> kNumberedAnswers = {
    {"Quellan.ComponentModel", std::string("NumModel-7")},
    {"Quellan.PrinterOnline", std::string("true")},
    {"Quellan.PrinterStatusCode", 0},
    {"Quellan.PrinterDetailCode", 0},
    {"Quellan.PrinterPanelMessage", std::string("READY")},
    {"Quellan.PlexSupport", 3},
    {"Quellan.HDExist", std::string("true")},
    {"Quellan.HDTotalSize", 4000},
    {"Quellan.HDAvailableSize", 1500},
    {"Quellan.HDLocation", 2},
    {"Quellan.MemoryExist", std::string("true")},
    {"Quellan.MemorySize", 8192 + 2048 + 1024 + 512},
    {"Quellan.IntMRAMSize", 8192},
    {"Quellan.ExpMRAMSize", 1024},
    {"Quellan.IntGRAMSize", 2048},
    {"Quellan.ExpGRAMSize", 512},
    {"Quellan.RecieveBufferSize", 64},
    {"Quellan.SpoolRAMSize", 2},
    {"Quellan.RIPOnceEnable", std::string("true")},
    {"Quellan.FormMemoryEnable", std::string("true")},
    {"Quellan.FontExist", std::string("false")},
    {"Quellan.FontName", std::string("UNKNOWN")},
    {"Quellan.CardUnitExist", std::string("false")},
    {"Quellan.CardUnitName", std::string("UNKNOWN")},
    {"Quellan.PrinterFontListForKVRD", std::vector<std::string>{"Mincho-Medium", "OUBUN", "Gothic-Bold-YO"}},
    {"Quellan.FinishingList", std::vector<std::string>{"staple", "punch", "inserter"}},
};

// Class columns of the default device, one element for each row. The second tray's name stops in
// mid-word because it is held to 32 characters. The calibration class has a single row, in which a
// colour without data is still present as an empty element.
const std::vector<ClassExpected> kNumberedLists = {
    {"Quellan.InputTrayList", "Quellan.TrayCount", 2},
    {"Quellan.InputTrayList", "Quellan.TrayName", Names{"Tray 1", "Bypass tray of the numbered devi"}},
    {"Quellan.InputTrayList", "Quellan.TrayNumber", Numbers{1, 2}},
    {"Quellan.InputTrayList", "Quellan.TrayType", Numbers{1, 4}},
    {"Quellan.InputTrayList", "Quellan.TrayOrientation", Numbers{3, 3}},
    {"Quellan.InputTrayList", "Quellan.TrayAlias", Numbers{6, 7}},
    {"Quellan.InputTrayList", "Quellan.TrayMaxCountCapacity", Numbers{200, 0}},
    {"Quellan.InputTrayList", "Quellan.MediumType", Numbers{3, 4}},
    {"Quellan.InputTrayList", "Quellan.MediumColor", Numbers{255, 255}},
    {"Quellan.InputTrayList", "Quellan.MediumSizeID", Numbers{4, 9}},
    {"Quellan.InputTrayList", "Quellan.MediumLinger", Numbers{25, 0}},
    {"Quellan.InputTrayList", "Quellan.MediumTypeEx", Numbers{1, 1}},
    {"Quellan.InputTrayList", "Quellan.MediumName", Names{"Plain", "Film"}},
    {"Quellan.OutputBinList", "Quellan.BinCount", 2},
    {"Quellan.OutputBinList", "Quellan.BinName", Names{"Face down", "Face up"}},
    {"Quellan.OutputBinList", "Quellan.BinNameEnable", Names{"true", "true"}},
    {"Quellan.OutputBinList", "Quellan.BinNumber", Numbers{1, 2}},
    {"Quellan.OutputBinList", "Quellan.BinType", Numbers{1, 1}},
    {"Quellan.OutputBinList", "Quellan.BinAlias", Numbers{0, 0}},
    {"Quellan.OutputBinList", "Quellan.MaxCountCapacity", Numbers{500, 0}},
    {"Quellan.OutputBinList", "Quellan.BinLinger", Numbers{80, 0}},
    {"Quellan.CalibrationHandleList", "CalibrationHandleCount", 1},
    {"Quellan.CalibrationHandleList", "CalibrationHandle", Numbers{0}},
    {"Quellan.CalibrationHandleList", "CalibrationYellowDHalf", Names{""}},
    {"Quellan.CalibrationHandleList", "CalibrationMagentaDHalf", Names{""}},
    {"Quellan.CalibrationHandleList", "CalibrationCyanDHalf", Names{"CCC"}},
    {"Quellan.CalibrationHandleList", "CalibrationBlackDHalf", Names{"KK"}},
};

// Sends the same keys twice over one session, first without families and then with them. The
// values may differ between the two answers, but the set of keys held must not: a host should find
// the same keys whichever way the device was read.
TEST_F(V1NumberedItemsTest, EveryFamilyByNumberAnswersTheKeysOfTheAttributePath) {
    net().add(numbered::Device());
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET byAttributes = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, AskEveryKey(std::nullopt), byAttributes), 0);
    // Drops the traffic of opening and of the attribute run, so that ItemQueries below sees the
    // numbered run alone.
    log().clear();
    KRV_TICKET byNumber = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, AskEveryKey(numbered::kFamilies), byNumber), 0);
    for (const Expected& expected : kNumberedAnswers) {
        ExpectAnswer(byNumber, expected);
    }
    for (const ClassExpected& expected : kNumberedLists) {
        ExpectClass(byNumber, expected);
    }
    for (const AskedKey& asked : numbered::kFamilyKeys) {
        // Compares presence only. Values cannot be compared here, since the device deliberately
        // gives different ones on its two paths, such as its model name.
        EXPECT_EQ(Holds(byNumber, asked), Holds(byAttributes, asked)) << asked.key;
    }
    for (const numbered::AskedColumn& asked : numbered::kFamilyColumns) {
        // A coarse check that the class key occurs somewhere in the ticket's description. The
        // column values of the numbered answer were checked in the loop over kNumberedLists.
        EXPECT_NE(DescribeTicket(byNumber).find(asked.classKey), std::string::npos) << asked.classKey;
        EXPECT_NE(DescribeTicket(byAttributes).find(asked.classKey), std::string::npos) << asked.classKey;
    }
    // The numbered answer gave "NumModel-7" for this key. The differing names show that the two
    // answers really came from different sources.
    EXPECT_EQ(AnswerText(byAttributes, "Quellan.ComponentModel"), "SimPrinter-1");
    // The readers walk their rows from 1 with the counts from row 0; the memory row not counted is left
    // after its kind.
    const auto queries = ItemQueries();
    // A set, because only whether an item was asked matters here, not its place in the order or
    // how often it was asked.
    const std::set<std::pair<uint32_t, uint32_t>> asked(queries.begin(), queries.end());
    for (const std::pair<uint32_t, uint32_t>& item :
         {std::pair<uint32_t, uint32_t>{5100, 0}, {5005, 0}, {5017, 0}, {5503, 2}, {5503, 4}, {5500, 5},
          {5021, 0}, {16300, 3}, {5018, 0}, {5601, 1}}) {
        // The pairs cover the counts in row 0, such as 5017 for the memory rows and 5021 for the
        // fonts, and rows reached through them, such as the third font at item 16300.
        EXPECT_TRUE(asked.count(item)) << item.first << " row " << item.second;
    }
    EXPECT_FALSE(asked.count({5501, 5})) << "a memory row of another kind ends after its kind";
    EXPECT_FALSE(asked.count({5503, 1})) << "only G-RAM rows read their kind";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

// A family moves to numbered items only when its name stands in the array letter for letter. In
// the other cases GetInfo still succeeds and answers by attributes, without reporting the unknown
// name or the wrong type.
TEST_F(V1NumberedItemsTest, OnlyAnExactFamilyNameInAnArraySwitches) {
    net().add(numbered::Device());
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    struct Case {
        const char* what;
        // Writes the family item into the request in the form under test, or leaves the request as
        // it is for the absent case.
        std::function<void(KRV_TICKET)> families;
        // The model name reveals the path taken: "SimPrinter-1" comes from the attributes,
        // "NumModel-7" from the numbered items.
        std::string model;
    };
    const std::vector<Case> cases = {
        {"other letters", [](KRV_TICKET t) { SetTextList(t, "Quellan.ProtSupportMCA", {"componentmodel"}); },
         "SimPrinter-1"},
        {"absent", [](KRV_TICKET) {}, "SimPrinter-1"},
        {"a text, not an array", [](KRV_TICKET t) { SetText(t, "Quellan.ProtSupportMCA", "ComponentModel"); },
         "SimPrinter-1"},
        {"the exact name", [](KRV_TICKET t) { SetTextList(t, "Quellan.ProtSupportMCA", {"ComponentModel"}); },
         "NumModel-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KRV_TICKET request = NewTicket();
        SetUnknown(request, "Quellan.ComponentModel", kUnknownCodeText);
        c.families(request);
        KRV_TICKET answer = NewTicket();
        // The four cases share one session and one log, so queries of an earlier case would
        // otherwise count for the next.
        log().clear();
        ASSERT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
        EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), c.model);
        // Both sides are booleans: no item query may be sent when the attribute model is expected,
        // and at least one must be sent otherwise. The model alone would not show queries whose
        // answers were thrown away.
        EXPECT_EQ(ItemQueries().empty(), c.model == "SimPrinter-1");
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

// Runs the readers on devices whose item table holds little more than the rows under test, which
// also shows how a reader behaves when the items around them are missing.
TEST_F(V1NumberedItemsTest, TheReadersEdgeValues) {
    struct Case {
        const char* what;
        // The device's whole item table for the case, not a change to the full one. An item not
        // listed is answered with status 8.
        numbered::Items items;
        std::vector<AskedKey> keys;
        std::vector<std::string> families;
        std::vector<Expected> expected;
    };
    // Sizes arrive in bytes and are answered in units of 1024: 2048 * 1024 gives 2048, and 4096
    // gives 4. In the second case row 1 has a kind but no size, so it adds nothing, while row 2
    // still counts. The plex item 0xFFFFFFFF is taken as -1, hence below 3 and answered as 1. An
    // empty model text is answered as "UNKNOWN", whereas a missing model leaves the key out. A
    // font list with no usable name is still present, as an empty list.
    const std::vector<Case> cases = {
        {"a G-RAM row of kind 3 with 2048 x 1024 bytes",
         {{{5017, 0}, Number(1)},
          {{5500, 1}, Number(4)},
          {{5501, 1}, Number(2048 * 1024)},
          {{5502, 1}, Text("G-RAM")},
          {{5503, 1}, Number(3)}},
         {{"Quellan.MemorySize", kUnknownCodeSInt32}, {"Quellan.IntGRAMSize", kUnknownCodeSInt32},
          {"Quellan.ExpGRAMSize", kUnknownCodeSInt32}},
         {"OptionlUnits"},
         {{"Quellan.MemorySize", 2048}, {"Quellan.IntGRAMSize", 2048}, {"Quellan.ExpGRAMSize", 0}}},
        {"a memory row whose size fails ends there, the next row read",
         {{{5017, 0}, Number(2)},
          {{5500, 1}, Number(4)},
          {{5500, 2}, Number(4)},
          {{5501, 2}, Number(4096)},
          {{5502, 2}, Text("RAM")}},
         {{"Quellan.MemoryExist", kUnknownCodeTriState}, {"Quellan.IntMRAMSize", kUnknownCodeSInt32}},
         {"OptionlUnits"},
         {{"Quellan.MemoryExist", std::string("true")}, {"Quellan.IntMRAMSize", 4}}},
        {"Mincho-Medium followed by -H",
         {{{5021, 0}, Number(1)}, {{16300, 1}, Text("Mincho-Medium-H")}, {{5018, 0}, Number(0)}},
         {{"Quellan.PrinterFontListForKVRD", kUnknownCodeTextList}},
         {"PrinterFontList"},
         {{"Quellan.PrinterFontListForKVRD", std::vector<std::string>{}}}},
        {"the font option VX-KB",
         {{{5021, 0}, Number(0)}, {{5018, 0}, Number(1)}, {{5601, 1}, Text("VX-KB")}},
         {{"Quellan.PrinterFontListForKVRD", kUnknownCodeTextList}},
         {"PrinterFontList"},
         {{"Quellan.PrinterFontListForKVRD",
           std::vector<std::string>{"OUBUN", "Kaisho-Medium", "Kyokasho-Medium", "Gyosho-Medium"}}}},
        {"plex below 3: one-sided only",
         {{{5005, 0}, Number(2)}},
         {{"Quellan.PlexSupport", kUnknownCodeSInt32}},
         {"PlexSupport"},
         {{"Quellan.PlexSupport", 1}}},
        {"plex of a negative number",
         {{{5005, 0}, Number(0xFFFFFFFF)}},
         {{"Quellan.PlexSupport", kUnknownCodeSInt32}},
         {"PlexSupport"},
         {{"Quellan.PlexSupport", 1}}},
        {"a model missing: status 8, left out",
         {},
         {{"Quellan.ComponentModel", kUnknownCodeText}},
         {"ComponentModel"},
         {{"Quellan.ComponentModel", std::string("<status -9589>")}}},
        {"an empty model",
         {{{5100, 0}, Text("")}},
         {{"Quellan.ComponentModel", kUnknownCodeText}},
         {"ComponentModel"},
         {{"Quellan.ComponentModel", std::string("UNKNOWN")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().add(numbered::Device(c.items));
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET request = NewTicket();
        for (const AskedKey& asked : c.keys) {
            SetUnknown(request, asked.key, asked.code);
        }
        SetTextList(request, "Quellan.ProtSupportMCA", c.families);
        KRV_TICKET answer = NewTicket();
        // Zero is expected in all the cases, including those with missing items: status 8 on an
        // item is folded and does not fail the call.
        EXPECT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
        for (const Expected& expected : c.expected) {
            ExpectAnswer(answer, expected);
        }
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        // The next case adds a device of its own, so the network must be empty first. ASSERT stops
        // the loop on a failed reset, as later cases would run on what this one left behind.
        ASSERT_TRUE(net().reset());
    }
}

// Keeps the full item table and varies only the settings that are asked by name, so a changed
// answer can be traced to a setting.
TEST_F(V1NumberedItemsTest, TheNamedSettingsOfTheOptionUnitsAndThePlex) {
    struct Case {
        const char* what;
        // Replaces the device's settings for the case. The storage check in the loop looks up
        // "HARD-DISK" with at(), which throws when the name is absent, so a new case has to
        // include it.
        numbered::Settings settings;
        std::vector<Expected> expected;
    };
    // "K" and "KB" are too short to hold a number in front of a unit and are answered as 0, where
    // the default device gives 64 and 2. In the second case the memory total stays 11776, so
    // switching the disk off does not disturb the memory rows.
    const std::vector<Case> cases = {
        {"a one-character buffer size and a two-character spool memory",
         {{"HARD-DISK", {1, 0, "ON"}}, {"BUFFER-SIZE", {1, 0, "K"}}, {"SPOOL-RAM", {1, 0, "KB"}},
          {"FORM-MEMORY", {1, 0, "OFF"}}},
         {{"Quellan.RecieveBufferSize", 0},
          {"Quellan.SpoolRAMSize", 0},
          {"Quellan.RIPOnceEnable", std::string("false")},
          {"Quellan.FormMemoryEnable", std::string("false")},
          {"Quellan.HDExist", std::string("true")}}},
        {"no hard disk setting: no storage row is read",
         {{"HARD-DISK", {1, 0, "OFF"}}},
         {{"Quellan.HDExist", std::string("false")}, {"Quellan.HDTotalSize", 0}, {"Quellan.MemorySize", 11776}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().add(numbered::Device(numbered::FullTable(), c.settings));
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET request = NewTicket();
        for (const AskedKey& asked : numbered::kFamilyKeys) {
            SetUnknown(request, asked.key, asked.code);
        }
        // The request asks for the keys of every family but names only two, so the remaining keys
        // are still answered from attributes in the same call.
        SetTextList(request, "Quellan.ProtSupportMCA", {"OptionlUnits", "PlexSupport"});
        KRV_TICKET answer = NewTicket();
        log().clear();
        EXPECT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
        for (const Expected& expected : c.expected) {
            ExpectAnswer(answer, expected);
        }
        // The plex asks "DUPKEY", whose absence folds to the flags read.
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PlexSupport"), 3);
        const auto queries = ItemQueries();
        // Item 5024 in row 0 is the first thing asked about storage. Looking for the query itself
        // shows that the reader skipped the rows, which a size of 0 in the answer would not prove.
        const bool storage = std::find(queries.begin(), queries.end(), std::pair<uint32_t, uint32_t>{5024, 0}) !=
                             queries.end();
        // Holds in both directions: the storage item must be asked with the setting "ON" and must
        // not be asked with "OFF".
        EXPECT_EQ(storage, c.settings.at("HARD-DISK").text == "ON");
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

// Arithmetic and early ends in the tray, bin and calibration readers, tested together on one
// device with a few items of the full table replaced.
TEST_F(V1NumberedItemsTest, TheTrayBinAndCalibrationVectors) {
    numbered::Items items = numbered::FullTable();
    // Fill 50 000 000 of 100 000 000 (past 32 bits when multiplied by 100); a bin holding more than its
    // capacity; a calibration colour none of the four between two that are.
    items[{108, 1}] = Number(100000000);
    // 50,000,000 * 100 is 5,000,000,000, above the 32-bit limit of 4,294,967,295. A 32-bit product
    // would wrap to 705,032,704 and yield 7 percent instead of the 50 expected below.
    items[{109, 1}] = Number(50000000);
    // The first bin has a capacity of 500, so 600 sheets leave less than nothing. The expected
    // BinLinger is 0, not a negative or wrapped percentage.
    items[{5439, 1}] = Number(600);
    // Raises the number of calibration rows to 3, so that the rows 2 and 3 set below lie inside
    // the walk. Without it, black could go unread merely because the count had ended.
    items[{5026, 0}] = Number(3);
    items[{325, 2}] = Text("green");
    items[{16008, 2}] = Text("GG");
    items[{325, 3}] = Text("black");
    items[{16008, 3}] = Text("KK");
    net().add(numbered::Device(items));
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = NewTicket();
    for (const numbered::AskedColumn& asked : numbered::kFamilyColumns) {
        SetClassUnknown(request, asked.classKey, asked.column, asked.code);
    }
    SetTextList(request, "Quellan.ProtSupportMCA", {"InputTrayList", "OutputBinList", "CalibrationList"});
    KRV_TICKET answer = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
    ExpectClass(answer, {"Quellan.InputTrayList", "Quellan.MediumLinger", Numbers{50, 0}});
    // The large capacity passes through unchanged, while the bypass tray's 0xFFFFFFFE is answered
    // as 0.
    ExpectClass(answer, {"Quellan.InputTrayList", "Quellan.TrayMaxCountCapacity", Numbers{100000000, 0}});
    // The bypass of capacity 0xFFFFFFFE still reads its medium type, name and size.
    ExpectClass(answer, {"Quellan.InputTrayList", "Quellan.MediumType", Numbers{3, 4}});
    ExpectClass(answer, {"Quellan.InputTrayList", "Quellan.MediumName", Names{"Plain", "Film"}});
    ExpectClass(answer, {"Quellan.InputTrayList", "Quellan.MediumSizeID", Numbers{4, 9}});
    ExpectClass(answer, {"Quellan.OutputBinList", "Quellan.BinLinger", Numbers{0, 0}});
    // "green" ends the walk with 2, folded to 0: cyan kept, black never read.
    ExpectClass(answer, {"Quellan.CalibrationHandleList", "CalibrationCyanDHalf", Names{"CCC"}});
    // A colour that was never reached is answered as an empty element in its row, not as a missing
    // column.
    ExpectClass(answer, {"Quellan.CalibrationHandleList", "CalibrationBlackDHalf", Names{""}});
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

// Shows which failures end a tray's row and which are passed over. A row is read in order, so what
// came before the failing item is kept and what follows it stays at its default.
TEST_F(V1NumberedItemsTest, AFailingTrayItemEndsItsRow) {
    struct Case {
        const char* what;
        // Laid over a fresh copy of the full table, so that the case differs from a healthy device
        // in these items only.
        numbered::Items changes;
        KRV_STATUS result;
        // nullopt expects the column to be absent altogether, which is the outcome when GetInfo
        // itself fails. A folded failure keeps the list with both of its rows.
        std::optional<Numbers> capacities;
        std::optional<Names> media;
    };
    // With the second capacity missing, that row ends at once: its capacity is 0 and its medium
    // name empty, while the first tray is complete. With the first medium type missing, the 200
    // read earlier is kept but the name that follows is not, and the second tray is still read.
    // Status 6 ends the call at the capacity, yet at item 101 the row simply goes on.
    const std::vector<Case> cases = {
        // Status 6 of the last tray's capacity: its row ends, and the host receives 15832.
        {"capacity at status 6", {{{108, 2}, Number(0, 6)}}, 15832, std::nullopt, std::nullopt},
        // Another status ends the row with 2, folded: the row keeps its defaults past the capacity.
        {"capacity missing", {{{108, 2}, Number(0, 8)}}, 0, Numbers{200, 0}, Names{"Plain", ""}},
        {"medium type missing", {{{120, 1}, Text("", 8)}}, 0, Numbers{200, 0}, Names{"", "Film"}},
        // The name and kind go on past their failures.
        {"name and kind missing", {{{112, 1}, Text("", 8)}, {{101, 1}, Number(0, 6)}}, 0, Numbers{200, 0},
         Names{"Plain", "Film"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        numbered::Items items = numbered::FullTable();
        for (const auto& [key, item] : c.changes) {
            items[key] = item;
        }
        net().add(numbered::Device(items));
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET request = NewTicket();
        // One column is enough to have the class answered: the checks below read the capacity and
        // the medium name, which were not asked for.
        SetClassUnknown(request, "Quellan.InputTrayList", "TrayName", kUnknownCodeTextList);
        SetTextList(request, "Quellan.ProtSupportMCA", {"InputTrayList"});
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, request, answer), c.result);
        EXPECT_EQ(AnswerClassSInt32List(answer, "Quellan.InputTrayList", "Quellan.TrayMaxCountCapacity"),
                  c.capacities);
        EXPECT_EQ(AnswerClassTextList(answer, "Quellan.InputTrayList", "Quellan.MediumName"), c.media);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

// Item 1 is consulted only while the state attribute carries detail code 10002. Its value then
// selects the panel text, and a value without a text of its own, or a missing item, leaves the
// panel message as it was.
TEST_F(V1NumberedItemsTest, ASleepingDeviceNamesItsSleepInThePanelMessage) {
    struct Case {
        const char* what;
        uint32_t detail;
        numbered::Items items;
        std::string panel;
    };
    // The values 1 and 2 lead to two different sleep texts, and 3 falls through to "READY". The
    // last case repeats value 1 under detail code 10001 to show that the item has no effect there.
    const std::vector<Case> cases = {
        {"item 1 at 1", 10002, {{{1, 0}, Number(1)}}, "\xBD\xD8\xB0\xCC\xDF"},
        {"item 1 at 2", 10002, {{{1, 0}, Number(2)}}, "SLEEP"},
        {"item 1 at 3", 10002, {{{1, 0}, Number(3)}}, "READY"},
        {"item 1 missing", 10002, {}, "READY"},
        {"another detail code", 10001, {{{1, 0}, Number(1)}}, "READY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the state attribute on top of the default device, so the detail code comes from the
        // attribute and the panel text from the item table.
        net().add(numbered::Device(c.items).attr(101, 219, State219(c.detail)));
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET answer = NewTicket();
        log().clear();
        EXPECT_EQ(KRV_AdminGetInfo(handle,
                                   Ask({{"Quellan.PrinterPanelMessage", kUnknownCodeText},
                                        {"Quellan.PrinterDetailCode", kUnknownCodeSInt32},
                                        {"Quellan.PrinterStatusCode", kUnknownCodeSInt32}},
                                       {"ComponentState"}),
                                   answer),
                  0);
        EXPECT_EQ(AnswerText(answer, "Quellan.PrinterPanelMessage"), c.panel);
        // Sleep changes the message only. The detail code is handed on as the device gave it, and
        // the status code stays 0.
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterDetailCode"), static_cast<int32_t>(c.detail));
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterStatusCode"), 0);
        // Exactly one query at 10002, even when the item is missing, so a failure is not retried.
        // At any other detail code the item is not asked at all.
        EXPECT_EQ(ItemQueries().size(), c.detail == 10002 ? 1u : 0u);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1NumberedItemsTest, AStateThatCannotBeReadIsAnsweredAsOnTheAttributePath) {
    // The attribute read's own failure is not folded away into a device that looks online.
    devsim::Device& device = net().add(numbered::Device());
    // The session is opened before the fault is set, so the failing read of attribute 219 hits
    // GetInfo and not the opening.
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    device.on(Op::ListAttributes).attr(219).status(6);
    KRV_TICKET answer = NewTicket();
    // The call succeeds although the state could not be read: the failure is told in the values,
    // as "FAILURE" and detail code 1003. This differs from status 6 on the plex item, which makes
    // GetInfo return 15832.
    EXPECT_EQ(KRV_AdminGetInfo(handle,
                               Ask({{"Quellan.PrinterOnline", kUnknownCodeTriState},
                                    {"Quellan.PrinterDetailCode", kUnknownCodeSInt32}},
                                   {"ComponentState"}),
                               answer),
              0);
    EXPECT_EQ(AnswerText(answer, "Quellan.PrinterOnline"), "FAILURE");
    EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterDetailCode"), 1003);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

// Status 6 on a numbered item is the one that reaches the host, as 15832. The statuses 5 and 8 are
// folded, and GetInfo goes on to the next key with result 0.
TEST_F(V1NumberedItemsTest, ItemStatusesAsTheHostSeesThem) {
    struct Case {
        const char* what;
        numbered::Items items;
        KRV_STATUS result;
        // nullopt when the call ended before the key was answered. After a folded status the key
        // is present with 1, the same answer as for a plex value below 3.
        std::optional<int32_t> plex;
    };
    // The first two items carry the value 3 together with a failing status. The answer 1 in the
    // second case shows that a value delivered with a failure is not used.
    const std::vector<Case> cases = {
        {"status 6 is handed on", {{{5005, 0}, Number(3, 6)}}, 15832, std::nullopt},
        {"another status folds to a key left out", {{{5005, 0}, Number(3, 5)}}, 0, 1},
        {"a missing item: status 8, folded", {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().add(numbered::Device(c.items));
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        KRV_TICKET answer = NewTicket();
        // SecuredSupport is asked alongside as a witness: it does not belong to the failing item,
        // so its presence tells whether the dispatch went on after the plex.
        EXPECT_EQ(KRV_AdminGetInfo(handle,
                                   Ask({{"Quellan.PlexSupport", kUnknownCodeSInt32},
                                        {"Quellan.SecuredSupport", kUnknownCodeTriState}},
                                       {"PlexSupport"}),
                                   answer),
                  c.result);
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PlexSupport"), c.plex);
        // 15832 ends the dispatch; a folded status lets it go on.
        EXPECT_EQ(AnswerText(answer, "Quellan.SecuredSupport") != "<status -9589>", c.result == 0);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

// Replaces the reply of the item query with raw blocks to test the length checks. Blocks that
// contradict themselves are folded and give 0, while well-formed ones with too much data fail the
// call with -108.
TEST_F(V1NumberedItemsTest, AnswersOfTheQueryThatCannotBeUsed) {
    struct Case {
        const char* what;
        std::vector<uint8_t> answer;
        KRV_STATUS result;
        std::string model;
    };
    // Adding the 24 header bytes to a length of 0xFFFFFFFF in 32 bits would wrap to 23 and look as
    // if it fitted, so that case needs a comparison that cannot overflow. The 22-byte block is two
    // bytes short of six words. The limits are passed by one: 33 bytes against 32, and 24 + 105 =
    // 129 against 128. "Abc" comes without a terminator, so the text must end by the length word.
    const std::vector<Case> cases = {
        // The data length passes the bytes received: nothing copied (the address sanitizer watches), 9,
        // and the model is left out.
        {"a data length past the answer", RawAnswer(0, 200, "NumModel"), 0, "<status -9589>"},
        {"a data length of 0xFFFFFFFF", RawAnswer(0, 0xFFFFFFFF, "NumModel"), 0, "<status -9589>"},
        {"words cut short", std::vector<uint8_t>(22, 0), 0, "<status -9589>"},
        {"a model past its 32 bytes", RawAnswer(0, 33, std::string(33, 'M')), -108, "<status -9589>"},
        // The 128-byte cap of an answer: a text of more than 104 bytes.
        {"an answer over 128 bytes", RawAnswer(0, 105, std::string(105, 'M')), -108, "<status -9589>"},
        {"exactly the data", RawAnswer(0, 3, "Abc"), 0, "Abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        devsim::Device& device = net().add(numbered::Device());
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        // Set after opening, and for this method only, so the session starts normally and the item
        // table is bypassed for the query under test.
        device.on(Op::ExecuteMethod).method(8211).answer(c.answer);
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Ask({{"Quellan.ComponentModel", kUnknownCodeText}}, {"ComponentModel"}),
                                   answer),
                  c.result);
        // The model is left out for folded and for failed blocks alike. Only the result checked
        // above separates the two.
        EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), c.model);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

}  // namespace
