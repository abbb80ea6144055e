// The version-1 numbered-item readers that stand in for the attribute getters when a request names
// their family in Quellan.ProtSupportMCA: the model, state, plex, option-unit, finishing, font and
// calibration values read item by item (an item number and a row) and from named settings, with the
// same outputs as the getters they replace.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plist/MemHandle.h"

struct Xdmr1Session;

// The family names that switch a handler to its numbered-item reader.
inline constexpr char kXdmr1FamilyComponentModel[] = "ComponentModel";
inline constexpr char kXdmr1FamilyComponentState[] = "ComponentState";
inline constexpr char kXdmr1FamilyPlexSupport[] = "PlexSupport";
inline constexpr char kXdmr1FamilyOptionUnits[] = "OptionlUnits";
inline constexpr char kXdmr1FamilyFontList[] = "PrinterFontList";
inline constexpr char kXdmr1FamilyFinishingList[] = "FinishingList";
inline constexpr char kXdmr1FamilyInputTrayList[] = "InputTrayList";
inline constexpr char kXdmr1FamilyOutputBinList[] = "OutputBinList";
inline constexpr char kXdmr1FamilyCalibrationList[] = "CalibrationList";

// ---- The conventions every reader keeps. Rows count from 1; row 0 holds the counts.

// A number item, read with a 4-byte data buffer: *value is the u32 of its data (0 first, and for data
// shorter than 4 bytes the missing bytes 0). The query's failure, or the item status as a result (6 →
// 15832, any other non-zero → 2).
int32_t xdmr1ReadNumberItem(Xdmr1Session* session, uint32_t item, uint32_t row, uint32_t* value);
// A text item of at most capacity bytes (255 at most) into the Pascal string pascalText (capacity + 1
// bytes), as long as the data returned: empty first; the query's failure (-108 for a longer text), or
// 2 for any non-zero item status.
int32_t xdmr1ReadTextItem(Xdmr1Session* session, uint32_t item, uint32_t row, size_t capacity,
                          uint8_t* pascalText);

// ---- The readers. "Folded" readers return their last result through xdmr1FoldNumberedResult.

// Item 5100 row 0, a text of at most 32 bytes, as the model name (Pascal, emptied first). Not folded: 0,
// 2 for an item status, or the query's failure; -50 for a null argument.
int32_t xdmr1ReadModelByNumber(Xdmr1Session* session, uint8_t* pascalModel);
// The component state of xdmr1GetPrinterState without its status words; its failure is returned as it
// is, so that the state handler answers it as it answers a failed attribute read. Then, for detail code
// 10002, the number item 1 row 0 names the sleep the panel message shows: 1 the five half-width katakana
// bytes BD D8 B0 CC DF, 2 "SLEEP"; that read's result folded. -50 for a null argument.
int32_t xdmr1ReadStateByNumber(Xdmr1Session* session, uint8_t* stateByte1, uint8_t* stateByte2, uint8_t* online,
                               uint32_t* detailCode, uint8_t* panelMessage, uint8_t* panelMessage2);
// The plex flags: first 1 and second 0 to start; item 5005 row 0 of 3 or more (signed) sets second and
// queries the named setting "DUPKEY" (its text not used, its failure the result). Folded; -50 for a null
// argument.
int32_t xdmr1ReadPlexByNumber(Xdmr1Session* session, uint8_t* first, uint8_t* second);
// The hard disk, every output 0 first: nothing more unless the named setting "HARD-DISK" is "ON"; then
// present, and of the storage rows (item 5024 row 0) the first whose item 5507 is 3 gives its total size
// (5508), available size (5509) and location (5510). Folded; -50 for a null argument.
int32_t xdmr1ReadHardDiskByNumber(Xdmr1Session* session, uint8_t* present, uint32_t* totalSize,
                                  uint32_t* availableSize, uint32_t* location);
// The memory, every output 0 first, sizes in units of 1024 bytes: of the memory rows (item 5017 row 0)
// those whose item 5500 is 4 set present and add their size (5501, in bytes) to the total; by their name
// (5502, at most 30 bytes) "RAM" puts the size into ramSize, "EXPRAM" into expansionSize, "G-RAM" into
// graphicsSize when its item 5503 is 3, else into otherGraphicsSize. A failing item ends its row only.
// Folded; -50 for a null argument.
int32_t xdmr1ReadMemoryByNumber(Xdmr1Session* session, uint8_t* present, uint32_t* total, uint32_t* ramSize,
                                uint32_t* expansionSize, uint32_t* graphicsSize, uint32_t* otherGraphicsSize);
// The named options, every output 0 first, each left at 0 when its query fails: "BUFFER-SIZE" without
// its last character as a number, "SPOOL-RAM" without its last two characters as a number / 1024,
// "RIP-ONCE" and "FORM-MEMORY" 1 for "ON". The folded result of the "FORM-MEMORY" query; -50 for a null
// argument.
int32_t xdmr1ReadNamedOptions(Xdmr1Session* session, uint32_t* bufferSize, uint32_t* spoolMemory, uint8_t* ripOnce,
                              uint8_t* formMemory);
// The finishing bits (0 first): of the rows of item 5011 row 0, item 5406 3 → staple 1, 6 → punch 8, 8 →
// saddle 2 (failing rows skipped, and the part skipped when the count fails); then of the rows of item
// 5014, item 5426 4 → folding 16, 5 → inserter 0x100. The folded result of the second part; -50 for a
// null argument.
int32_t xdmr1ReadFinishingByNumber(Xdmr1Session* session, uint32_t* bits);
// The font bits (0 first): of the rows of item 5021 row 0 the font names (16300, at most 62 bytes; a name
// holding "-H" sets nothing); then of the rows of item 5018 the font options (5601: "VX-7" 2, "VX-KB" 2,
// 16, 32 and 64), where the count's failure and a failing row's become the result. Folded; -50 for a
// null argument.
int32_t xdmr1ReadFontsByNumber(Xdmr1Session* session, uint32_t* fontBits);
// The halftone data of the colours: of the rows of item 5026 row 0, the colour name (325, at most 15
// bytes) and the data (16008, at most 255 bytes) into the handle of "yellow", "magenta", "cyan" or
// "black" (resized to the data's length); another colour gives 2. The first failure ends the walk, the
// colours read before it kept. Folded; -50 for a null argument, -108 when the work block or a colour's
// handle cannot be had.
int32_t xdmr1ReadCalibrationByNumber(Xdmr1Session* session, Handle yellow, Handle magenta, Handle cyan,
                                     Handle black);
// The tray and bin lists into the caller's list handle (a u32 row count, then the rows of
// Xdmr1TraysBins.h), *count the rows (0 first). Trays: item 5002 row 0 gives the rows; each starts at
// its defaults with its number, then takes its name (112, cut to 32) and kind (101: the tray type and
// the first alias byte), which go on past their failures, its capacity (108; 0xFFFFFFFE leaves it 0
// without a fill level), its fill level (109), its medium type (120), medium name (111) and size id
// (5300), each failure of these ending the row. Bins: item 5016 row 0; each row with no name, its
// number, type 1 and no alias, capacity or level, then its name (5441, which enables it; its failure
// ends the row), its capacity (5438) and, above 0, the level of the count held (5439). The last row's
// result, folded; -108 when the list cannot hold the rows; -50 for a null argument.
int32_t xdmr1ReadTraysByNumber(Xdmr1Session* session, Handle list, uint32_t* count);
int32_t xdmr1ReadBinsByNumber(Xdmr1Session* session, Handle list, uint32_t* count);
