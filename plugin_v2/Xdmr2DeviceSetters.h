// The version-2 setters (device methods and Set2 that write what a host sets), the card user's ID
// check, and the head-cleaning read that the cleaning control needs. The setters answer the device's
// 11 as 15850 and its other benign results (0-10, 13-19, 21-33) as 0; -50 for a null session or a
// missing argument.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin_v2/Xdmr2ControlDecoders.h"

struct Xdmr2Session;

inline constexpr int32_t kXdmr2SetterMissingArgument = 15850;
// The colours a calibration set may name, in the order of the setter's arguments.
inline constexpr size_t kXdmr2CalibrationColours = 6;
// The fields of a pre-information record.
inline constexpr uint32_t kXdmr2PreInfoFields = 12;

// 16388 of 601 with {u8 count, per given value {u8 colour code, u16 value}}, the colours in the order
// black (1), cyan (7), magenta (8), yellow (9), light cyan (12), light magenta (13); values[i] null
// leaves that colour out. Nothing is sent, and 0 answered, when no value is given (the bare count would
// ask for the values instead of setting them).
int32_t xdmr2SetCalibrationValues(Xdmr2Session* session, const uint16_t* const values[kXdmr2CalibrationColours]);
// 16389 of 601 / 16390 of 72001 with {u8 count, count u16 values}: the low 16 bits of each. -50 for a
// count above 255 (the count is one byte) or null values with a count.
int32_t xdmr2SetPrintAdjustment(Xdmr2Session* session, uint32_t count, const uint32_t* values);
int32_t xdmr2SetDetailMedia(Xdmr2Session* session, uint32_t count, const uint32_t* values);
// 16394 of 72001 with the 55-byte block of the twelve fields {u32, u8, u8, u8, u16, u32, u32, u8, u8,
// u16, u8, u8} at 0, 4, 5, 6, 7, 9, 13, 17, 18, 19, 21, 22, the rest zero; only for a field count of
// 12, else nothing is sent and 0 answered.
int32_t xdmr2SetPreInfo(Xdmr2Session* session, uint32_t fieldCount, const uint32_t* fields);
// 16400 of 601 with the one byte.
int32_t xdmr2SetMediaListNumber(Xdmr2Session* session, uint8_t number);
// Set2 of the object's attribute with {u16 character-set code, the Pascal text} and the optional extra
// (a file box's password; 0 sends none). The device's 11 is answered 15850; every other status as it
// came, so that a caller can report a refusal (30 a wrong password, 12 not settable).
int32_t xdmr2SetNameAttribute(Xdmr2Session* session, uint32_t object, uint16_t attribute, uint16_t code,
                              const uint8_t* pascal, uint32_t extra);

// The card user of the ID: method 14849 of 101 with {u32 0, six zero bytes, the ID as a Pascal string
// of exactly 8 characters, padded on the left with "0"}. On 0 *user is the answer's first four bytes
// and *done 1. -50 for a null session, ID or output, and for an ID longer than 8 characters (cutting it
// would name another user); 9 for an answer shorter than four bytes; otherwise the call's result.
int32_t xdmr2CheckUserId(Xdmr2Session* session, const uint8_t* pascalId, uint32_t* user, uint8_t* done);

// The printer's head-cleaning information (attribute 2132 of 601). The codes go into codes (room bytes;
// at most room are copied, and codeCount says how many). Outputs cleared first. -50 for a null
// argument; -108 when the answer handle cannot be made; 9 for an answer shorter than its layout; the
// read's status otherwise.
int32_t xdmr2GetHeadCleaningInfo(Xdmr2Session* session, Xdmr2HeadCleaningInfo* info, uint8_t* codes, uint32_t room);
