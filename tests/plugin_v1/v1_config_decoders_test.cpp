// Table tests of the version-1 configuration decoders on answers a host cannot easily get from a
// device: the option units' memory and font rules, the level lists' bits, the adjustment list's room,
// the colour lists of the two bit orders, and answers whose counts pass their bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_v1/Xdmr1ConfigDecoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes appended one by one (push_back keeps the compiler's bounds analysis quiet at -O3).
void Append(Bytes& to, const Bytes& bytes) {
    for (uint8_t byte : bytes) {
        to.push_back(byte);
    }
}

Bytes Headed(uint16_t id, const Bytes& value) {
    Bytes answer;
    answer.push_back(static_cast<uint8_t>(id));
    answer.push_back(static_cast<uint8_t>(id >> 8));
    Append(answer, value);
    return answer;
}

// One option unit {kind, 2 bytes, Pascal name, 16 bytes with the size at 8}.
Bytes Unit(uint8_t kind, const std::string& name, uint32_t size) {
    Bytes unit{kind, 0, 0, static_cast<uint8_t>(name.size())};
    Append(unit, Bytes(name.begin(), name.end()));
    Append(unit, Bytes(8, 0));
    Append(unit, {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
                  static_cast<uint8_t>(size >> 24)});
    Append(unit, Bytes(4, 0));
    return unit;
}

Bytes Units(const std::vector<Bytes>& units) {
    Bytes value{static_cast<uint8_t>(units.size()), 0};
    for (const Bytes& unit : units) {
        Append(value, unit);
    }
    return Headed(kXdmr1AttrOptionUnits, value);
}

