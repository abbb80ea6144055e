// Table tests of the numbered-item conventions without a device: the answer of the numbered-item query
// and its bounds, the item statuses, the fold of the numbered-item readers, the named-setting texts, and
// the tray, bin and font mappings with their 64-bit fill levels and the "-H" scan.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "plugin_v1/Xdmr1NumberedDecoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An answer {700, 0, 0, a, b, length} and the data bytes; the length word may lie.
Bytes Answer(uint32_t a, uint32_t b, const Bytes& data, int32_t lengthDelta = 0) {
    // Six words take 24 bytes, so the data starts at byte 24 and an answer with n data bytes is 24
    // + n bytes long.
    Bytes answer(24, 0);
    // The delta is added in unsigned arithmetic and cut to 32 bits: four data bytes with a delta
    // of -5 give a length word of 0xFFFFFFFF, while the vector still holds 28 bytes.
    const uint32_t words[6] = {700, 0, 0, a, b, static_cast<uint32_t>(data.size() + lengthDelta)};
    for (size_t i = 0; i < 6; ++i) {
        platform::StoreU32LE(answer.data(), i * 4, words[i]);
    }
    for (uint8_t byte : data) {
        answer.push_back(byte);
    }
    return answer;
}

// A Pascal string of the text.
Bytes Pascal(const std::string& text) {
    // The braces make a vector of one element, the length byte, not a vector of that many zeros.
    // One byte holds lengths up to 255.
    Bytes pascal{static_cast<uint8_t>(text.size())};
    for (char c : text) {
        pascal.push_back(static_cast<uint8_t>(c));
    }
    return pascal;
}

TEST(V1NumberedDecoders, TheQueryParameterIsEightLittleEndianWords) {
    // Left unset on purpose of the check below: the builder has to write all 32 bytes, its zero
    // words included, for the comparison to hold.
    uint8_t params[kXdmr1NumberedParamBytes];
    xdmr1BuildNumberedQuery(5002, 3, params);
    // The two arguments land in words 4 and 5, so 5002 is read back at byte 16 and 3 at byte 20.
    const uint32_t expected[8] = {700, 0, 20, 1, 5002, 3, 0, 0};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(platform::LoadU32LE(params, i * 4), expected[i]) << "word " << i;
    }
}

TEST(V1NumberedDecoders, AnAnswerIsReadWithinItsBytesAndTheCallersRoom) {
    struct Case {
        const char* what;
        Bytes answer;
        // Goes in as *dataSize. On success the decoder replaces it with the data length; on -108
        // and on 9 the rows expect it back unchanged.
        uint32_t room;
        bool buffer;
        int32_t result;
        uint32_t size;  // *dataSize afterwards
        Bytes copied;   // the buffer's first bytes afterwards (0xEE where nothing was copied)
    };
    const Bytes four{1, 2, 3, 4};
    // The length word is held against the bytes present: 24 + 0xFFFFFFFF would wrap to 23 in 32
    // bits and pass for short, yet 9 is wanted. The last two rows fix an upper bound on the whole
    // answer: 24 + 104 = 128 bytes are taken, 24 + 105 = 129 give -108 although the room of 105
    // would do. A first word of 8 does not fail the decoding.
    const std::vector<Case> cases = {
        {"four data bytes", Answer(0, 9, four), 4, true, 0, 4, four},
        {"room for more", Answer(0, 9, {7, 8}), 4, true, 0, 2, {7, 8, 0xEE, 0xEE}},
        {"no data", Answer(8, 9, {}), 4, true, 0, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"data past the room", Answer(0, 9, {1, 2, 3, 4, 5}), 4, true, -108, 4, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"no buffer", Answer(0, 9, four), 4, false, -108, 4, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"a length past the answer", Answer(0, 9, four, 1), 64, true, 9, 64, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"a length of 0xFFFFFFFF", Answer(0, 9, four, -5), 64, true, 9, 64, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"words cut short", Bytes(20, 0), 4, true, 9, 4, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"an empty answer", Bytes{}, 4, true, 9, 4, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"128 bytes", Answer(0, 9, Bytes(104, 0x41)), 104, true, 0, 104, {0x41, 0x41, 0x41, 0x41}},
        {"129 bytes", Answer(0, 9, Bytes(105, 0x41)), 105, true, -108, 105, {0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer alone in a block of its size, so a read past it is caught.
        std::vector<uint8_t> block(c.answer);
        // The 0xEE filling shows where nothing was copied. With two data bytes in a room of four,
        // bytes 2 and 3 must keep it.
        Bytes buffer(128, 0xEE);
        // Start values that no row's answer contains, so a word taken from a short answer shows up
        // below.
        uint32_t a = 0xAAAA;
        uint32_t b = 0xBBBB;
        uint32_t size = c.room;
        const int32_t result =
            xdmr1DecodeNumberedItem(block, &a, &b, c.buffer ? buffer.data() : nullptr, &size);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), c.copied);
        if (result == 0) {
            EXPECT_EQ(b, 9u) << "the value word";
        }
        if (result == 9) {
            EXPECT_EQ(a, 0xAAAAu) << "nothing taken from a short answer";
        }
    }
}

