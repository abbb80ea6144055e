// Key probes by value type and the text answers of the plug-ins, over real tickets.
#include <gtest/gtest.h>

#include <string>

#include "FailureWalk.h"
#include "LeakCheck.h"
#include "ObjRef.h"
#include "plist/ArrayObject.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketAnswers.h"
#include "plist/ValueUtil.h"
#include "plugin_common/TicketKeys.h"

namespace {

class TicketKeysTest : public LeakCheckedTest {
protected:
    // The creator and "UNKNOWN" are constant strings, made once for the process, and the object run
    // time keeps the chunks of its first objects: all that is made before any baseline.
    static void SetUpTestSuite() {
        TicketAgentCreator();
        ObjConstString("UNKNOWN");
        ObjHeader* ticket = nullptr;
        ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &ticket), 0);
        const int32_t values[] = {1};
        ObjRef key = Key("K");
        TicketSetSInt32Array(ticket, key.obj, values, 1);
        for (plugin::KeyType type : {plugin::KeyType::kText, plugin::KeyType::kArray, plugin::KeyType::kSInt32Array,
                                     plugin::KeyType::kClass, plugin::KeyType::kData}) {
            plugin::ProbeKey(ticket, "K", type);
        }
        for (uint8_t value : {0, 1, 2}) {
            plugin::WriteTriStateByte(ticket, "K", value);
        }
        for (plugin::FailureForm form :
             {plugin::FailureForm::kTriState, plugin::FailureForm::kSInt32, plugin::FailureForm::kText}) {
            plugin::WriteFailure(ticket, "K", form);
        }
        plugin::WriteSInt32Array(ticket, "K", values, 1);
        const char* const names[] = {"first", "second"};
        plugin::WriteConstTextArray(ticket, "K", names, 2);
        TicketDispose(ticket);
    }
    void SetUp() override {
        LeakCheckedTest::SetUp();
        ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &request_), 0);
        ASSERT_EQ(TicketCreate(ObjDefaultAllocator(), nullptr, &answer_), 0);
    }
    void TearDown() override {
        TicketDispose(request_);
        TicketDispose(answer_);
        LeakCheckedTest::TearDown();
    }
    static ObjRef Key(const char* text) {
        return ObjRef(StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()));
    }
    // The text item of the key, "<status N>" when it cannot be read.
    static std::string TextOf(ObjHeader* ticket, const char* key) {
        ObjRef name = Key(key);
        ObjHeader* string = nullptr;
        const TicketStatus status = TicketGetString(ticket, name.obj, &string);
        if (status != 0) {
            return "<status " + std::to_string(status) + ">";
        }
        return std::string(StrTextUnlocked(string));
    }

    ObjHeader* request_ = nullptr;
    ObjHeader* answer_ = nullptr;
};

TEST_F(TicketKeysTest, AKeyIsPresentOnlyWithAValueOfItsType) {
    {
        ObjRef text = Key("UNKNOWN");
        ObjRef t = Key("T");
        ObjRef n = Key("N");
        ASSERT_EQ(TicketSetString(request_, t.obj, text.obj), 0);
        ASSERT_EQ(TicketSetSInt32(request_, n.obj, 5), 0);
        const int32_t values[] = {1, 2};
        ObjRef l = Key("L");
        ASSERT_EQ(TicketSetSInt32Array(request_, l.obj, values, 2), 0);
    }
    struct Case {
        const char* key;
        plugin::KeyType type;
        intptr_t result;
    };
    const Case cases[] = {
        {"T", plugin::KeyType::kText, 0},
        {"T", plugin::KeyType::kTriState, 0},
        {"T", plugin::KeyType::kArray, -9591},
        {"N", plugin::KeyType::kSInt32, 0},
        {"N", plugin::KeyType::kText, 0},
        {"L", plugin::KeyType::kArray, 0},
        {"L", plugin::KeyType::kSInt32Array, 0},
        {"L", plugin::KeyType::kText, -9591},
        {"absent", plugin::KeyType::kText, -9589},
        {"absent", plugin::KeyType::kSInt32Array, -9589},
        {"absent", plugin::KeyType::kClass, -9589},
        {"absent", plugin::KeyType::kData, -9589},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " as type " + std::to_string(static_cast<int>(c.type)));
        EXPECT_EQ(plugin::ProbeKey(request_, c.key, c.type), c.result);
    }
    EXPECT_EQ(plugin::ProbeKey(nullptr, "T", plugin::KeyType::kText), -50);
}

