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

// ---- Configuration, consumables and identity. "Folded" getters return 0 for the protocol's benign
// results, so that their handlers answer the defaults; the others return the request's result. Method
// answers are read into a 512-byte block (-108 when it cannot be had, 15851 where stated).

struct Xdmr1OptionUnits;
struct Xdmr1MarkerLevels;
struct Xdmr1ColourValues;
struct Xdmr1FirmVersion;

// Attribute 1016 of 101, the option units; for the models of the font rule the font option is then
// named by font probes ("Kaisho-Medium" present: "VX-KB"; "BARcode39" present as well: "DVX-K7").
// Folded; -50 for a null argument.
int32_t xdmr1GetOptionUnits(Xdmr1Session* session, Xdmr1OptionUnits* units);
// Method 12560 on 601 with {u8 1, u8 0, Pascal "KVRD", Pascal font}: *present is the answer's last byte.
// Folded; -50 for a null argument.
int32_t xdmr1ProbeFont(Xdmr1Session* session, const uint8_t* pascalFont, uint8_t* present);
// Attribute 1008 of 101: its first two value bytes as a Pascal string of length 2 (3 bytes), untouched
// when the read fails.
int32_t xdmr1GetLocaleSupport(Xdmr1Session* session, uint8_t* pascalLocale);
// A coded text attribute of the class (the manager and device texts of 101): its code and its text cut
// to 255 (256 bytes).
int32_t xdmr1GetStringAttribute(Xdmr1Session* session, uint32_t objectClass, uint16_t attribute, uint16_t* code,
                                uint8_t* pascalText);
// Attribute 1071 of 101, a Pascal string cut to 255 (256 bytes); 15850 for a null argument.
int32_t xdmr1GetDeviceNumber(Xdmr1Session* session, uint8_t* pascalNumber);
// Attribute 76 of 503.
int32_t xdmr1GetFaxBoardValue(Xdmr1Session* session, uint16_t* value);
// The fax line objects (ListObjects of 603) into the caller's handle, 4 bytes each, and their number;
// 8 when there are none; 15850 for a null argument; 15851 when the listing's handle cannot be had, -108
// when the caller's cannot grow.
int32_t xdmr1ListFaxLines(Xdmr1Session* session, Handle lines, uint32_t* count);
// A byte attribute (4036 type, 4121 identifier) of a fax line object; 15850 for a null session.
int32_t xdmr1GetFaxLineValue(Xdmr1Session* session, uint32_t line, uint16_t attribute, uint8_t* value);
// Attribute 1050 of 101: the first firmware component (kind 4) and whether a fax component (kind 7) is
// listed.
int32_t xdmr1GetFirmVersion(Xdmr1Session* session, Xdmr1FirmVersion* firm);
// Attribute 2157 of 601, the marker levels. Folded.
int32_t xdmr1GetMarkerLinger(Xdmr1Session* session, Xdmr1MarkerLevels* levels);
// Attribute 2205 of 601: the waste-ink level and present bit 0x2000. Folded.
int32_t xdmr1GetWasteInkLinger(Xdmr1Session* session, uint8_t* level, uint16_t* present);
// Method 16386 on 601, no parameter: the six ranks and their present bits. Folded.
int32_t xdmr1GetMarkerRanks(Xdmr1Session* session, Xdmr1ColourValues* ranks);
// Method 16388 on 601 with {0}: the six calibration values and their present bits. Folded; 15850 for a
// null session.
int32_t xdmr1GetCalibrationValues(Xdmr1Session* session, Xdmr1ColourValues* values);
// Method 16389 on 601 / 16390 on 72001 with {0}: *count is the capacity of values on entry and the
// number the device has on return (0 when the method fails); the values are widened into values only
// when the capacity holds them. Folded.
int32_t xdmr1GetPrintAdjustment(Xdmr1Session* session, uint32_t* count, uint32_t* values);
int32_t xdmr1GetDetailMedia(Xdmr1Session* session, uint32_t* count, uint32_t* values);
// Method 16391 on 601 with nine zero bytes: {u32 a, u16 b, u16 c, u8 d}. Folded.
int32_t xdmr1GetPaperAmount(Xdmr1Session* session, uint32_t* a, uint16_t* b, uint16_t* c, uint8_t* d);
