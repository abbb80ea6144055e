// The version-1 configuration, consumable and identity answers decoded through the bounded reader: the
// attribute answers (the u16 attribute id first, the value after it) of the option units, the locale,
// the level lists, the coded texts, the device number, the component list and the small values, and
// the method answers (raw device bytes, with no id) of the ranks and calibration values, the
// adjustment lists, the paper amount and the font probe. An answer too short for its layout, with a
// count its bytes cannot hold, or of another attribute gives 9 and leaves the outputs as a fresh value
// holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The attributes and methods decoded here (classes 101 device, 503 fax board, 601 printer, 603 fax
// line, 72001 ink-jet media).
inline constexpr uint32_t kXdmr1ClassFaxBoard = 503;
inline constexpr uint16_t kXdmr1ClassFaxLine = 603;
inline constexpr uint32_t kXdmr1ClassMedia = 72001;
inline constexpr uint16_t kXdmr1AttrOptionUnits = 1016;    // of 101
inline constexpr uint16_t kXdmr1AttrLocale = 1008;         // of 101
inline constexpr uint16_t kXdmr1AttrDeviceNumber = 1071;   // of 101: a Pascal string
inline constexpr uint16_t kXdmr1AttrFaxBoard = 76;         // of 503: a u16
inline constexpr uint16_t kXdmr1AttrFaxLineType = 4036;    // of a 603 line: a byte
inline constexpr uint16_t kXdmr1AttrFaxLineId = 4121;      // of a 603 line: a byte
inline constexpr uint16_t kXdmr1AttrMarkerLevels = 2157;   // of 601: a level list
inline constexpr uint16_t kXdmr1AttrWasteInk = 2205;       // of 601: a level list
inline constexpr uint16_t kXdmr1MethodRanks = 16386;       // on 601
inline constexpr uint16_t kXdmr1MethodCalibration = 16388; // on 601
inline constexpr uint16_t kXdmr1MethodAdjustment = 16389;  // on 601
inline constexpr uint16_t kXdmr1MethodDetailMedia = 16390; // on 72001
inline constexpr uint16_t kXdmr1MethodPaperAmount = 16391; // on 601
inline constexpr uint16_t kXdmr1MethodFontProbe = 12560;   // on 601

inline constexpr size_t kXdmr1OptionNameMax = 255;
inline constexpr size_t kXdmr1FirmNameMax = 32;

// Attribute 1016: u16 count at 2, entries from 4 of {u8 kind, 2 bytes, Pascal name, 16 bytes} (a u32
// size at bytes 8 to 11 of the 16). Kind 3 a hard disk, 2 memory, 1 the font option ("KVRD:" taken
// off its name), 4 the card unit; other kinds are skipped. Memory counts as present, with its size,
// when the last memory size seen is not 0. Names are cut to 255.
struct Xdmr1OptionUnits {
    uint8_t hardDisk = 0;
    uint8_t memoryPresent = 0;
    uint32_t memorySize = 0;
    uint8_t fontPresent = 0;
    uint8_t fontName[kXdmr1OptionNameMax + 1] = {};
    uint8_t cardPresent = 0;
    uint8_t cardName[kXdmr1OptionNameMax + 1] = {};
};
intptr_t xdmr1DecodeOptionUnits(std::span<const uint8_t> answer, Xdmr1OptionUnits* units);

// Attribute 1008: the first two value bytes as a Pascal string of length 2 (3 bytes). 0 or 9 (locale
// untouched).
intptr_t xdmr1DecodeLocale(std::span<const uint8_t> answer, uint8_t* locale);

// A coded text of attribute id: u16 code at 2, Pascal text at 4 cut to 255 (256 bytes). 0 or 9 (code 0,
// text empty).
intptr_t xdmr1DecodeCodedText(std::span<const uint8_t> answer, uint16_t id, uint16_t* code, uint8_t* text);
// Attribute 1071: a Pascal string at 2 cut to 255. 0 or 9 (number empty).
intptr_t xdmr1DecodeDeviceNumber(std::span<const uint8_t> answer, uint8_t* number);
// A u16 value at 2 of attribute id. 0 or 9 (*value 0).
intptr_t xdmr1DecodeWordValue(std::span<const uint8_t> answer, uint16_t id, uint16_t* value);

// Attribute 1050: defaults number 3, empty name, versions 0, no fax; the first entry of kind 4 gives its
// number, name (cut to 32) and three version parts; any entry of kind 7 sets fax.
struct Xdmr1FirmVersion {
    uint16_t number = 3;
    uint8_t name[kXdmr1FirmNameMax + 1] = {};
    uint16_t version[3] = {};
    uint8_t fax = 0;
};
intptr_t xdmr1DecodeFirmVersion(std::span<const uint8_t> answer, Xdmr1FirmVersion* firm);