TEST_F(TicketKeysTest, TextAnswersAreWrittenAndAnEmptyOneIsUnknownWhereAsked) {
    const uint8_t model[] = {12, 'S', 'i', 'm', 'P', 'r', 'i', 'n', 't', 'e', 'r', '-', '1'};
    const uint8_t empty[] = {0};
    const uint8_t sjis[] = {2, 0x82, 0xA0};
    EXPECT_EQ(plugin::WritePascalText(answer_, "M", model, plugin::EmptyText::kUnknown), 0);
    EXPECT_EQ(plugin::WritePascalText(answer_, "E", empty, plugin::EmptyText::kUnknown), 0);
    EXPECT_EQ(plugin::WritePascalText(answer_, "Z", empty, plugin::EmptyText::kAsIs), 0);
    EXPECT_EQ(plugin::WritePascalText(answer_, "J", sjis, plugin::EmptyText::kAsIs), 0);
    EXPECT_EQ(plugin::WriteText(answer_, "P", "XDMRv1.0", plugin::EmptyText::kAsIs), 0);
    EXPECT_EQ(TextOf(answer_, "M"), "SimPrinter-1");
    EXPECT_EQ(TextOf(answer_, "E"), "UNKNOWN");
    EXPECT_EQ(TextOf(answer_, "Z"), "");
    EXPECT_EQ(TextOf(answer_, "J"), "\x82\xA0");
    EXPECT_EQ(TextOf(answer_, "P"), "XDMRv1.0");
}

TEST_F(TicketKeysTest, AnAnswerWithoutMemoryGivesItsCodeAndLeavesTheTicketAsItWas) {
    const uint8_t model[] = {3, 'a', 'b', 'c'};
    WalkAllocationFailures([&] {
        ObjHeader* answer = nullptr;
        if (TicketCreate(ObjDefaultAllocator(), nullptr, &answer) != 0) {
            return false;
        }
        const intptr_t result = plugin::WritePascalText(answer, "M", model, plugin::EmptyText::kUnknown);
        if (result != 0) {
            EXPECT_TRUE(result == plugin::kNoAnswerString || result == -108) << result;
            platform::HeapFailOff();
            EXPECT_EQ(TextOf(answer, "M"), "<status -9589>");
        }
        TicketDispose(answer);
        return result == 0;
    });
}

TEST_F(TicketKeysTest, TypedAnswersTriStatesIntegersArraysAndTheFailureForms) {
    EXPECT_EQ(plugin::WriteTriStateByte(answer_, "T1", 1), 0);
    EXPECT_EQ(plugin::WriteTriStateByte(answer_, "T0", 0), 0);
    EXPECT_EQ(plugin::WriteTriStateByte(answer_, "T2", 2), 0);
    EXPECT_EQ(plugin::WriteTriStateByte(answer_, "T255", 255), 0);
    EXPECT_EQ(plugin::WriteSInt32(answer_, "N", -7), 0);
    const int32_t codes[] = {0, 0x03200001, -1};
    EXPECT_EQ(plugin::WriteSInt32Array(answer_, "A", codes, 3), 0);
    EXPECT_EQ(plugin::WriteSInt32Array(answer_, "E", nullptr, 0), 0);
    EXPECT_EQ(plugin::WriteFailure(answer_, "FT", plugin::FailureForm::kTriState), 0);
    EXPECT_EQ(plugin::WriteFailure(answer_, "FN", plugin::FailureForm::kSInt32), 0);
    EXPECT_EQ(plugin::WriteFailure(answer_, "FX", plugin::FailureForm::kText), 0);

    const struct {
        const char* key;
        const char* text;
    } texts[] = {{"T1", "true"}, {"T0", "false"}, {"T2", "UNKNOWN"}, {"T255", "UNKNOWN"}, {"FT", "FAILURE"},
                 {"FX", "FAILURE"}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.key);
        EXPECT_EQ(TextOf(answer_, t.key), t.text);
    }
    for (const auto& [key, value] : {std::pair{"N", -7}, std::pair{"FN", static_cast<int32_t>(0x80000001u)}}) {
        SCOPED_TRACE(key);
        ObjRef name = Key(key);
        int32_t read = 0;
        EXPECT_EQ(TicketGetSInt32(answer_, name.obj, &read), 0);
        EXPECT_EQ(read, value);
    }
    for (const auto& [key, count] : {std::pair{"A", 3u}, std::pair{"E", 0u}}) {
        SCOPED_TRACE(key);
        ObjRef name = Key(key);
        Handle values = nullptr;
        uint32_t read = 99;
        ASSERT_EQ(TicketGetSInt32Array(answer_, name.obj, &values, &read), 0);
        ASSERT_EQ(read, count);
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(reinterpret_cast<const int32_t*>(*values)[i], codes[i]);
        }
        HandleDispose(values);
    }
    EXPECT_EQ(plugin::WriteSInt32Array(answer_, "X", nullptr, 2), -50);
    EXPECT_EQ(plugin::WriteSInt32(nullptr, "X", 1), -50);
    EXPECT_EQ(plugin::WriteTriState(answer_, nullptr, kTriTrue), -50);
}

