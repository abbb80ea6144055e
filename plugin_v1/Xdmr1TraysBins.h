// The version-1 input trays, output bins, finishing and finisher: the rows of the tray and bin lists read
// from the printer's tray and bin attributes (which ones the device's trayBinAttributeMask says), the
// finishing bits by the model's source, the unit list's inserter and puncher, and the finisher record.
// The decoders read device answers through the bounded reader: a count or length past the bytes gives 9.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plist/MemHandle.h"

struct Xdmr1Session;

inline constexpr size_t kXdmr1TrayNameMax = 32;
inline constexpr size_t kXdmr1MediumNameMax = 255;
inline constexpr size_t kXdmr1AliasBytes = 10;
inline constexpr size_t kXdmr1FinisherNameMax = 255;

// The attributes read here (class 601, the finishing sources of 501 and 601).
inline constexpr uint16_t kXdmr1AttrTrays = 2150;
inline constexpr uint16_t kXdmr1AttrTraysOlder = 2085;
inline constexpr uint16_t kXdmr1AttrTrayMedia = 2152;
inline constexpr uint16_t kXdmr1AttrTrayCapacities = 2086;
inline constexpr uint16_t kXdmr1AttrTrayMediaEx = 2216;
inline constexpr uint16_t kXdmr1AttrBins = 2153;
inline constexpr uint16_t kXdmr1AttrBinsOlder = 2088;
inline constexpr uint16_t kXdmr1AttrBinLingers = 2154;
inline constexpr uint16_t kXdmr1AttrUnits = 2163;
inline constexpr uint16_t kXdmr1AttrFinisher = 2131;
inline constexpr uint16_t kXdmr1AttrUnitCodes = 2159;    // of 601
inline constexpr uint16_t kXdmr1AttrOptionCodes = 2125;  // of 501
inline constexpr uint16_t kXdmr1AttrFinishing = 2054;    // of 501

// One tray as the list holds it: a leading size field (in a caller's copy, the row's size), then the
// columns of the tray table in their order.
struct Xdmr1TrayRow {
    uint32_t size;
    uint8_t trayName[kXdmr1TrayNameMax + 1];
    uint8_t trayNumber;
    uint8_t trayType;
    uint8_t trayOrientation;
    uint8_t trayAlias[kXdmr1AliasBytes];
    uint32_t trayMaxCountCapacity;
    uint8_t mediumType;
    uint8_t mediumColor;
    uint8_t mediumOrientation;
    uint8_t autoCassette;
    uint16_t mediumSizeId;
    uint32_t mediumSizeWidth;
    uint32_t mediumSizeHeight;
    uint8_t mediumLinger;
    uint8_t isMediumEx;
    uint8_t mediumCodeType;
    uint16_t mediumTypeEx;
    uint8_t mediumName[kXdmr1MediumNameMax + 1];
};

struct Xdmr1BinRow {
    uint32_t size;
    uint8_t binName[kXdmr1TrayNameMax + 1];
    uint8_t binNameEnable;
    uint8_t binNumber;
    uint8_t binType;
    uint8_t binAlias[kXdmr1AliasBytes];
    uint32_t maxCountCapacity;
    uint8_t binLinger;
};

// A row at its defaults: tray type 2, orientation 3, the alias ten bytes of 101, medium type 1, colour
// 255, extended medium type 1; a bin's name enabled; everything else 0 or empty. The size field holds
// the row's size.
Xdmr1TrayRow xdmr1DefaultTrayRow();
Xdmr1BinRow xdmr1DefaultBinRow();

// The list handles: a u32 row count, then the rows.
inline constexpr size_t kXdmr1RowListHead = sizeof(uint32_t);

// ---- Decoders of one attribute's answer ({u16 id, u8 count, entries}); 0, or 9 for another id or an
// answer whose count or lengths pass its bytes (the rows read before it keep their values).
// The entry count at 2 of the id's answer.
intptr_t xdmr1DecodeEntryCount(std::span<const uint8_t> answer, uint16_t id, uint32_t* count);
// 2150 or 2085 into the rows, the first entry into the first row (at most rows.size() entries); every row
// is set to its defaults first. 2085's type is then taken from the tray number (1 to 4 give 2, 10 gives 4,
// 20 gives 1).
intptr_t xdmr1DecodeTrayRows(std::span<const uint8_t> answer, uint16_t id, std::span<Xdmr1TrayRow> rows);
// 2152, 2086 or 2216 into the rows of the same tray number: at most rows.size() entries in order; the
// first entry whose tray number no row has ends the step (0).
intptr_t xdmr1DecodeTrayMedia(std::span<const uint8_t> answer, uint16_t id, std::span<Xdmr1TrayRow> rows);
// 2153 or 2088 into the rows, each at its defaults first.
intptr_t xdmr1DecodeBinRows(std::span<const uint8_t> answer, uint16_t id, std::span<Xdmr1BinRow> rows);
// 2154 into the rows of the same bin number, as for the tray media.
intptr_t xdmr1DecodeBinLingers(std::span<const uint8_t> answer, std::span<Xdmr1BinRow> rows);
// 2088's largest bin number (0 without entries).
intptr_t xdmr1DecodeLargestBinNumber(std::span<const uint8_t> answer, uint8_t* largest);

