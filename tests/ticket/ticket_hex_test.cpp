// Hex text of data values: the reader's exact arithmetic (upper-case digits expected, other characters
// taken as they come, an odd last character dropped), the upper-case writer, the digit helpers and the
// decimal digit sum of unsigned items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FailureWalk.h"
#include "LeakCheck.h"
#include "ObjRef.h"
#include "plist/DataObject.h"
#include "plist/StringObject.h"
#include "plist/TicketValues.h"

namespace {

// Checks the conversions between bytes and hex text in both directions, and the small character
// helpers beside them. Expected results are written out as bytes or built next to the text, so
// that the reader is not judged by the writer alone. Objects made by the calls are handed to an
// ObjRef or released by hand, as the leak check of the base class covers each test.
class TicketHexTest : public LeakCheckedTest {};

ObjHeader* Str(const std::string& text) {
    return StrCreateWithBytes(ObjDefaultAllocator(), text.data(), static_cast<uint32_t>(text.size()),
                              StrSystemEncoding(), false);
}

std::vector<uint8_t> BytesOf(const ObjHeader* data) {
    const uint8_t* p = DataGetBytePtr(data);
    // Data without a byte pointer becomes an empty vector, which lets it compare equal to an
    // expected {}.
    return p ? std::vector<uint8_t>(p, p + DataGetLength(data)) : std::vector<uint8_t>();
}

std::string TextOf(const ObjHeader* string) {
    std::string text(StrGetLength(string), '\0');
    StrGetBytes(string, {0, static_cast<int32_t>(text.size())}, 0, 0, false, reinterpret_cast<uint8_t*>(text.data()),
                static_cast<int32_t>(text.size()), nullptr);
    return text;
}

TEST_F(TicketHexTest, ReaderTakesEveryCharacterByTheUpperCaseArithmetic) {
    struct Case {
        // A std::string with its own length, since one case begins with a zero byte that would end
        // a C string.
        std::string text;
        std::vector<uint8_t> bytes;
    };
    // A digit counts as its code minus 48, any other character as its code minus 55; a pair is
    // first * 16 + second, cut to one byte. In "0aFf" the second pair is 15 * 16 + 47 = 287, which
    // leaves 31 or 0x1F.
    const Case cases[] = {
        {"00AB", {0x00, 0xAB}},
        {"0123456789ABCDEF", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
        {"00ab", {0x00, 0xCB}},  // 'a' is 97 - 55 = 42, 'b' 43: 42 * 16 + 43 = 715, 203 modulo 256
        {"0aFf", {0x2A, 0x1F}},
        {" G", {0xA0}},          // (32 - 55) * 16 + (71 - 55) = -352, 160 modulo 256
        {"ABC", {0xAB}},         // the odd last character is dropped
        {"A", {}},
        {"", {}},
        {std::string("\0\x30", 2), {0x90}},  // (0 - 55) * 16 + 0 = -880, 144 modulo 256
    };
    for (const Case& c : cases) {
        ObjRef text(Str(c.text));
        ObjHeader* data = nullptr;
        ASSERT_EQ(HexTextToData(text.obj, &data), kTicketOk) << c.text;
        ObjRef owned(data);
        EXPECT_EQ(ObjGetTypeId(data), DataTypeId());
        EXPECT_EQ(BytesOf(data), c.bytes) << c.text;
    }
}

TEST_F(TicketHexTest, LongTextsDecodeAcrossReadPieces) {
    std::string text;
    std::vector<uint8_t> bytes;
    // The bytes wrap at 256: i = 37 gives 259 and so 3. With the odd digit added below, the text
    // has 2001 characters.
    for (int i = 0; i < 1000; ++i) {
        bytes.push_back(static_cast<uint8_t>(i * 7));
        text += HexDigitChar(static_cast<uint8_t>(i * 7) >> 4);
        // The whole byte is passed, as HexDigitChar looks at the low four bits alone: for 0x8C the
        // two calls give '8' and 'C'.
        text += HexDigitChar(static_cast<uint8_t>(i * 7));
    }
    text += "F";  // odd
    ObjRef string(Str(text));
    ObjHeader* data = nullptr;
    ASSERT_EQ(HexTextToData(string.obj, &data), kTicketOk);
    ObjRef owned(data);
    EXPECT_EQ(BytesOf(data), bytes);
}

TEST_F(TicketHexTest, WriterIsUpperCaseAndRoundTripsEveryByte) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<uint8_t>(i);
    }
    ObjHeader* text = nullptr;
    ASSERT_EQ(DataToHexText(all.data(), 256, &text), kTicketOk);
    ObjRef ownedText(text);
    const std::string hex = TextOf(text);
    ASSERT_EQ(hex.size(), 512u);
    EXPECT_EQ(hex.substr(0, 8), "00010203");
    // Byte b stands at offset 2 * b, so 0x9A is found at 308 and the last byte, 0xFF, at 510.
    EXPECT_EQ(hex.substr(0x9A * 2, 2), "9A");
    EXPECT_EQ(hex.substr(510), "FF");
    EXPECT_EQ(hex.find_first_of("abcdef"), std::string::npos);

