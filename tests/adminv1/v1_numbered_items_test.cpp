// The numbered-item families of version-1 devices as a host reads them: one GetInfo naming every family
// in Quellan.ProtSupportMCA against a device that describes itself through numbered items, against the
// attribute path of the same keys; the edge values of the readers, the item statuses as the host sees
// them, and answers of the numbered-item query that cannot be used.
#include <gtest/gtest.h>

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
struct Expected {
    const char* key;
    Value value;
};

// The state attribute 219 with a detail code (online, no further codes).
devsim::Value State219(uint32_t detail) {
    return V::rec({V::u8(2), V::u32(0), V::u8(2), V::u32(detail), V::u32(1), V::list8({})});
}

// A raw answer of the numbered-item method: {700, 0, 0, status, value, length word} and the data.
std::vector<uint8_t> RawAnswer(uint32_t status, uint32_t length, const std::string& data) {
    std::vector<uint8_t> bytes(24, 0);
    const uint32_t words[6] = {700, 0, 0, status, 0, length};
    for (size_t i = 0; i < 6; ++i) {
        platform::StoreU32LE(bytes.data(), i * 4, words[i]);
    }
    // Appended one by one (push_back keeps the compiler's bounds analysis quiet at -O3).
    for (char c : data) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
    return bytes;
}

class V1NumberedItemsTest : public AdminSessionTest {
protected:
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        WarmTriStateTexts();
    }
    // A request of every family key; families, when given, as the string array Quellan.ProtSupportMCA.
    KRV_TICKET AskEveryKey(const std::optional<std::vector<std::string>>& families) {
        KRV_TICKET ticket = NewTicket();
        for (const AskedKey& asked : numbered::kFamilyKeys) {
            SetUnknown(ticket, asked.key, asked.code);
        }
        if (families) {
            SetTextList(ticket, "Quellan.ProtSupportMCA", *families);
        }
        return ticket;
    }
    KRV_TICKET Ask(std::initializer_list<AskedKey> keys, const std::vector<std::string>& families) {
        KRV_TICKET ticket = NewTicket();
        for (const AskedKey& asked : keys) {
            SetUnknown(ticket, asked.key, asked.code);
        }
        SetTextList(ticket, "Quellan.ProtSupportMCA", families);
        return ticket;
    }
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
        std::vector<std::pair<uint32_t, uint32_t>> queries;
        for (const devsim::LoggedCall& call : log().filter([](const devsim::LoggedCall& c) {
                 return c.op == Op::ExecuteMethod && c.method == 8211;
             })) {
            EXPECT_EQ(call.object, 601u);
            EXPECT_EQ(call.bytes.size(), 32u);
            if (call.bytes.size() == 32) {
                for (size_t word : {0u, 1u, 2u, 3u, 6u, 7u}) {
                    const uint32_t expected[8] = {700, 0, 20, 1, 0, 0, 0, 0};
                    EXPECT_EQ(platform::LoadU32LE(call.bytes.data(), word * 4), expected[word]);
                }
                queries.emplace_back(platform::LoadU32LE(call.bytes.data(), 16),
                                     platform::LoadU32LE(call.bytes.data(), 20));
            }
        }
        return queries;
    }
};

const std::vector<Expected> kNumberedAnswers = {
    {"Quellan.ComponentModel", std::string("NumModel-7")},
    {"Quellan.PrinterOnline", std::string("true")},
    {"Quellan.PrinterStatusCode", 0},
    {"Quellan.PrinterDetailCode", 0},
    {"Quellan.PrinterPanelMessage", std::string("READY")},
    {"Quellan.PlexSupport", 3},
    {"Quellan.MemoryExist", std::string("true")},
    {"Quellan.MemorySize", 8192 + 2048 + 1024 + 512},
    {"Quellan.IntMRAMSize", 8192},
    {"Quellan.ExpMRAMSize", 1024},
    {"Quellan.IntGRAMSize", 2048},
    {"Quellan.ExpGRAMSize", 512},
    {"Quellan.FontExist", std::string("false")},
    {"Quellan.FontName", std::string("UNKNOWN")},
    {"Quellan.CardUnitExist", std::string("false")},
    {"Quellan.CardUnitName", std::string("UNKNOWN")},
    {"Quellan.PrinterFontListForKVRD", std::vector<std::string>{"Mincho-Medium", "OUBUN", "Gothic-Bold-YO"}},
};

