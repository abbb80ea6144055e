// The version-2 device getters: each clears its outputs to their defaults, reads one attribute through
// the request layer into a zero-filled answer handle of the packet size (disposed on every path) and
// decodes it. -50 for a null session or output, -108 when the answer handle cannot be made, the read's
// status, or 9 when the answer lacks the attribute or is too short for its layout (the defaults kept:
// zeros are never taken for device values).
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"

struct Xdmr2Session;
struct Xdmr2OptionUnits;
struct Xdmr2FirmVersion;
struct Xdmr2MarkerLingers;

// The device answered without a readable attribute.
inline constexpr int32_t kXdmr2NotRead = 9;

// The device's model name (attribute 1056 of the device class 101: a u16 character-set code, then a
// Pascal string, cut to 32 characters) into a Pascal string of 33 bytes. The session is the plug-in's
// session record (the hook table and discovery hand it one of sizeof(Xdmr2Session) bytes, zero-filled
// but for its head).
int32_t xdmr2GetComponentModel(void* session, uint8_t* pascalModel);
// The printer state (attribute 282 of class 601): state (default 1), reason (0), online (1), detail code (0).
int32_t xdmr2GetPrinterState(Xdmr2Session* session, uint8_t* state, uint8_t* reason, uint8_t* online,
                             uint32_t* detailCode);
// The detail codes listed in the printer state: the handle is resized to 4 x count bytes and receives
// the u32 codes; *count their number.
int32_t xdmr2GetDetailCodeList(Xdmr2Session* session, Handle codes, uint32_t* count);
// Attribute 2058 of class 501: first when code 1 is flagged, second for code 2 or 4.
int32_t xdmr2GetPlexSupport(Xdmr2Session* session, uint8_t* first, uint8_t* second);
// Attribute 161 of class 501: its byte.
int32_t xdmr2GetSecuredSupport(Xdmr2Session* session, uint8_t* value);
// Attribute 115 of class 101: 1 when its byte is 4, else 0.
int32_t xdmr2GetManagementLevelSupport(Xdmr2Session* session, uint8_t* value);
// Attribute 2185 of class 501: first for code 2, second for code 3; a flagged code 1 clears both where
// it is met.
int32_t xdmr2GetBindingPrintSupport(Xdmr2Session* session, uint8_t* first, uint8_t* second);

// Whether the device keeps file boxes, into *supported: attribute 1002 of class 101 flags the service
// class 1002, and ListObjects2 of class 1002 in container 4033 (listing kind 23) lists an object. 0 with
// *supported set; 8 when 1002 is not flagged; -50 for a null argument; -108 when a handle cannot be
// made; the failing read's or listing's status otherwise, with *supported 0.
int32_t xdmr2SupportsFileBox(Xdmr2Session* session, uint8_t* supported);

// The configuration and identity getters, each in the frame above; their layouts are those of
// Xdmr2ConfigDecoders.h. Benign protocol results become 0 where a getter says so. The getters of the
// newer key families (device number, file-box sizes, log write pointers) answer 15850 for a null
// argument and 15851 when their answer handle cannot be made.
// Attribute 1016 of class 101; benign results 0.
int32_t xdmr2GetOptionUnits(Xdmr2Session* session, Xdmr2OptionUnits* units);
// Attribute 1008 of class 101 in a 512-byte handle: language and country as 2-character Pascal strings
// (3 bytes each, optional), the character code (optional).
int32_t xdmr2GetLocale(Xdmr2Session* session, uint8_t* language, uint8_t* country, uint32_t* characterCode);
// Attribute 1082 of class 101, 18 bytes; 9 with no request when the device does not list 1082.
int32_t xdmr2GetFunctionVersion(Xdmr2Session* session, uint8_t* version);
// Attribute 100 of class 501: the language bits and (optional) the version of language 137.
int32_t xdmr2GetBdlImageInfo(Xdmr2Session* session, uint32_t* languages, uint32_t* version);
// Attribute 2205 of class 601: the waste-ink value and its presence bit 0x2000; benign results 0.
int32_t xdmr2GetWasteInkLinger(Xdmr2Session* session, uint8_t* value, uint32_t* present);
// Attribute 1071 of class 101: a Pascal string of up to 255 characters (256 bytes).
int32_t xdmr2GetDeviceNumber(Xdmr2Session* session, uint8_t* number);
// Attribute 10650 (remaining) or 10649 (largest) of class 2002: the size and its unit.
int32_t xdmr2GetFileBoxSize(Xdmr2Session* session, uint16_t attribute, uint32_t* amount, uint32_t* unit);
// Attribute 11512 of the log object (500001 job log, 500002 service-call log).
int32_t xdmr2GetLogWritePointer(Xdmr2Session* session, uint32_t logObject, uint32_t* pointer);
// A coded text of the object: its character-set code and the Pascal text (256 bytes).
int32_t xdmr2GetStringAttribute(Xdmr2Session* session, uint32_t object, uint16_t attribute, uint16_t* code,
                                uint8_t* text);
// Attribute 76 of class 503: the u16 (0 by default).
int32_t xdmr2GetFaxBoard(Xdmr2Session* session, uint16_t* value);
// Attribute 1050 of class 101: the first firmware component and whether a FAX component is listed.
int32_t xdmr2GetFirmVersion(Xdmr2Session* session, Xdmr2FirmVersion* firm);
// The FAX lines (ListObjects2 of class 603 in container 603, listing kind 23): the caller's handle resized
// to 4 x count bytes of u32 line handles, *count their number; 8 when the device has no line. 15850 for
// a null argument; 15851 when a handle cannot be made or grown (out of memory never reads as no line).
int32_t xdmr2ListFaxLines(Xdmr2Session* session, Handle lines, uint32_t* count);
// A FAX line's type (attribute 4036) and identifier (4121), a u8 each, written only on success. 15850 for
// a null argument; 15851 when the answer handle cannot be made.
int32_t xdmr2GetFaxLineType(Xdmr2Session* session, uint32_t line, uint8_t* type);
int32_t xdmr2GetFaxLineIdentifier(Xdmr2Session* session, uint32_t line, uint8_t* identifier);
// Attribute 2157 of class 601: the marker lingers as Xdmr2ConfigDecoders.h gives them.
int32_t xdmr2GetMarkerLinger(Xdmr2Session* session, Xdmr2MarkerLingers* lingers);
// A medium library of class 601 by the type bits (1: 321 with 324, else 2: 322 with 325, else 4: 323
// with 326): the second attribute is read, then the first, then the second again; only the first one's
// answer is kept, but any read's failure ends the call with its result as it is. *entries gets the
// library's entries as xdmr2DecodeMediumLibrary gives them (the caller's to MemFree; null for none)
// and *count their number. -50 for a null argument or type bits naming no library; -108 when the
// entries cannot be allocated.
int32_t xdmr2GetMediumLibrary(Xdmr2Session* session, uint8_t** entries, uint32_t typeBits, uint32_t* count);