    ObjHeader* data = nullptr;
    ASSERT_EQ(HexTextToData(text, &data), kTicketOk);
    ObjRef ownedData(data);
    EXPECT_EQ(BytesOf(data), all);

    ObjHeader* empty = nullptr;
    // Null is accepted with length 0 and gives an empty string; with length 1 it is a bad
    // parameter, as the next test shows.
    ASSERT_EQ(DataToHexText(nullptr, 0, &empty), kTicketOk);
    ObjRef ownedEmpty(empty);
    EXPECT_EQ(ObjGetTypeId(empty), StrTypeId());
    EXPECT_EQ(StrGetLength(empty), 0u);
}

TEST_F(TicketHexTest, BadArgumentsAndExhaustedMemoryGiveCodes) {
    ObjHeader* out = nullptr;
    ObjRef text(Str("00"));
    // Holds the same two characters as the text above, so the refusal can only come from the
    // object's type.
    ObjRef data(DataCreate(0, reinterpret_cast<const uint8_t*>("00"), 2));
    EXPECT_EQ(HexTextToData(nullptr, &out), kTicketBadParameter);
    EXPECT_EQ(HexTextToData(data.obj, &out), kTicketBadParameter) << "a data object is not hex text";
    EXPECT_EQ(HexTextToData(text.obj, nullptr), kTicketBadParameter);
    EXPECT_EQ(DataToHexText(nullptr, 1, &out), kTicketBadParameter);
    EXPECT_EQ(DataToHexText(reinterpret_cast<const uint8_t*>("x"), 1, nullptr), kTicketBadParameter);
    EXPECT_EQ(out, nullptr);

    const uint8_t bytes[] = {1, 2, 3};
    // Goes through the allocations of the writer one failure at a time. A failed run must leave
    // made null, so the release below is then given null.
    WalkAllocationFailures([&] {
        ObjHeader* made = nullptr;
        const TicketStatus status = DataToHexText(bytes, 3, &made);
        EXPECT_TRUE(status == kTicketOk || status == kTicketOutOfMemory) << status;
        EXPECT_EQ(made != nullptr, status == kTicketOk);
        ObjRelease(made);
        return status == kTicketOk;
    });
    ObjRef hex(Str("010203"));
    WalkAllocationFailures([&] {
        ObjHeader* made = nullptr;
        const TicketStatus status = HexTextToData(hex.obj, &made);
        EXPECT_TRUE(status == kTicketOk || status == kTicketOutOfMemory) << status;
        EXPECT_EQ(made != nullptr, status == kTicketOk);
        ObjRelease(made);
        return status == kTicketOk;
    });
}

TEST_F(TicketHexTest, DigitHelpers) {
    for (uint8_t n = 0; n < 16; ++n) {
        const char c = HexDigitChar(n);
        EXPECT_EQ(HexCharValue(c), n);
        // No nibble can have this value, so it shows whether the helper wrote to the output; a
        // refused character must leave it as it is.
        uint8_t nibble = 0xEE;
        ASSERT_TRUE(HexCharToNibble(c, &nibble));
        EXPECT_EQ(nibble, n);
    }
    EXPECT_EQ(HexDigitChar(0x3C), 'C') << "only the low four bits count";
    uint8_t nibble = 0xEE;
    // This helper takes 'f' as 15, while the reader tested above counts it as 102 - 55 = 47.
    EXPECT_TRUE(HexCharToNibble('f', &nibble));
    EXPECT_EQ(nibble, 15);
    // Includes the direct neighbours of the valid ranges: '/' and ':' around the digits, '@' and
    // 'G' around the capitals, '`' and 'g' around the small letters.
    for (char c : {'g', 'G', ' ', '/', ':', '@', '`', '\0'}) {
        nibble = 0xEE;
        EXPECT_FALSE(HexCharToNibble(c, &nibble)) << c;
        EXPECT_EQ(nibble, 0xEE);
    }
}

TEST_F(TicketHexTest, DecimalDigitSumSkipsNonDigitsWithTheirWeight) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    // A character that is no digit adds 0 but keeps its place: "a1b2" is 0 + 100 + 0 + 2 = 102.
    // The sum wraps at 32 bits, so 4294967296 gives 0.
    constexpr Case cases[] = {
        {"123", 123},         {"12a", 120},      {"-5", 5},          {"", 0},
        {"4294967295", 4294967295u}, {"4294967296", 0}, {"a1b2", 102}, {"0007", 7},
    };
    for (const Case& c : cases) {
        // A Pascal string: the first byte is the length, the characters follow without needing a
        // closing zero.
        uint8_t pascal[256] = {static_cast<uint8_t>(std::strlen(c.text))};
        std::memcpy(pascal + 1, c.text, pascal[0]);
        EXPECT_EQ(PStrDecimalToUInt(pascal), c.value) << c.text;
    }
    EXPECT_EQ(PStrDecimalToUInt(nullptr), 0u);
}

}  // namespace
