// The rows of the version-2 device tables (trays, output bins, file boxes, files of a box, forms) and
// the finisher entries, as they lie in the caller's table handles: a u32 row count at offset 0, then
// the rows back to back from offset 4. The tables are the plug-in's own bytes; device answers reach
// them only through the decoders of Xdmr2TableDecoders.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/timeclock.h"

// The longest names the rows keep: tray, bin, box, job, owner and form names 32 characters, medium
// and brand names and finisher names 255.
inline constexpr size_t kXdmr2ShortName = 32;
inline constexpr size_t kXdmr2LongName = 255;
inline constexpr size_t kXdmr2AliasBytes = 10;
// Where a table's rows begin after its u32 row count.
inline constexpr size_t kXdmr2TableRowsAt = 4;

// One input tray. rowSize is set by whoever holds a row record (the row readers refuse another value).
// The medium and brand names hold up to 255 characters each, so the row is larger than a row that
// would cut them.
struct Xdmr2TrayRow {
    uint32_t rowSize;
    uint8_t trayName[kXdmr2ShortName + 1];
    uint8_t trayNumber;
    uint8_t trayType;            // default 2
    uint8_t orientation;         // default 3
    uint8_t aliases[kXdmr2AliasBytes];  // default each 0x65
    uint32_t maxCapacity;
    uint8_t mediumType;          // default 1
    uint8_t mediumColor;         // default 255
    uint8_t mediumOrientation;
    uint8_t autoCassette;
    uint16_t mediumSizeId;
    uint32_t mediumWidth;
    uint32_t mediumHeight;
    uint8_t mediumLinger;
    uint8_t mediumCodeType;
    uint8_t extendedFlag;
    uint16_t extendedType;       // default 1
    uint8_t mediumName[kXdmr2LongName + 1];
    uint32_t libraryId;
    uint16_t brandCode;
    uint8_t brandName[kXdmr2LongName + 1];
};
static_assert(sizeof(Xdmr2TrayRow) == 600 && offsetof(Xdmr2TrayRow, mediumName) == 78 &&
              offsetof(Xdmr2TrayRow, brandName) == 342);

// The defaults every tray row holds before the device's values.
inline constexpr uint8_t kXdmr2TrayTypeDefault = 2;
inline constexpr uint8_t kXdmr2TrayOrientationDefault = 3;
inline constexpr uint8_t kXdmr2TrayAliasDefault = 0x65;
inline constexpr uint8_t kXdmr2MediumTypeDefault = 1;
inline constexpr uint8_t kXdmr2MediumColorDefault = 255;
inline constexpr uint16_t kXdmr2ExtendedTypeDefault = 1;
// The first alias byte of a manual-feed tray, whose medium name is the setting "TRAY-NAME".
inline constexpr uint8_t kXdmr2ManualFeedAlias = 7;

// One output bin.
struct Xdmr2BinRow {
    uint32_t rowSize;
    uint8_t binName[kXdmr2ShortName + 1];
    uint8_t nameEnable;          // default 1
    uint8_t binNumber;
    uint8_t binType;             // default 1
    uint8_t aliases[kXdmr2AliasBytes];
    uint32_t maxCapacity;
    uint8_t linger;
};
static_assert(sizeof(Xdmr2BinRow) == 60 && offsetof(Xdmr2BinRow, maxCapacity) == 52);

// One file box.
struct Xdmr2FileBoxEntry {
    uint32_t number;             // attribute 10617
    uint32_t handle;
    uint8_t name[kXdmr2ShortName + 1];  // 10601
    uint32_t nameCode;
    uint8_t executePrint;        // 10911
    uint8_t secondFlag;          // no fetch fills it
    uint32_t hasFiles;
    uint32_t hasPassword;
};
static_assert(sizeof(Xdmr2FileBoxEntry) == 60 && offsetof(Xdmr2FileBoxEntry, hasPassword) == 56);

// One stored job of a file box, with the medium of its first binder.
struct Xdmr2FileEntry {
    uint32_t handle;
    uint8_t name[kXdmr2ShortName + 1];   // 4
    uint32_t nameCode;
    uint8_t owner[kXdmr2ShortName + 1];  // 6
    uint32_t ownerCode;
    uint8_t status;              // first byte of 283
    uint32_t impressions;        // 275
    uint32_t dataSize;           // 263
    uint8_t sizeUnit;
    platform::LocalTime time;    // 9, in local time
    uint8_t mediumType;          // the binder's 2029
    uint16_t mediumSizeId;
    uint32_t mediumWidth;
    uint32_t mediumHeight;
    uint16_t extendedType;       // the binder's 2214
    uint8_t trayAlias;           // the binder's 2158, its first entry
    uint8_t trayNumber;
};
static_assert(sizeof(Xdmr2FileEntry) == 132 && offsetof(Xdmr2FileEntry, time) == 98);

// One device form.
struct Xdmr2FormEntry {
    uint32_t handle;
    uint16_t nameCode;           // 11804
    uint8_t name[kXdmr2ShortName + 1];
    platform::LocalTime time;    // 11806, the device's time as it came
};
static_assert(sizeof(Xdmr2FormEntry) == 56 && offsetof(Xdmr2FormEntry, time) == 40);

// One finisher of attribute 2297, in an array from MemAllocClear that the caller frees with MemFree.
struct Xdmr2FinisherEntry {
    uint8_t kind;
    uint8_t name[kXdmr2LongName + 1];
    uint8_t type;
    uint8_t binCount;
    uint8_t reserved[29];
};
static_assert(sizeof(Xdmr2FinisherEntry) == 288);

// What a finisher can do (attribute 2321): the function bits (1 staple, 2 saddle, 4 punch, 8 folding, 16
// inserter, 32 trimming, 64 binder) and the detail bits of each function.
struct Xdmr2FinisherFunctions {
    uint32_t functions;
    uint32_t stapling;
    uint32_t punching;
    uint32_t trimming;
    uint32_t folding;
    uint32_t inserting;
    uint32_t binding;
};
