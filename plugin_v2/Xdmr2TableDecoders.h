// The decoders of the version-2 table answers: tray, bin, finisher and unit lists of the printer class,
// the finishing list of the job class, the tray medium-name method's answer, and the Get2 answers of
// file boxes, files, binders and forms. Each reads through the bounded reader and checks the whole
// answer before it changes anything: 0, or 9 for an answer of another attribute, one too short for its
// layout or a count its bytes cannot hold, with the rows and outputs untouched. List answers begin
// with the u16 attribute id, as the attribute read hands them over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin_v2/Xdmr2TableRecords.h"

// Attribute 2150: u8 count at 2, entries of {u8 tray number, u16 code, Pascal name, u8 tray type, u8
// alias count k, k alias bytes, u8 orientation, u32 maximum capacity}. *count receives the count; with
// rows (room for capacity rows, at least the count) each row gets its defaults, then its values (at
// most 10 aliases kept). rows may be null to count only.
int32_t xdmr2DecodeTrayList(const uint8_t* bytes, size_t size, Xdmr2TrayRow* rows, uint32_t capacity,
                            uint32_t* count);
// The defaults of a tray row, rowSize set.
void xdmr2DefaultTrayRow(Xdmr2TrayRow* row);

// The entry lists applied to the rows of the same tray number, in answer order; an entry whose number
// has no row is passed over (the later ones still apply). 2152: u8 count at 2, 18-byte entries {u8
// tray, 1 byte, u8 medium type, u8 colour, u16 size id, u32 width, u32 height, 1 byte, u8 orientation,
// u8 linger, 1 byte}. 2216: u8 count at 2, 5-byte entries {u8 tray, u8 code type, u8 extended flag, u16
// extended type}. 2356 as the element read gives it: u16 element count at 2, elements {u8 tray, u32
// library id, u16 brand-name code, Pascal brand name, u8 length, that many bytes}.
int32_t xdmr2ApplyTrayMedia(const uint8_t* bytes, size_t size, Xdmr2TrayRow* rows, uint32_t count);
int32_t xdmr2ApplyTrayMediumCodes(const uint8_t* bytes, size_t size, Xdmr2TrayRow* rows, uint32_t count);
int32_t xdmr2ApplyTrayLibraries(const uint8_t* bytes, size_t size, Xdmr2TrayRow* rows, uint32_t count);

// The answer of the tray medium-name method: {3 bytes, Pascal setting name, 5 bytes, Pascal value}; the
// value copied into name (256 bytes), cut to 255.
int32_t xdmr2DecodeMediumName(const uint8_t* bytes, size_t size, uint8_t* name);

// Attribute 2153: u8 count at 2, entries of {u8 bin number, u16 code, Pascal name, u8 bin type, u8
// alias count k, k alias bytes, 20 bytes whose u32 at 16 is the maximum capacity}; as for trays, rows
// defaulted (name enable 1, type 1) and filled. 2154: u8 count at 2, 3-byte entries {u8 bin, u8
// linger, 1 byte}, applied by bin number.
int32_t xdmr2DecodeBinList(const uint8_t* bytes, size_t size, Xdmr2BinRow* rows, uint32_t capacity,
                           uint32_t* count);
int32_t xdmr2ApplyBinLingers(const uint8_t* bytes, size_t size, Xdmr2BinRow* rows, uint32_t count);

// Attribute 2297: u8 count at 2, entries of {u8 kind, u16 code, Pascal name, u8 type, u8 bin count B,
// B bytes, 1 byte}; entries as for the rows (null to count only).
int32_t xdmr2DecodeFinisherList(const uint8_t* bytes, size_t size, Xdmr2FinisherEntry* entries,
                                uint32_t capacity, uint32_t* count);
// Attribute 2321: u8 finisher count at 2, per finisher {u8 kind, u8 function count, functions of {u8
// code, u16, Pascal name, u8 detail count, 5-byte details whose first byte is the detail code}}. The
// finishers of the kind (every one for 255) OR their bits into *out (cleared first).
int32_t xdmr2DecodeFinisherFunctions(const uint8_t* bytes, size_t size, uint8_t kind, Xdmr2FinisherFunctions* out);
// Attribute 2163: u8 count at 2, units of {3 bytes, Pascal name, u8 kind, 16 bytes, u8 length A, A
// bytes, u8 length B, B bytes}. The first byte of a unit's second block: kind 6 into *punchType, kind
// 7 into *inserterType; kind 10 turns a *binCount of 0 into 2; *hasInserter 1 when a unit of kind 7 is
// listed. A unit with an empty second block gives no value. Each output optional; untouched on 9.
int32_t xdmr2DecodeFinisherUnits(const uint8_t* bytes, size_t size, uint8_t* punchType, uint8_t* binCount,
                                 uint8_t* inserterType, uint8_t* hasInserter);
// Attribute 2054 of class 501: u16 count at 2, 5-byte entries {u16 code, u16 sub-code, u8 flag}; the
// flagged codes 12 → 1, 14 → 2, 5 → 4, 10 with sub-code 215 → 8, 3 → 32 into *mask.
int32_t xdmr2DecodeFinishingMask(const uint8_t* bytes, size_t size, uint32_t* mask);

// Get2 answers as the paged Get2 appends them: per object a u32 handle, a u16 attribute count, then per
// attribute {u16 id, u16 length, value}. Each value goes to the entry whose handle is the object's
// (objects of no entry, and attributes not named, are passed over). File boxes: 10617 u16 number, 10601
// coded name, 10911 u8. Files: 4 coded name, 6 coded owner, 283 its first byte, 275 u32, 263 {u32 size,
// u8 unit}, 9 packed time (local). Forms: 11804 coded name, 11806 packed time (as it came).
int32_t xdmr2ApplyFileBoxAnswer(const uint8_t* bytes, size_t size, Xdmr2FileBoxEntry* entries, uint32_t count);
int32_t xdmr2ApplyFileAnswer(const uint8_t* bytes, size_t size, Xdmr2FileEntry* entries, uint32_t count);
int32_t xdmr2ApplyFormAnswer(const uint8_t* bytes, size_t size, Xdmr2FormEntry* entries, uint32_t count);
// 2027 of the files (u16 count, u32 binder handles): binders[i] gets the first binder of entry i (0 for
// a file with none or not answered).
int32_t xdmr2ReadFirstBinders(const uint8_t* bytes, size_t size, const Xdmr2FileEntry* entries, uint32_t count,
                              uint32_t* binders);
// The binders' 2158 (the first entry's tray alias and number), 2029 (u8 type, u8 colour, u16 size id,
// u32 width, u32 height, u8 orientation) and 2214 ({u8, u16 extended type}), applied to every entry
// whose binders[i] is the object.
int32_t xdmr2ApplyBinderAnswer(const uint8_t* bytes, size_t size, Xdmr2FileEntry* entries, const uint32_t* binders,
                               uint32_t count);
