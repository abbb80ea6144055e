// The version-2 device tables: the fetches that read a device's trays, output bins, file boxes, the
// files of a box and its forms into a table handle the caller owns, the row readers that copy one row
// out again, and the finisher readers (the finishers, what they can do, their units, the punch unit and
// the finishing list). Rows follow the device's keys: answers are matched to rows by tray or bin
// number and by object handle, never by position.
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"
#include "plugin_v2/Xdmr2TableRecords.h"

struct Xdmr2Session;

// The tray table (class 601), by the tray and bin attributes the device lists: 2150 the trays (without
// it an empty table and 0, no read), 2152 their media and 2216 the medium codes (their failures not
// reported), the medium name of every tray (the setting "CASSETTE<n>-NAME", or "TRAY-NAME" for a tray
// whose first alias byte is 7), then 2356 the medium libraries. The table is sized in 32 bits, so every
// tray of the device's u8 count is kept. 0 or the result of 2356's read, else of the last medium-name
// read; a failed tray read gives count 0 and its result; -50 for a null argument, -108 when the table
// cannot be sized.
int32_t xdmr2FetchTrayTable(Xdmr2Session* session, Handle table, uint32_t* count);
// The medium name of a cassette (0: the manual feed), method 144 of object 0x700303, into name (256
// bytes, emptied first). -50 for a null argument; the method's status; 9 for an answer too short.
int32_t xdmr2GetTrayMediumName(Xdmr2Session* session, uint16_t cassette, uint8_t* name);

// The bin table: 2153 the bins (without it an empty table and 0), then with 2154 and a bin the lingers.
// The result of the last read made (0 when none); -50, -108 as above.
int32_t xdmr2FetchBinTable(Xdmr2Session* session, Handle table, uint32_t* count);

// The file boxes (ListObjects2 of class 1002 in container 4033), their numbers, names and, when the
// device lists 10911, their execute-print bytes; with wantFiles, whether each holds stored jobs (the
// number listed) and whether it has a password (its listing refused with 30). The count is the boxes
// listed. The listing's failure (count 0), a name or execute-print read's failure, or the failure of a
// box's listing other than 30; -50, -108 as above.
int32_t xdmr2FetchFileBoxList(Xdmr2Session* session, uint8_t wantFiles, Handle table, uint32_t* count);

// The stored jobs of a box (ListObjects2 of class 201, listing kind 20, the password as start value),
// their names, owners, states, impressions, data sizes and times (an attribute answered 33 left at 0,
// another failure ending the fetch), then the medium of each file's first binder (2027, then the
// binders' 2158, 2029 and 2214; 33 on 2027 ends with 0, the binders' read failing is not reported).
// A failed listing is returned with *count untouched; -50, -108 as above.
int32_t xdmr2FetchFileList(Xdmr2Session* session, uint32_t box, uint32_t password, Handle table, uint32_t* count);

// The device forms (ListObjects2 of class 1015 in container 4037) with their names and times. The
// listing's failure (count 0) or a read's failure; -50, -108 as above.
int32_t xdmr2FetchFormList(Xdmr2Session* session, Handle table, uint32_t* count);

// The row readers: row index of the table into *row. -50 for a null argument, an index not below the
// table's count, a table shorter than its count says, or (trays, bins) a row whose rowSize is not the
// row's size.
int32_t xdmr2GetTrayRow(Xdmr2Session* session, Handle table, uint32_t index, Xdmr2TrayRow* row);
int32_t xdmr2GetBinRow(Xdmr2Session* session, Handle table, uint32_t index, Xdmr2BinRow* row);
int32_t xdmr2GetFileBoxEntry(Xdmr2Session* session, Handle table, uint32_t index, Xdmr2FileBoxEntry* entry);
int32_t xdmr2GetFileEntry(Xdmr2Session* session, Handle table, uint32_t index, Xdmr2FileEntry* entry);
int32_t xdmr2GetFormEntry(Xdmr2Session* session, Handle table, uint32_t index, Xdmr2FormEntry* entry);

// The finishers (attribute 2297 of class 601): *entries an array of *count entries from MemAllocClear,
// the caller's to MemFree (null for none). -50 for a null argument, -108 when the array cannot be made,
// the read's status, 9 for an answer that cannot be read.
int32_t xdmr2GetFinisherList(Xdmr2Session* session, uint32_t* count, Xdmr2FinisherEntry** entries);
// What the finishers of the kind (255: every finisher) can do (attribute 2321 of class 601), *out
// cleared first. -50 for a null argument; 9 without a read when the device does not list 2321.
int32_t xdmr2GetFinisherInfo(Xdmr2Session* session, uint8_t kind, Xdmr2FinisherFunctions* out);
// The finisher units (attribute 2163 of class 601): *punchType (default 7) from a puncher, *binCount
// (the caller's) turned from 0 into 2 by a unit of kind 10, *inserterType (default 0) from an inserter.
// Benign results become 0; -50 for a null argument.
int32_t xdmr2GetFinisherUnits(Xdmr2Session* session, uint8_t* punchType, uint8_t* binCount, uint8_t* inserterType);
// 1 in *present when the unit list holds an inserter (a unit of kind 7). -50 for a null argument.
int32_t xdmr2GetPunchSupport(Xdmr2Session* session, uint8_t* present);
// The finishing bits of attribute 2054 of class 501 (1 staple, 2 saddle, 4 punch, 8 folding, 32
// trimming). -50 for a null argument.
int32_t xdmr2GetFinishingMask(Xdmr2Session* session, uint32_t* mask);