TEST(V1NumberedDecoders, ItemStatusesAndTheFold) {
    struct Status {
        uint32_t status;
        int32_t number;
        int32_t text;
    };
    // The flag selects between the number and the text convention. They differ here for status 6
    // alone: 15832 for a number, 2 for a text.
    for (const Status& s : {Status{0, 0, 0}, Status{6, 15832, 2}, Status{8, 2, 2}, Status{1, 2, 2},
                            Status{0xFFFFFFFF, 2, 2}}) {
        EXPECT_EQ(xdmr1ItemStatusResult(s.status, false), s.number) << s.status;
        EXPECT_EQ(xdmr1ItemStatusResult(s.status, true), s.text) << s.status;
    }
    struct Fold {
        int32_t in;
        int32_t out;
    };
    // The samples from 2 to 32 fold to 0 while their neighbours 1 and 33 pass through. So a
    // decoder result of 9 ends as 0, but -108 and -50 still reach the caller.
    for (const Fold& f : {Fold{0, 0}, Fold{1, 1}, Fold{2, 0}, Fold{9, 0}, Fold{12, 0}, Fold{20, 0}, Fold{32, 0},
                          Fold{33, 33}, Fold{-9589, 0}, Fold{-108, -108}, Fold{-50, -50}, Fold{15832, 15832},
                          Fold{16001, 16001}}) {
        EXPECT_EQ(xdmr1FoldNumberedResult(f.in), f.out) << f.in;
    }
}

