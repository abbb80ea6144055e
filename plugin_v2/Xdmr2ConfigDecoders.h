// The decoders of the version-2 configuration and identity answers: each reads one attribute's answer as
// the request layer hands it (beginning with the u16 attribute id) through the bounded reader, and
// writes its outputs only when the whole layout arrived. 0, or 9 for an answer of another attribute,
// one too short for its layout, or a count its bytes cannot hold (outputs untouched).
#pragma once

#include <cstddef>
#include <cstdint>

// Attribute 1016 of class 101: u16 count at 2, entries from 4 of {u8 kind, 2 bytes, Pascal name, 6
// bytes, u8 A, 1 byte, u32 B, 4 bytes}. Kind 3 a hard disk (state A, present when A is 4), 2 memory
// (size B; present, with that size, when the last memory entry's size is not 0), 1 the font ("KVRD:"
// taken off its name), 4 the card unit; other kinds are skipped. Names are cut to 32.
struct Xdmr2OptionUnits {
    uint8_t hardDiskPresent = 0;
    uint32_t hardDiskState = 0;
    uint8_t memoryPresent = 0;
    uint32_t memorySize = 0;
    uint8_t fontPresent = 0;
    uint8_t fontName[33] = {};
    uint8_t cardUnitPresent = 0;
    uint8_t cardUnitName[33] = {};
};
int32_t xdmr2DecodeOptionUnits(const uint8_t* bytes, size_t size, Xdmr2OptionUnits* units);

// Attribute 1008 of class 101: two 2-character Pascal strings from the bytes at 2-3 and 4-5, the
// character code from the u16 at 6.
int32_t xdmr2DecodeLocale(const uint8_t* bytes, size_t size, uint8_t* language, uint8_t* country,
                          uint32_t* characterCode);

// Attribute 1082 of class 101: the 16 bytes from 2 and the u16 after them, 18 bytes.
int32_t xdmr2DecodeFunctionVersion(const uint8_t* bytes, size_t size, uint8_t* version);

// Attribute 100 of class 501: u8 count at 2, entries from 3 of {u8 code, u8 length, the bytes, Pascal
// version, u8 flag}. Flagged entries of codes 6 to 137 set bits (39 → 1, 100 → 2, 131 → 4, 137 → 8, 6 →
// 16, 26 → 32); 137's version with its dots removed (a dot right after a removed one stays), read as hex
// digit pairs when fewer than 5 characters remain, its first two bytes a little-endian u16.
int32_t xdmr2DecodeBdlImage(const uint8_t* bytes, size_t size, uint32_t* languages, uint32_t* version);

// Attribute 1050 of class 101: u16 count at 2, entries from 4 of {u8 kind, u16 number, Pascal text, three
// u16 parts}. The first entry of kind 4 gives number, text (cut to 32) and parts; any kind 7 sets fax.
struct Xdmr2FirmVersion {
    uint16_t number = 3;
    uint8_t text[33] = {};
    uint16_t parts[3] = {};
    uint8_t fax = 0;
};
int32_t xdmr2DecodeFirmVersion(const uint8_t* bytes, size_t size, Xdmr2FirmVersion* firm);

// Attribute 2205 of class 601, a colour list (u8 count at 2, entries of {u8 colour, u8 value, u8}): the
// value of colour 3 and, when it is listed, the presence bit 0x2000.
inline constexpr uint32_t kXdmr2WasteInkPresent = 0x2000;
int32_t xdmr2DecodeWasteInk(const uint8_t* bytes, size_t size, uint8_t* value, uint32_t* present);

// A coded text of the attribute id: u16 character-set code at 2, the Pascal text at 4 cut to 255 (256
// bytes).
int32_t xdmr2DecodeCodedText(const uint8_t* bytes, size_t size, uint16_t id, uint16_t* code, uint8_t* text);
// The Pascal string at 2 of the attribute id, cut to 255 (256 bytes).
int32_t xdmr2DecodePascal(const uint8_t* bytes, size_t size, uint16_t id, uint8_t* text);
// The u16 and the u32 at 2 of the attribute id.
int32_t xdmr2DecodeU16(const uint8_t* bytes, size_t size, uint16_t id, uint16_t* value);
int32_t xdmr2DecodeU32(const uint8_t* bytes, size_t size, uint16_t id, uint32_t* value);
// The u32 at 2 and the u8 at 6 of the attribute id (the file-box sizes and their unit).
int32_t xdmr2DecodeSizeAndUnit(const uint8_t* bytes, size_t size, uint16_t id, uint32_t* amount, uint8_t* unit);

// Attribute 2157 of class 601, a colour list: a value per colour (in the order black, matt black, cyan,
// magenta, yellow, light cyan, light magenta, red, green, violet), the values of gray codes 15 to 19 in
// list order, every entry as the pair {colour code, value}, and the presence bits (black 1, cyan 2,
// magenta 4, yellow 8, light cyan 16, light magenta 32, matt black 64, gray 1 to 5 0x100 to 0x1000,
// red 0x4000, green 0x8000, violet 0x10000, any entry 0x80000000).
inline constexpr size_t kXdmr2LingerColours = 10;
inline constexpr size_t kXdmr2GrayLists = 5;
struct Xdmr2MarkerLingers {
    uint8_t values[kXdmr2LingerColours] = {};
    uint32_t grays[kXdmr2GrayLists][255] = {};
    uint32_t grayCounts[kXdmr2GrayLists] = {};
    uint32_t all[2 * 255] = {};
    uint32_t allCount = 0;
    uint32_t present = 0;
};
int32_t xdmr2DecodeMarkerLingers(const uint8_t* bytes, size_t size, Xdmr2MarkerLingers* lingers);

// Attribute 321, 322 or 323 of class 601, a medium-library list: u16 count at 2, entries from 4 of
// {u32 library id, u16 brand-name code, Pascal brand name, u8 length, that many engine-parameter bytes}.
// *entries gets a zero-filled block of *count entries of kXdmr2MediumLibraryEntryBytes bytes each, at
// the offsets below (numbers in host order, the brand name as a Pascal string of up to 255 characters),
// from MemAllocClear and the caller's to MemFree; null for a list without entries. -108 when the block
// cannot be made; the outs are written only on success.
inline constexpr size_t kXdmr2MediumLibraryEntryBytes = 520;
inline constexpr size_t kXdmr2LibraryIdAt = 0;
inline constexpr size_t kXdmr2BrandCodeAt = 4;
inline constexpr size_t kXdmr2BrandNameAt = 6;
inline constexpr size_t kXdmr2EngineLengthAt = 262;
inline constexpr size_t kXdmr2EngineBytesAt = 263;
int32_t xdmr2DecodeMediumLibrary(const uint8_t* bytes, size_t size, uint16_t id, uint8_t** entries,
                                 uint32_t* count);