TEST_F(V1NumberedItemsTest, EveryFamilyByNumberAnswersTheKeysOfTheAttributePath) {
    net().add(numbered::Device());
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET byAttributes = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, AskEveryKey(std::nullopt), byAttributes), 0);
    log().clear();
    KRV_TICKET byNumber = NewTicket();
    ASSERT_EQ(KRV_AdminGetInfo(handle, AskEveryKey(numbered::kFamilies), byNumber), 0);
    for (const Expected& expected : kNumberedAnswers) {
        ExpectAnswer(byNumber, expected);
    }
    for (const AskedKey& asked : numbered::kFamilyKeys) {
        EXPECT_EQ(Holds(byNumber, asked), Holds(byAttributes, asked)) << asked.key;
    }
    EXPECT_EQ(AnswerText(byAttributes, "Quellan.ComponentModel"), "SimPrinter-1");
    // The readers walk their rows from 1 with the counts from row 0; the memory row not counted is left
    // after its kind.
    const auto queries = ItemQueries();
    const std::set<std::pair<uint32_t, uint32_t>> asked(queries.begin(), queries.end());
    for (const std::pair<uint32_t, uint32_t>& item :
         {std::pair<uint32_t, uint32_t>{5100, 0}, {5005, 0}, {5017, 0}, {5503, 2}, {5503, 4}, {5500, 5},
          {5021, 0}, {16300, 3}, {5018, 0}, {5601, 1}}) {
        EXPECT_TRUE(asked.count(item)) << item.first << " row " << item.second;
    }
    EXPECT_FALSE(asked.count({5501, 5})) << "a memory row of another kind ends after its kind";
    EXPECT_FALSE(asked.count({5503, 1})) << "only G-RAM rows read their kind";
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1NumberedItemsTest, OnlyAnExactFamilyNameInAnArraySwitches) {
    net().add(numbered::Device());
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    struct Case {
        const char* what;
        std::function<void(KRV_TICKET)> families;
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
        log().clear();
        ASSERT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
        EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), c.model);
        EXPECT_EQ(ItemQueries().empty(), c.model == "SimPrinter-1");
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1NumberedItemsTest, TheReadersEdgeValues) {
    struct Case {
        const char* what;
        numbered::Items items;
        std::vector<AskedKey> keys;
        std::vector<std::string> families;
        std::vector<Expected> expected;
    };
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
        EXPECT_EQ(KRV_AdminGetInfo(handle, request, answer), 0);
        for (const Expected& expected : c.expected) {
            ExpectAnswer(answer, expected);
        }
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1NumberedItemsTest, ASleepingDeviceNamesItsSleepInThePanelMessage) {
    struct Case {
        const char* what;
        uint32_t detail;
        numbered::Items items;
        std::string panel;
    };
    const std::vector<Case> cases = {
        {"item 1 at 1", 10002, {{{1, 0}, Number(1)}}, "\xBD\xD8\xB0\xCC\xDF"},
        {"item 1 at 2", 10002, {{{1, 0}, Number(2)}}, "SLEEP"},
        {"item 1 at 3", 10002, {{{1, 0}, Number(3)}}, "READY"},
        {"item 1 missing", 10002, {}, "READY"},
        {"another detail code", 10001, {{{1, 0}, Number(1)}}, "READY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterDetailCode"), static_cast<int32_t>(c.detail));
        EXPECT_EQ(AnswerSInt32(answer, "Quellan.PrinterStatusCode"), 0);
        EXPECT_EQ(ItemQueries().size(), c.detail == 10002 ? 1u : 0u);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1NumberedItemsTest, AStateThatCannotBeReadIsAnsweredAsOnTheAttributePath) {
    // The attribute read's own failure is not folded away into a device that looks online.
    devsim::Device& device = net().add(numbered::Device());
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    device.on(Op::ListAttributes).attr(219).status(6);
    KRV_TICKET answer = NewTicket();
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

TEST_F(V1NumberedItemsTest, ItemStatusesAsTheHostSeesThem) {
    struct Case {
        const char* what;
        numbered::Items items;
        KRV_STATUS result;
        std::optional<int32_t> plex;
    };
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

TEST_F(V1NumberedItemsTest, AnswersOfTheQueryThatCannotBeUsed) {
    struct Case {
        const char* what;
        std::vector<uint8_t> answer;
        KRV_STATUS result;
        std::string model;
    };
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
        device.on(Op::ExecuteMethod).method(8211).answer(c.answer);
        KRV_TICKET answer = NewTicket();
        EXPECT_EQ(KRV_AdminGetInfo(handle, Ask({{"Quellan.ComponentModel", kUnknownCodeText}}, {"ComponentModel"}),
                                   answer),
                  c.result);
        EXPECT_EQ(AnswerText(answer, "Quellan.ComponentModel"), c.model);
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        ASSERT_TRUE(net().reset());
    }
}

}  // namespace
