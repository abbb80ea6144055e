// The version-1 device lists: the file boxes and the stored forms, which the caller receives in handles
// of fixed-size entries, and the calibration list, which the session keeps (rebuilt aside and swapped in
// under its cache lock) and the caller reads row by row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "plist/MemHandle.h"
#include "platform/bytes.h"
#include "platform/timeclock.h"

struct Xdmr1Session;

inline constexpr size_t kXdmr1BoxNameMax = 32;
inline constexpr size_t kXdmr1BoxNameBytes = 256;

// The list handles of file boxes and forms: a u32 entry count, then the entries; what is not read stays 0.
struct Xdmr1FileBoxEntry {
    uint32_t number;
    uint32_t handle;
    uint8_t name[kXdmr1BoxNameBytes];
};
struct Xdmr1FormEntry {
    uint32_t handle;
    uint8_t name[kXdmr1BoxNameBytes];
    platform::LocalTime time;  // the device's time, not converted
};
inline constexpr size_t kXdmr1EntryListHead = sizeof(uint32_t);

// The halftone blocks of a calibration row, in the order yellow, magenta, cyan, black (block kinds 9, 8,
// 7 and 1 of attribute 11608).
inline constexpr size_t kXdmr1HalftoneBlocks = 4;

// One row of the session's calibration list.
struct Xdmr1CalibrationRow {
    uint32_t handle;
    uint32_t dataSize;                      // 11604
    platform::LocalTime timeStamp;          // 180, the device's time
    uint8_t characteristic;                 // 178
    uint32_t halftoneType;                  // 11608's first byte, by the halftone table
    Handle halftone[kXdmr1HalftoneBlocks];  // 11608's blocks, owned by the list
};

// The values of one object of a ListHandleAttributes answer, as the three lists read them: the box
// number (10617), the box or form name (10601, 11804: a coded text cut to 32), the form time (11806) or
// time stamp (180), the characteristic (178), the data size (11604) and the halftone type and blocks
// (11608; the blocks in place in the answer).
struct Xdmr1ListValues {
    uint32_t handle = 0;
    uint16_t number = 0;
    uint8_t name[kXdmr1BoxNameMax + 1] = {};
    platform::LocalTime time = {};
    uint8_t characteristic = 0;
    uint32_t dataSize = 0;
    uint32_t halftoneType = 0;
    std::array<std::span<const uint8_t>, kXdmr1HalftoneBlocks> halftone = {};
};

// Reads one {u16 id, value} of those attributes into *values: false (the reader failed) for a value past
// the bytes or an id that is none of them.
bool xdmr1ReadListValue(platform::ByteReader& reader, Xdmr1ListValues* values);
// The halftone type of 11608's first byte (0 for a byte the table does not know).
uint32_t xdmr1HalftoneType(uint8_t code);

// Calls take(values) for each of the objects of a ListHandleAttributes answer ({u32 handle, perObject x
// {u16 id, value}} each). 0, or 9 when an object passes the bytes (those before it were taken).
template <class Take>
intptr_t xdmr1ForEachListObject(std::span<const uint8_t> answer, uint16_t objects, uint16_t perObject, Take&& take) {
    platform::ByteReader reader(answer.data(), answer.size());
    for (uint16_t i = 0; i < objects; ++i) {
        Xdmr1ListValues values;
        values.handle = reader.U32();
        for (uint16_t a = 0; a < perObject && !reader.Failed(); ++a) {
            xdmr1ReadListValue(reader, &values);
        }
        if (reader.Failed()) {
            return 9;
        }
        take(values);
    }
    return 0;
}

// Fills the caller's handle with the file boxes and *count with their number: ListFiles of 4033 (class
// 1002), unless the model is the one of the fixed 64 boxes; after ListFiles answered 7, 8 or 9 the models
// of the fixed 100 boxes have theirs (box number i, no name); another model returns that result with the
// caller's handle as it was. The device's boxes then get their numbers (10617) and names (10601) by
// ListHandleAttributes in batches that fit a packet. 0; -50 for a null argument; -108 when a handle
// cannot be made or grow; a request's result.
int32_t xdmr1FetchFileBoxList(Xdmr1Session* session, Handle list, uint32_t* count);
// The forms: ListFiles of 4037 (class 1015), then the names (11804) and times (11806) in batches.
int32_t xdmr1FetchFormList(Xdmr1Session* session, Handle list, uint32_t* count);
// Entry index of a list into the out values (each may be null; the name 256 bytes). -50 for an index at
// or past the count or a null session or list.
int32_t xdmr1GetFileBoxEntry(Xdmr1Session* session, Handle list, uint32_t index, uint32_t* number,
                             uint32_t* handle, uint8_t* pascalName);
int32_t xdmr1GetFormEntry(Xdmr1Session* session, Handle list, uint32_t index, uint32_t* handle, uint8_t* pascalName,
                          uint8_t* time16);

// Rebuilds the session's calibration list and leaves the calibration objects' handles (u32 each) in the
// caller's handle, *count of them: attribute 129 of 2013 must hold a byte 1 (else 0 with count 0), the
// objects are those of class 1013, and one ListHandleAttributes reads 178, 11604, 180 and, when 168 of
// 2013 flags 129, 11608 into the rows. The new list is built aside and swapped in under the cache lock;
// the old one is freed in every case. 0; -50 for a null argument; -108 when memory runs out; a request's
// result or 9.
int32_t xdmr1FetchCalibrationList(Xdmr1Session* session, Handle handles, uint16_t* count);
// One row's values, read under the cache lock: each out value may be null; each given halftone handle is
// resized to its block and receives its bytes (an absent block empties it). -50 without a list or for a
// handle the list does not hold; -108 when a halftone handle cannot grow.
int32_t xdmr1GetCalibrationEntry(Xdmr1Session* session, uint32_t calibrationHandle, uint32_t* dataSize,
                                 uint8_t* timeStamp16, uint8_t* characteristic, uint32_t* halftoneType,
                                 Handle yellow, Handle magenta, Handle cyan, Handle black);
// Frees the session's calibration list and its halftone handles (also done at the session's close).
void xdmr1FreeCalibrationList(Xdmr1Session* session);
