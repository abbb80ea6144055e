// The version-1 plug-in's device getters behind the status and support keys: each reads one attribute
// through the request layer into a 512-byte buffer and decodes it with the status decoders, so an
// answer too short for its layout gives 9. Results: 0, -50 for a null argument, -108 when memory runs
// out, the request layer's status (the wrapper's, unfolded: the handlers fold), or 9.
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"

struct Xdmr1Session;

// The device answered without a readable value: no such attribute, or a value of another shape.
inline constexpr int32_t kXdmr1NotRead = 9;

// Reads the device's model name into a Pascal string (256 bytes): attribute 1056 of the device class 101
// (a coded text, cut to 255 characters); for the models of the component rule, attribute 1050 of 101 then
// appends a space for every "KVRD" component of second version part 4096 or more (never past 255); when
// either read answers 9, attribute 124 of the printer class 601 (a Pascal string) gives the name
// instead. Of the session only its head (the bound-address record and the binding) and the
// request-control pair are read, which the wrapper's zeroed discovery record of the session's size holds
// as well.
int32_t xdmr1GetComponentModel(void* session, uint8_t* pascalModel);

// Reads the component state into the outputs, which start as the defaults (state byte 1 = 1, state byte
// 2 = 0, online = 1, state word 1 = 2, status code 0, state word 2 = 2, detail code 0, both panel texts
// empty) and keep what each read that succeeded gave. The session's model name is read first when it is
// empty (its failure is returned). With attribute 219 listed in stateAttributeMask: 219 of 101 (online
// forced to 1 for the models of the online rule), then 126 of 601 for the panel texts; otherwise 126 of
// 601 alone. The first failure is returned.
int32_t xdmr1GetPrinterState(Xdmr1Session* session, uint8_t* stateByte1, uint8_t* stateByte2, uint8_t* online,
                             uint32_t* stateWord1, uint32_t* statusCode, uint32_t* stateWord2, uint32_t* detailCode,
                             uint8_t* panelMessage, uint8_t* panelMessage2);

// Fills the caller's handle with the detail codes (u32 each): attribute 219's detail code and its further
// codes, *count of them (n + 1, up to 256). A device whose stateAttributeMask lacks 219 is not asked: 0
// with *count 0. -108 when the handle cannot grow.
int32_t xdmr1GetDetailCodeList(Xdmr1Session* session, Handle codes, uint32_t* count);

// The monitor-function bits of Quellan.FuncForMonitor this plug-in can set.
inline constexpr uint16_t kXdmr1MonitorStore = 1;
inline constexpr uint16_t kXdmr1MonitorInterrupt = 2;
inline constexpr uint16_t kXdmr1MonitorPromote = 4;
inline constexpr uint16_t kXdmr1MonitorPauseResume = 8;
inline constexpr uint16_t kXdmr1MonitorSetAttributes = 16;
inline constexpr uint16_t kXdmr1MonitorFileBox = 0x200;

// The device's monitor functions into *bits: "store" when the stored-job listing probe finds a way
// (the probe and its requests run again on every call), interrupt, promote, pause and resume and set
// attributes from the monitor predicates, and "fileBox" when the file-box test answers 0 with support.
// The file-box test's result; -50 for a null argument.
int32_t xdmr1GetMonitorFunctions(Xdmr1Session* session, uint16_t* bits);

// The support flags; every output is 0 before the read and stays 0 when it fails.
// Attribute 2058 of 501: code 1 listed sets first, code 2 or 4 second.
int32_t xdmr1GetPlexSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second);
// Attribute 161 of 501: the byte as it is.
int32_t xdmr1GetSecuredSupport(Xdmr1Session* session, uint8_t* value);
// Attribute 115 of 101: 1 when the device reports management level 4, else 0.
int32_t xdmr1GetManagementLevelSupport(Xdmr1Session* session, uint8_t* value);
// Attributes 2185, 2097 and 2114 of 501, in list order: code 2 sets first, code 3 second, code 1 sets
// both back to 0.
int32_t xdmr1GetBindingPrintSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second);
int32_t xdmr1GetBinderSheetSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second);
int32_t xdmr1GetAdditionalSheetSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second);
