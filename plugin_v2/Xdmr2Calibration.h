// The version-2 calibration list: one row per calibration object of the device (class 1013 in
// container 2013), fetched into the session under its cache lock, read row by row and freed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plist/MemHandle.h"
#include "platform/timeclock.h"

struct Xdmr2Session;

// The halftone data of a row, in this order; the lite four only for rows of characteristic 2.
enum Xdmr2Halftone : size_t {
    kXdmr2Yellow, kXdmr2Magenta, kXdmr2Cyan, kXdmr2Black,
    kXdmr2YellowLite, kXdmr2MagentaLite, kXdmr2CyanLite, kXdmr2BlackLite,
    kXdmr2HalftoneCount
};

// One row of the list's block.
struct Xdmr2CalibrationRow {
    uint32_t handle;                      // the object handle
    uint32_t dataSize;                    // 11609: the first 4 of its 5 bytes
    platform::LocalTime timeStamp;        // 180, as the device sent it (no local-time turn)
    uint8_t characteristic;               // 178
    uint32_t halftoneType;                // 11610 (1 to 5 → 0x10000 to 0x100000) | 11611
    Handle halftones[kXdmr2HalftoneCount];  // 11613 and 11614: blocks of kinds 9, 8, 7, 1; null when absent
};
static_assert(sizeof(Xdmr2CalibrationRow) == 96);

// The block: a u16 row count at 0 and the rows from 8. Sized in 32 bits, so every row of the count is
// kept (past the 682 rows a 16-bit size would hold).
inline constexpr size_t kXdmr2CalibrationRowsAt = 8;

// Rebuilds the session's calibration list and leaves the u32 calibration handles in the caller's
// handle, *count their number: the handles of the rows, so an object the device listed but did not
// answer is not named. 0 also when the device keeps no calibration data (attribute 129 of
// class 2013 holds no byte 1: nothing listed, the list empty); -50 for a null argument; -108 when a
// handle cannot be made (the list empty); 9 when an answer runs past its bytes (the list empty); the
// listing's or the reading's status. The lite data's read gives its result with the benign protocol
// results as 0, the rows kept.
int32_t xdmr2FetchCalibrationList(Xdmr2Session* session, Handle handles, uint16_t* count);

// One row's values: each out is optional; each of the eight caller's handles given (in the order of
// Xdmr2Halftone, null ones skipped) is resized to the row's halftone data and receives its bytes; a
// row without that data leaves the caller's handle untouched. 0; -50 when the session or its list is
// missing or the handle is not in the list; -108 when a caller's handle cannot grow.
int32_t xdmr2GetCalibrationEntry(Xdmr2Session* session, uint32_t handle, uint32_t* dataSize,
                                 platform::LocalTime* timeStamp, uint8_t* characteristic, uint32_t* halftoneType,
                                 const Handle (&halftones)[kXdmr2HalftoneCount]);

// Disposes every row's halftone data and the list, and clears the field. 0 also without a list; -50
// for a null session.
int32_t xdmr2FreeCalibrationList(Xdmr2Session* session);

// Decodes one Get2 answer of calibration objects (size bytes, objectCount objects of {u32 handle, u16
// attribute count, {u16 id, u16 length, value}}) into the rows of the list block: with addRows each
// object is a new row (the block resized for it), else its row is found by handle (objects of no row
// are skipped). 0; 9 when an object, attribute or value runs past the answer; -108 when the block or a
// halftone handle cannot be made. The rows' halftone handles belong to the block.
int32_t xdmr2DecodeCalibrationObjects(const uint8_t* answer, uint32_t size, uint32_t objectCount, Handle list,
                                      bool addRows);
// Disposes a list block and every halftone handle of its rows (null is ignored).
void xdmr2DisposeCalibrationBlock(Handle list);
// The block's row count (0 for a null or short block), row i by value (i below the count), and the index
// of the row of the handle (the count when absent).
uint16_t xdmr2CalibrationRowCount(Handle list);
Xdmr2CalibrationRow xdmr2LoadCalibrationRow(Handle list, size_t i);
size_t xdmr2FindCalibrationRow(Handle list, uint32_t handle);
