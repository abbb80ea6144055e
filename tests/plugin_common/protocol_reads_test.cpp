// The bounded reader and the protocol's forms on top of it, and the Shift-JIS-safe Pascal copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bytes.h"
#include "plugin_common/ProtocolReads.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
}

std::string TextOf(const uint8_t* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

TEST(ByteReader, ReadsLittleEndianWithinWhatArrivedAndFailsForGood) {
    const std::vector<uint8_t> bytes = Bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                              0x0C, 0x0D, 0x0E, 0x0F});
    platform::ByteReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.U8(), 0x01);
    EXPECT_EQ(reader.U16(), 0x0302);
    EXPECT_EQ(reader.U32(), 0x07060504u);
    EXPECT_EQ(reader.U64(), 0x0F0E0D0C0B0A0908u);
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_FALSE(reader.Failed());

    platform::ByteReader shortReader(bytes.data(), 3);
    EXPECT_TRUE(shortReader.Skip(1));
    EXPECT_EQ(shortReader.U32(), 0u) << "four bytes do not fit in two";
    EXPECT_TRUE(shortReader.Failed());
    EXPECT_EQ(shortReader.U8(), 0) << "the failure is sticky, though a byte is left";
    EXPECT_EQ(shortReader.Remaining(), 0u);
    uint8_t out[2] = {9, 9};
    EXPECT_FALSE(shortReader.Bytes(out, 1));
    EXPECT_EQ(out[0], 9);

    platform::ByteReader empty(nullptr, 10);
    EXPECT_EQ(empty.Remaining(), 0u);
    EXPECT_EQ(empty.U8(), 0);
    EXPECT_TRUE(empty.Failed());
}

TEST(PStrCopyBounded, CutsAtTheLimitWithoutSplittingADoubleByteCharacter) {
    struct Case {
        const char* what;
        std::string text;
        size_t limit;
        std::string copy;
    };
    const std::string forty(40, 'a');
    const std::string full(255, 'b');
    const std::string kanjiAt32 = std::string(31, 'c') + "\x82\xA0" + "dd";  // the character at bytes 32 and 33
    const std::string kanjiAt31 = std::string(30, 'c') + "\x82\xA0" + "dd";
    const Case cases[] = {
        {"40 bytes to 32", forty, 32, std::string(32, 'a')},
        {"a character that no longer fits becomes a space", kanjiAt32, 32, std::string(31, 'c') + " "},
        {"a character that fits whole", kanjiAt31, 32, std::string(30, 'c') + "\x82\xA0"},
        {"255 bytes whole", full, 255, full},
        {"a limit past 255 is 255", full, 300, full},
        {"a lead byte that ends the text is dropped", "ab\x82", 32, "ab"},
        {"NUL bytes are text", std::string("a\0b", 3), 32, std::string("a\0b", 3)},
        {"a character with a NUL second byte stays whole", std::string("\x82\0z", 3), 32, std::string("\x82\0z", 3)},
        {"limit 0", "abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t out[256] = {};
        const uint8_t length =
            plugin::PStrCopyBounded(out, reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), c.limit);
        EXPECT_EQ(length, c.copy.size());
        EXPECT_EQ(TextOf(out), c.copy);
    }
    uint8_t out[4] = {7};
    EXPECT_EQ(plugin::PStrCopyMax(nullptr, out, 3), 0);
    EXPECT_EQ(out[0], 0) << "a null source gives an empty copy";
}

TEST(ProtocolForms, FieldsAreReadToTheirLimitAndSkippedByWhatWasReceived) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t limit;
        bool read;
        std::string text;
        uint16_t code;
        uint8_t after;  // the byte that follows the field
    };
    std::vector<uint8_t> long40 = Bytes({0x03, 0x00, 40});
    long40.insert(long40.end(), 40, 'x');
    long40.push_back(0x77);
    const Case cases[] = {
        {"a coded text", Bytes({0x11, 0x00, 3, 'a', 'b', 'c', 0x55}), 32, true, "abc", 0x11, 0x55},
        {"cut to the limit, skipped whole", long40, 32, true, std::string(32, 'x'), 3, 0x77},
        {"a received length past the bytes", Bytes({0x01, 0x00, 5, 'a', 'b'}), 32, false, "", 0, 0},
        {"no code", Bytes({0x01}), 32, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ByteReader reader(c.bytes.data(), c.bytes.size());
        uint8_t out[256] = {};
        uint16_t code = 0xFFFF;
        EXPECT_EQ(plugin::ReadCodedText(reader, &code, out, c.limit), c.read);
        EXPECT_EQ(TextOf(out), c.text);
        EXPECT_EQ(code, c.code);
        const uint8_t after = reader.U8();
        if (c.read) {
            EXPECT_EQ(after, c.after);
        }
        EXPECT_EQ(plugin::ReadResult(reader), c.read ? 0 : plugin::kShortAnswer);
    }
}

TEST(ProtocolForms, ACountIsCheckedAgainstTheBytesLeft) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t width;
        size_t group;
        bool read;
        uint32_t count;
    };
    const Case cases[] = {
        {"u8 count of two-byte groups", Bytes({2, 1, 1, 2, 1}), 1, 2, true, 2},
        {"one group short", Bytes({3, 1, 1, 2, 1}), 1, 2, false, 0},
        {"u16 count, nothing follows", Bytes({0, 0}), 2, 4, true, 0},
        {"u32 count past the bytes", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), 4, 4, false, 0},
        {"the count itself is short", Bytes({1}), 2, 1, false, 0},
        {"an unknown width", Bytes({1, 0}), 3, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ByteReader reader(c.bytes.data(), c.bytes.size());
        uint32_t count = 99;
        EXPECT_EQ(plugin::ReadCount(reader, c.width, c.group, &count), c.read);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(plugin::ReadResult(reader), c.read ? 0 : plugin::kShortAnswer);
    }
}

}  // namespace
