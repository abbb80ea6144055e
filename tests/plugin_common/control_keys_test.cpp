// The shared pieces of the control and set handlers: the control answer's sign, the strict decimal
// reading of user IDs and passwords, texts and data as Pascal strings for the device, and the request
// lists read into handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LeakCheck.h"
#include "ObjRef.h"
#include "plist/DataObject.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketAnswers.h"
#include "plugin_common/ControlKeys.h"

namespace {

class ControlKeysTest : public LeakCheckedTest {
protected:
    static void SetUpTestSuite() {
        TicketAgentCreator();
        ObjHeader* ticket = nullptr;
        ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &ticket), 0);
        plugin::WriteControlResult(ticket, 0);
        plugin::SInt32List list;
        plugin::ReadSInt32List(ticket, plugin::kKeyControlResult, &list);
        TicketDispose(ticket);
    }
};

std::vector<uint8_t> Pascal(const std::string& text) {
    std::vector<uint8_t> bytes(text.size() + 1);
    bytes[0] = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[i + 1] = static_cast<uint8_t>(text[i]);
    }
    return bytes;
}

TEST_F(ControlKeysTest, OnlyWholeDecimalNumbersOf32BitsAreRead) {
    struct Case {
        const char* text;
        bool read;
        uint32_t value;
    };
    const Case cases[] = {
        {"0", true, 0},           {"42", true, 42},           {"4294967295", true, 0xFFFFFFFFu},
        {"0004294967295", true, 0xFFFFFFFFu},                 {"4294967296", false, 0},
        {"99999999999999999999", false, 0},                   {"", false, 0},
        {"12a4", false, 0},       {"-1", false, 0},           {" 1", false, 0},
        {"1 ", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t value = 77;
        const std::vector<uint8_t> pascal = Pascal(c.text);
        EXPECT_EQ(plugin::ParseDecimalU32(pascal.data(), &value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_TRUE(plugin::AllDecimalDigits(Pascal("").data()));
    EXPECT_FALSE(plugin::AllDecimalDigits(Pascal("1x").data()));
}

TEST_F(ControlKeysTest, TextsAreCutWithoutSplittingACharacterAndDataAsTheyAre) {
    struct Case {
        const char* name;
        std::string text;
        std::string sent;
    };
    const std::string a254(254, 'a');
    const Case cases[] = {
        {"short", "Boss", "Boss"},
        {"a lead byte at 255", a254 + "\x82\xa0" + std::string(44, 'b'), a254 + " "},
        {"a whole character at 254 and 255", std::string(253, 'a') + "\x82\xa0" + "cc",
         std::string(253, 'a') + "\x82\xa0"},
        {"300 single bytes", std::string(300, 'z'), std::string(255, 'z')},
    };
    for (const Case& c : cases) {
        ObjRef text(StrCreateWithBytes(ObjDefaultAllocator(), c.text.data(), static_cast<uint32_t>(c.text.size()),
                                       StrSystemEncoding(), false));
        uint8_t pascal[256];
        ASSERT_TRUE(plugin::TextToPascal(text.obj, pascal)) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]), c.sent) << c.name;
    }
    uint8_t pascal[256] = {9};
    ObjRef empty(StrCreateWithCString(ObjDefaultAllocator(), "", StrSystemEncoding()));
    EXPECT_FALSE(plugin::TextToPascal(empty.obj, pascal));
    EXPECT_EQ(pascal[0], 0);
    EXPECT_FALSE(plugin::TextToPascal(nullptr, pascal));

    // Data are bytes of their own code: cut at 255 as they are, a lead byte included.
    std::string raw = std::string(254, 'd') + "\x82\xa0";
    ObjRef data(DataCreate(ObjDefaultAllocator(), reinterpret_cast<const uint8_t*>(raw.data()),
                           static_cast<uint32_t>(raw.size())));
    plugin::DataToPascal(data.obj, pascal);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]), raw.substr(0, 255));
}

TEST_F(ControlKeysTest, TheControlAnswerIsTheSixteenBitStatusSignExtended) {
    ObjHeader* ticket = nullptr;
    ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &ticket), 0);
    struct Case {
        int32_t status;
        uint32_t reported;
    };
    const Case cases[] = {{0, 0}, {22, 22}, {-50, static_cast<uint32_t>(-50)}, {-32759, static_cast<uint32_t>(-32759)},
                          {0x8009, static_cast<uint32_t>(-32759)}, {15850, 15850}};
    for (const Case& c : cases) {
        ASSERT_EQ(plugin::WriteControlResult(ticket, c.status), 0);
        plugin::SInt32List list;
        ASSERT_EQ(plugin::ReadSInt32List(ticket, plugin::kKeyControlResult, &list), 0);
        ASSERT_EQ(list.count(), 1u);
        EXPECT_EQ(list.at(0), c.reported) << c.status;
        EXPECT_EQ(list.at(1, 5), 5u) << "past the end: the fallback";
    }
    plugin::SInt32List absent;
    EXPECT_EQ(plugin::ReadSInt32List(ticket, "Quellan.Nothing", &absent), -9589);
    EXPECT_EQ(absent.count(), 0u);
    EXPECT_EQ(absent.data(), nullptr);
    TicketDispose(ticket);
}

}  // namespace