std::string Text(const uint8_t* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

TEST(V1ConfigDecoders, OptionUnits) {
    struct Case {
        const char* what;
        Bytes answer;
        intptr_t result;
        uint8_t memory;
        uint32_t size;
        std::string font;
        uint8_t hardDisk;
    };
    const Case cases[] = {
        {"the last memory size decides", Units({Unit(2, "RAM", 64), Unit(2, "EXP", 0)}), 0, 0, 0, "", 0},
        {"memory after none", Units({Unit(2, "EXP", 0), Unit(2, "RAM", 32)}), 0, 1, 32, "", 0},
        {"the font prefix taken off", Units({Unit(1, "KVRD:DVX-K7", 0), Unit(3, "HDD", 0)}), 0, 0, 0, "DVX-K7", 1},
        {"another prefix kept", Units({Unit(1, "KVRD-VX-7", 0), Unit(9, "other", 5)}), 0, 0, 0, "KVRD-VX-7", 0},
        {"a count its bytes cannot hold", Headed(kXdmr1AttrOptionUnits, {3, 0}), 9, 0, 0, "", 0},
        {"an entry cut short", [] { Bytes b = Units({Unit(3, "HDD", 0)}); b.pop_back(); return b; }(), 9, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Xdmr1OptionUnits units;
        EXPECT_EQ(xdmr1DecodeOptionUnits(c.answer, &units), c.result);
        EXPECT_EQ(units.memoryPresent, c.memory);
        EXPECT_EQ(units.memorySize, c.size);
        EXPECT_EQ(Text(units.fontName), c.font);
        EXPECT_EQ(units.fontPresent, c.font.empty() ? 0 : 1);
        EXPECT_EQ(units.hardDisk, c.hardDisk);
    }
}

TEST(V1ConfigDecoders, MarkerLevelsAndWasteInk) {
    Xdmr1MarkerLevels levels;
    ASSERT_EQ(xdmr1DecodeMarkerLevels(Headed(kXdmr1AttrMarkerLevels, {3, 1, 50, 0, 15, 20, 0, 15, 30, 0}), &levels), 0);
    EXPECT_EQ(levels.black, 50);
    EXPECT_EQ(levels.present, 0x8101);
    EXPECT_EQ(std::vector<uint32_t>(levels.gray[0], levels.gray[0] + levels.grayCount[0]),
              (std::vector<uint32_t>{20, 30}));
    EXPECT_EQ(std::vector<uint32_t>(levels.all, levels.all + levels.allCount),
              (std::vector<uint32_t>{1, 50, 15, 20, 15, 30}));
    // Matt black and gray 5 by their own codes; an answer of another attribute is not read.
    ASSERT_EQ(xdmr1DecodeMarkerLevels(Headed(kXdmr1AttrMarkerLevels, {2, 21, 9, 0, 19, 8, 0}), &levels), 0);
    EXPECT_EQ(levels.mattBlack, 9);
    EXPECT_EQ(levels.present, 0x8000 | 64 | 0x1000);
    EXPECT_EQ(xdmr1DecodeMarkerLevels(Headed(kXdmr1AttrWasteInk, {1, 1, 50, 0}), &levels), 9);
    EXPECT_EQ(levels.present, 0);

    uint8_t level = 0;
    uint16_t present = 0;
    EXPECT_EQ(xdmr1DecodeWasteInk(Headed(kXdmr1AttrWasteInk, {2, 1, 10, 0, 3, 70, 0}), &level, &present), 0);
    EXPECT_EQ(level, 70);
    EXPECT_EQ(present, kXdmr1LevelWasteInk);
    EXPECT_EQ(xdmr1DecodeWasteInk(Headed(kXdmr1AttrWasteInk, {1, 1, 10, 0}), &level, &present), 0);
    EXPECT_EQ(present, 0) << "no entry of code 3";
}

TEST(V1ConfigDecoders, MethodAnswers) {
    // Ranks and calibration values: the same list, bits in two orders; a count past the bytes gives 9.
    const Bytes colours{3, 1, 5, 0, 7, 6, 0, 99, 1, 0};
    Xdmr1ColourValues values;
    ASSERT_EQ(xdmr1DecodeColourValues(colours, kXdmr1RankBits, &values), 0);
    EXPECT_EQ(values.present, 1 | 2);
    EXPECT_EQ(values.value[0], 5);
    EXPECT_EQ(values.value[1], 6);
    ASSERT_EQ(xdmr1DecodeColourValues(colours, kXdmr1CalibrationBits, &values), 0);
    EXPECT_EQ(values.present, 8 | 1);
    EXPECT_EQ(xdmr1DecodeColourValues(Bytes{5, 1, 0, 9}, kXdmr1RankBits, &values), 9);
    EXPECT_EQ(values.present, 0);

    // The adjustment list: the count either way, the values only where there is room.
    uint32_t room[2] = {77, 77};
    uint32_t count = 0;
    EXPECT_EQ(xdmr1DecodeWordList(Bytes{3, 1, 0, 2, 0, 3, 0}, 2, room, &count), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(room[0], 77u) << "nothing written without room";
    EXPECT_EQ(xdmr1DecodeWordList(Bytes{2, 1, 0, 2, 0}, 2, room, &count), 0);
    EXPECT_EQ(room[1], 2u);
    EXPECT_EQ(xdmr1DecodeWordList(Bytes{50, 1, 0}, 2, room, &count), 9);
    EXPECT_EQ(count, 0u);

    uint8_t present = 0;
    EXPECT_EQ(xdmr1DecodeFontProbe(Bytes{1, 0, 4, 'K', 'V', 'R', 'D', 1, 'X', 1}, &present), 0);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(xdmr1DecodeFontProbe(Bytes{1, 0, 4, 'K', 'V', 'R', 'D', 9, 'X'}, &present), 9);
    EXPECT_EQ(present, 0);
}

TEST(V1ConfigDecoders, ListedTextsStayWithinTheirBytes) {
    const Bytes listed{2, 'a', 'b', 1, 'c', 5, 'd'};
    std::vector<std::string> texts;
    EXPECT_EQ(xdmr1ForEachListedText(listed, 2, [&](const uint8_t* text) { texts.push_back(Text(text)); }), 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"ab", "c"}));
    texts.clear();
    EXPECT_EQ(xdmr1ForEachListedText(listed, 3, [&](const uint8_t* text) { texts.push_back(Text(text)); }), 9);
    EXPECT_EQ(texts.size(), 2u) << "the third string passes the bytes";
    EXPECT_EQ(xdmr1ForEachListedText(listed, 4, [](const uint8_t*) {}), 9);
}

}  // namespace
