// The version-2 device getters: each clears its outputs to their defaults, reads one attribute through
// the request layer into a zero-filled answer handle of the packet size (disposed on every path) and
// decodes it. -50 for a null session or output, -108 when the answer handle cannot be made, the read's
// status, or 9 when the answer lacks the attribute or is too short for its layout (the defaults kept:
// zeros are never taken for device values).
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"

struct Xdmr2Session;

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