// Colour codes of the consumable answers.
inline constexpr uint8_t kXdmr1ColourBlack = 1;
inline constexpr uint8_t kXdmr1ColourCyan = 7;
inline constexpr uint8_t kXdmr1ColourMagenta = 8;
inline constexpr uint8_t kXdmr1ColourYellow = 9;
inline constexpr uint8_t kXdmr1ColourLightCyan = 12;
inline constexpr uint8_t kXdmr1ColourLightMagenta = 13;
inline constexpr uint8_t kXdmr1ColourGray1 = 15;   // to 19, gray 5
inline constexpr uint8_t kXdmr1ColourMattBlack = 21;
inline constexpr size_t kXdmr1GrayLists = 5;
inline constexpr size_t kXdmr1LevelEntriesMax = 255;

// Attribute 2157, a level list (u8 count at 2, entries of {u8 colour, u8 level, u8}): the seven marker
// levels with their present bits (black 1, matt black 64, cyan 2, magenta 4, yellow 8, light cyan 16,
// light magenta 32), the levels of gray 1 to 5 in list order (bits 0x100 to 0x1000), and every entry as
// the pair {colour, level} in the all-markers list (bit 0x8000).
struct Xdmr1MarkerLevels {
    uint8_t black = 0;
    uint8_t mattBlack = 0;
    uint8_t cyan = 0;
    uint8_t magenta = 0;
    uint8_t yellow = 0;
    uint8_t lightCyan = 0;
    uint8_t lightMagenta = 0;
    uint16_t present = 0;
    uint32_t gray[kXdmr1GrayLists][kXdmr1LevelEntriesMax] = {};
    uint32_t grayCount[kXdmr1GrayLists] = {};
    uint32_t all[2 * kXdmr1LevelEntriesMax] = {};
    uint32_t allCount = 0;  // values, two per entry
};
inline constexpr uint16_t kXdmr1LevelAllMarkers = 0x8000;
intptr_t xdmr1DecodeMarkerLevels(std::span<const uint8_t> answer, Xdmr1MarkerLevels* levels);
// Attribute 2205, a level list: the entry of colour 3 gives the waste-ink level and present bit 0x2000.
inline constexpr uint16_t kXdmr1LevelWasteInk = 0x2000;
intptr_t xdmr1DecodeWasteInk(std::span<const uint8_t> answer, uint8_t* level, uint16_t* present);

// Six colour values and the bits of those the device gave, in the order black, cyan, magenta, yellow,
// light cyan, light magenta.
struct Xdmr1ColourValues {
    uint16_t value[6] = {};
    uint16_t present = 0;
};
// Which present bit each colour sets, in the order above.
using Xdmr1ColourBits = uint16_t[6];
inline constexpr Xdmr1ColourBits kXdmr1RankBits = {1, 2, 4, 8, 16, 32};
inline constexpr Xdmr1ColourBits kXdmr1CalibrationBits = {8, 1, 2, 4, 16, 32};
// The answer of 16386 or 16388: {u8 n, n x {u8 colour, u16 value}}; other colours are skipped. 9 when
// the n entries pass the bytes received.
intptr_t xdmr1DecodeColourValues(std::span<const uint8_t> answer, const Xdmr1ColourBits& bits,
                                 Xdmr1ColourValues* values);
// The answer of 16389 or 16390: {u8 n, n x u16}. *count gets n; the values are widened into values when
// capacity is at least n, else nothing is written. 9 (count 0) when the n values pass the bytes received.
intptr_t xdmr1DecodeWordList(std::span<const uint8_t> answer, uint32_t capacity, uint32_t* values, uint32_t* count);
// The answer of 16391: {u32 a, u16 b, u16 c, u8 d}. 9 (all 0) when shorter.
intptr_t xdmr1DecodePaperAmount(std::span<const uint8_t> answer, uint32_t* a, uint16_t* b, uint16_t* c, uint8_t* d);
// The answer of 12560: {2 bytes, Pascal, Pascal, u8 present}. 9 (present 0) when shorter.
intptr_t xdmr1DecodeFontProbe(std::span<const uint8_t> answer, uint8_t* present);

// A ListEx answer of Pascal strings one after another: calls take(pascal) for each of the first count
// strings, none read past the bytes. 9 when a string passes them (those before it were taken).
template <typename Take>
intptr_t xdmr1ForEachListedText(std::span<const uint8_t> bytes, uint32_t count, Take&& take) {
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (at >= bytes.size() || bytes[at] > bytes.size() - at - 1) {
            return 9;
        }
        take(bytes.data() + at);
        at += 1 + size_t{bytes[at]};
    }
    return 0;
}
