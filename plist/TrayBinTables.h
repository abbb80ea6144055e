// Column tables of input trays and output bins: the plug-ins collect one row per tray or bin, then write
// the table as the class item Quellan.InputTrayList or Quellan.OutputBinList, each column a list under
// its own key. A table lives in a zero-filled handle block; callers hold the block's address.
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"
#include "plist/ObjRuntime.h"
#include "plist/TicketStatus.h"

constexpr uint32_t kTrayColumnCount = 16;
constexpr uint32_t kBinColumnCount = 6;

// The columns of a tray table, in their order; each is a handle of capacity u32 values.
enum TrayColumn : uint32_t {
    kTrayNumber,
    kTrayType,
    kTrayOrientation,
    kTrayAlias,
    kTrayMaxCountCapacity,
    kMediumType,
    kMediumColor,
    kMediumOrientation,
    kAutoCassette,  // a TriState
    kMediumSizeID,
    kMediumSizeWidth,
    kMediumSizeHeight,
    kMediumLinger,
    kIsMediumEx,  // a TriState
    kMediumCodeType,
    kMediumTypeEx,
};

enum BinColumn : uint32_t {
    kBinNameEnable,  // a TriState
    kBinNumber,
    kBinType,
    kBinAlias,
    kMaxCountCapacity,
    kBinLinger,
};

// Bin characteristics; any other value is written as "UNKNOWN".
enum : uint32_t {
    kBinStatic = 1,
    kBinDynamic = 2,
};

struct TrayTable {
    uint32_t count;     // rows added
    uint32_t capacity;  // rows the table can take
    ObjHeader* trayNames;  // an array of strings that neither retains nor releases, one per row
    Handle columns[kTrayColumnCount];
    ObjHeader* mediumNames;
};

struct BinTable {
    uint32_t count;
    uint32_t capacity;
    uint32_t characteristic;  // 1 static, 2 dynamic, anything else unknown
    ObjHeader* binNames;
    Handle columns[kBinColumnCount];
};

// Creates an empty table for capacity rows and stores it through table (preset null). -50 for a null out;
// -108 when any part cannot be made (nothing is left behind) or capacity rows of u32 do not fit a handle.
TicketStatus TrayTableCreate(TrayTable** table, uint32_t capacity);
TicketStatus BinTableCreate(BinTable** table, uint32_t capacity, uint32_t characteristic);

// Adds one row: the names (Pascal strings; null writes an empty text) and one value per column. A table
// that is full takes no row and answers 0. -50 for a null table; -108, with the table unchanged, when the
// row cannot be stored whole. The row id is ignored.
TicketStatus TrayTableAddRow(TrayTable* table, uint32_t rowId, const uint8_t* trayName, uint32_t trayNumber,
                             uint32_t trayType, uint32_t trayOrientation, uint32_t trayAlias,
                             uint32_t trayMaxCountCapacity, uint32_t mediumType, uint32_t mediumColor,
                             uint32_t mediumOrientation, uint8_t autoCassette, uint32_t mediumSizeID,
                             uint32_t mediumSizeWidth, uint32_t mediumSizeHeight, uint32_t mediumLinger,
                             uint32_t isMediumEx, uint32_t mediumCodeType, uint32_t mediumTypeEx,
                             const uint8_t* mediumName);
TicketStatus BinTableAddRow(BinTable* table, uint32_t rowId, const uint8_t* binName, uint32_t binNameEnable,
                            uint32_t binNumber, uint32_t binType, uint32_t binAlias, uint32_t maxCountCapacity,
                            uint32_t binLinger);

// Writes the table as its class item of the ticket under "Quellan.krvagent" and frees the table, whatever
// the result: the table is consumed. -50 for a null table (nothing happens) or a null ticket; -108 when the
// class cannot be made.
TicketStatus TrayTableWriteToTicket(TrayTable* table, ObjHeader* ticket);
TicketStatus BinTableWriteToTicket(BinTable* table, ObjHeader* ticket);

// Frees a table that is not going to be written; null is ignored.
void TrayTableDispose(TrayTable* table);
void BinTableDispose(BinTable* table);