// The unit list (2163): whether a unit of kind 7 (an inserter) is listed.
intptr_t xdmr1DecodeInserter(std::span<const uint8_t> answer, uint8_t* present);
// The unit list: the punch type from the punchers (kind 6: an unnamed one takes the first byte of its
// second block, the named ones of the puncher rule their type), and a unit of kind 10 sets *binCount to
// 2 while it is 0. *punchType is not set first.
intptr_t xdmr1DecodePunchType(std::span<const uint8_t> answer, uint8_t* punchType, uint8_t* binCount);
// 2131: {3 bytes, Pascal name cut to 255, u8 type, u8 bin count}.
intptr_t xdmr1DecodeFinisher(std::span<const uint8_t> answer, uint8_t* pascalName, uint8_t* type, uint8_t* binCount);

// The finishing bits of the sources. Each ORs into *bits.
// 1050 of 101: whether an entry of kind 4 has 4 in the upper byte of its second version part.
intptr_t xdmr1DecodeUnitCodeChoice(std::span<const uint8_t> answer, bool* unitCodes);
// 2159: 21-byte entries whose first byte is a code (12 → 1, 14 → 2, 9 → 4, 5 → 8, 15 → 32, 16 → 64,
// 17 → 128).
intptr_t xdmr1DecodeUnitCodes(std::span<const uint8_t> answer, uint32_t* bits);
// 2125: {u8 code, u8 flag}; code 1 flagged 1 → 32.
intptr_t xdmr1DecodeOptionCodes(std::span<const uint8_t> answer, uint32_t* bits);
// 2054: u16 count, 5-byte entries {u8 code, u8, u16 value, u8 flag}; of the entries flagged 1, in the
// generic source 12 → 1, 14 → 2, 5 → 8, 10 of value 215 → 16, 3 → 0x200; in the option source every one
// → 1.
intptr_t xdmr1DecodeFinishing(std::span<const uint8_t> answer, bool optionSource, uint32_t* bits);

// ---- The readers. Results: 0; -50 for a null argument; -108 when memory runs out; the request's
// status (unfolded, unless a reader says so) or a decoder's 9.

// Fills the caller's handle with the tray list and *count with its rows: the rows of 2150 (mask bit 2),
// else of 2085 (bit 1), else none (0 with count 0); then, when rows exist, the media of 2152 (bit 8),
// else the capacities of 2086 (bit 4); then the extended media of 2216 (bit 128).
int32_t xdmr1FetchTrayList(Xdmr1Session* session, Handle list, uint32_t* count);
// The bin list: 2153 (bit 32), else 2088 (bit 16), else none; then the lingers of 2154 (bit 64).
int32_t xdmr1FetchBinList(Xdmr1Session* session, Handle list, uint32_t* count);
// Copies row index of the list into *row, whose size field must hold the row's size. -50 for an index at
// or past the count, another size, or a null argument.
int32_t xdmr1GetTrayRow(Xdmr1Session* session, Handle list, uint32_t index, Xdmr1TrayRow* row);
int32_t xdmr1GetBinRow(Xdmr1Session* session, Handle list, uint32_t index, Xdmr1BinRow* row);

// The bin characteristic from the named setting "NAMED-STACK": "STATIC" gives 1, any other answer 2.
// Folded (benign results give 0 with *characteristic 0).
int32_t xdmr1GetBinCharacteristic(Xdmr1Session* session, uint8_t* characteristic);
// The finishing bits by the model's source (*bits 0 first; the bits read before a failure stay).
int32_t xdmr1GetFinishing(Xdmr1Session* session, uint32_t* bits);
// Whether the unit list holds an inserter (*present 0 first).
int32_t xdmr1HasInserterUnit(Xdmr1Session* session, uint8_t* present);
// The punch type (7 first) and the bin count's unit rule over the unit list. Folded; -50 for a null
// session (the punch type already 7 when it was given).
int32_t xdmr1GetPunchType(Xdmr1Session* session, uint8_t* punchType, uint8_t* binCount);
// The finisher's name (256 bytes), type and bin count (0 and empty first): 2131, or when that read fails,
// 2088's largest bin number as the bin count with the type 11 for 7, 12 for 3, else 0.
int32_t xdmr1GetFinisherInfo(Xdmr1Session* session, uint8_t* pascalName, uint8_t* type, uint8_t* binCount);