TEST(V1NumberedDecoders, NamedSettingTextsAsNumbersAndSwitches) {
    struct Case {
        std::string text;
        uint32_t buffer;
        uint32_t spool;
        uint8_t on;
    };
    // The spool figure is the KB number divided by 1024: 2048KB gives 2 and 1048576KB gives 1024.
    // The switch needs the exact text in capitals, so neither "on" nor "ONE" counts, and text
    // without leading digits reads as 0.
    const std::vector<Case> cases = {
        {"64K", 64, 0, 0},  {"2048KB", 2048, 2, 0}, {"K", 0, 0, 0}, {"", 0, 0, 0},
        {"ON", 0, 0, 1},    {"on", 0, 0, 0},       {"ONE", 0, 0, 0}, {"1048576KB", 1048576, 1024, 0},
        {"abcK", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Bytes pascal = Pascal(c.text);
        EXPECT_EQ(xdmr1BufferSizeFromText(pascal.data()), c.buffer);
        EXPECT_EQ(xdmr1SpoolMemoryFromText(pascal.data()), c.spool);
        EXPECT_EQ(xdmr1SwitchFromText(pascal.data()), c.on);
    }
    EXPECT_EQ(xdmr1BufferSizeFromText(nullptr), 0u);
    EXPECT_EQ(xdmr1SpoolMemoryFromText(nullptr), 0u);
}

TEST(V1NumberedDecoders, TrayKindsAndMediumTypes) {
    struct Kind {
        uint32_t kind;
        uint32_t type;
        uint8_t alias;
    };
    // Kinds without an entry of their own (2, 0 and 0xFFFFFFFF) fall to type 1 with alias 12. Kind
    // 1 has type 1 as well, so the alias is what tells it from the fallback.
    for (const Kind& k : {Kind{1, 1, 6}, Kind{3, 3, 121}, Kind{4, 2, 101}, Kind{5, 4, 7}, Kind{2, 1, 12},
                          Kind{0, 1, 12}, Kind{0xFFFFFFFF, 1, 12}}) {
        EXPECT_EQ(xdmr1TrayTypeOfKind(k.kind), k.type) << k.kind;
        EXPECT_EQ(xdmr1TrayAliasOfKind(k.kind), k.alias) << k.kind;
    }
    struct Medium {
        const char* name;
        uint32_t type;
    };
    // Names match whole and by case; anything else gives 1. THICK-H must not stop at THICK (8),
    // and THICK-HH must not pass as THICK-H (9).
    for (const Medium& m : {Medium{"FREE", 255}, Medium{"NORMAL", 3}, Medium{"THICK", 8}, Medium{"OHP", 4},
                            Medium{"TRACING", 20}, Medium{"GLOSS", 13}, Medium{"NORMAL-L", 1}, Medium{"THICK-H", 9},
                            Medium{"normal", 1}, Medium{"", 1}, Medium{"THICK-HH", 1}}) {
        EXPECT_EQ(xdmr1MediumTypeOfName(Pascal(m.name).data()), m.type) << m.name;
    }
}

TEST(V1NumberedDecoders, FillLevelsInSixtyFourBits) {
    struct Tray {
        uint32_t capacity;
        uint32_t fill;
        bool set;
        uint32_t level;
    };
    // The product needs 64 bits: 50000000 * 100 is 5000000000, which wraps to 705032704 in 32 bits
    // and would give 7 instead of 50. The fill 0xFFFFFFFE gives 255 even with a capacity of 0, so
    // it is judged before the capacity. Levels are not clamped: 250 of 100 stays 250, and
    // 0xFFFFFFF6 counts as -10.
    for (const Tray& t : {Tray{200, 50, true, 25}, Tray{100000000, 50000000, true, 50},
                          Tray{200, 0xFFFFFFFE, true, 255}, Tray{200, 0xFFFFFFFD, true, 100},
                          Tray{0, 0xFFFFFFFE, true, 255}, Tray{0, 50, false, 0}, Tray{0x80000000u, 50, false, 0},
                          Tray{100, 250, true, 250}, Tray{100, 0xFFFFFFF6u, true, static_cast<uint32_t>(-10)}}) {
        // A refused capacity leaves the output alone, so the 0 expected in those rows is this
        // start value.
        uint32_t level = 0;
        EXPECT_EQ(xdmr1TrayLevel(t.capacity, t.fill, &level), t.set) << t.capacity << " " << t.fill;
        EXPECT_EQ(level, t.level) << t.capacity << " " << t.fill;
    }
    struct Bin {
        uint32_t capacity;
        uint32_t count;
        uint32_t level;
    };
    // The level is the free share: (500 - 100) * 100 / 500 = 80. A count above the capacity gives
    // 0 instead of wrapping, and a capacity of 0 gives 0 without a division.
    for (const Bin& b : {Bin{500, 100, 80}, Bin{500, 0, 100}, Bin{500, 500, 0}, Bin{500, 501, 0},
                         Bin{500, 0xFFFFFFFF, 0}, Bin{0, 5, 0}, Bin{100000000, 50000000, 50},
                         Bin{0xFFFFFFFF, 0, 100}}) {
        EXPECT_EQ(xdmr1BinLevel(b.capacity, b.count), b.level) << b.capacity << " " << b.count;
    }
}

TEST(V1NumberedDecoders, FontNamesAndOptions) {
    struct Font {
        const char* name;
        uint32_t bits;
    };
    // The values are separate bits, so the fonts of several names can be joined by OR. Case
    // matters: "mincho-medium" gives 0.
    for (const Font& f : {Font{"Mincho-Medium", 1}, Font{"Gothic-Medium", 4}, Font{"RoundGothic-Light", 8},
                          Font{"Kaisho-Medium", 16}, Font{"Kyokasho-Medium", 32}, Font{"Gyosho-Medium", 64},
                          Font{"Mincho-Ultra-Bold-YM", 0x100}, Font{"Gothic-Bold-YO", 0x200},
                          Font{"Mincho-Medium-H", 0}, Font{"-H", 0}, Font{"OUBUN", 0}, Font{"mincho-medium", 0},
                          // A '-' that breaks a match does not start a new one: "--H" is not found.
                          Font{"--H", 0}}) {
        EXPECT_EQ(xdmr1FontBitsOfName(Pascal(f.name).data()), f.bits) << f.name;
    }
    // VX-KB carries the bit of VX-7 plus the three that Kaisho, Kyokasho and Gyosho give by name,
    // 114 in all. The match starts at the first character, so DVX-K7 gives 0.
    for (const Font& f : {Font{"VX-7", 2}, Font{"VX-KB", 2 | 16 | 32 | 64}, Font{"DVX-K7", 0}, Font{"VX-K", 0}}) {
        EXPECT_EQ(xdmr1FontBitsOfOption(Pascal(f.name).data()), f.bits) << f.name;
    }
}

}  // namespace