TEST_F(TicketKeysTest, ATypedAnswerWithoutMemoryGivesMinus108AndLeavesTheTicketAsItWas) {
    using Writer = intptr_t (*)(ObjHeader*);
    const Writer writers[] = {
        [](ObjHeader* answer) { return plugin::WriteTriStateByte(answer, "K", 1); },
        [](ObjHeader* answer) { return plugin::WriteSInt32(answer, "K", 5); },
        [](ObjHeader* answer) { return plugin::WriteFailure(answer, "K", plugin::FailureForm::kText); },
        [](ObjHeader* answer) {
            static constexpr int32_t kCodes[] = {1, 2};
            return plugin::WriteSInt32Array(answer, "K", kCodes, 2);
        },
    };
    for (const Writer write : writers) {
        WalkAllocationFailures([&] {
            ObjHeader* answer = nullptr;
            if (TicketCreate(ObjDefaultAllocator(), nullptr, &answer) != 0) {
                return false;
            }
            const intptr_t result = write(answer);
            if (result != 0) {
                EXPECT_TRUE(result == -108 || result == plugin::kNoAnswerString) << result;
                platform::HeapFailOff();
                EXPECT_EQ(TextOf(answer, "K"), "<status -9589>");
            }
            TicketDispose(answer);
            return result == 0;
        });
    }
}

TEST_F(TicketKeysTest, AListOfFixedTextsIsWrittenInItsOrder) {
    const char* const names[] = {"first", "second"};
    ASSERT_EQ(plugin::WriteConstTextArray(answer_, "L", names, 2), 0);
    ASSERT_EQ(plugin::WriteConstTextArray(answer_, "E", nullptr, 0), 0);
    for (const auto& [key, count] : {std::pair{"L", 2u}, std::pair{"E", 0u}}) {
        SCOPED_TRACE(key);
        ObjRef name = Key(key);
        ObjHeader* array = nullptr;
        ASSERT_EQ(TicketGetArray(answer_, name.obj, &array), 0);
        ASSERT_EQ(ArrayGetCount(array), count);
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(std::string(StrTextUnlocked(ArrayGetValueAt(array, static_cast<int32_t>(i)))), names[i]);
        }
        ArrayReleaseDeep(array);
    }
    EXPECT_EQ(plugin::WriteConstTextArray(answer_, "X", nullptr, 2), -50);
    EXPECT_EQ(plugin::WriteConstTextArray(nullptr, "X", names, 2), -50);
    WalkAllocationFailures([&] {
        ObjHeader* answer = nullptr;
        if (TicketCreate(ObjDefaultAllocator(), nullptr, &answer) != 0) {
            return false;
        }
        const intptr_t result = plugin::WriteConstTextArray(answer, "K", names, 2);
        EXPECT_TRUE(result == 0 || result == -108) << result;
        TicketDispose(answer);
        return result == 0;
    });
}

}  // namespace
