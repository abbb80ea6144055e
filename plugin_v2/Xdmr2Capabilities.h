// What a version-2 device supports: ten capability masks of the session, each loaded once from the
// device's code list (read into a zero-filled handle of the packet size), the code-list reads beneath
// them, the predicates over them, and the monitor functions built on them.
#pragma once

#include <cstdint>

struct Xdmr2Session;

// Bits of the masks that other readers test (the full code → bit tables are in the .cpp).
inline constexpr uint32_t kXdmr2StateAttribute1082 = 1;       // stateAttributeMask: attribute 1082 of class 101
inline constexpr uint32_t kXdmr2FileBoxAttribute10911 = 1;    // fileBoxAttributeMask
inline constexpr uint32_t kXdmr2JobOperationCancel = 1;       // operation 11
inline constexpr uint32_t kXdmr2JobOperationPause = 2;        // 32
inline constexpr uint32_t kXdmr2JobOperationResume = 4;       // 33
inline constexpr uint32_t kXdmr2JobOperationPromote = 8;      // 34
inline constexpr uint32_t kXdmr2JobOperationInterrupt = 16;   // 35
inline constexpr uint32_t kXdmr2JobEventState = 1;            // jobEventMask: event 155
inline constexpr uint32_t kXdmr2JobEventStateOld = 16;        // 154, dropped when 155 is listed

// The monitor functions of xdmr2GetMonitorFunctions.
inline constexpr uint32_t kXdmr2MonitorInterrupt = 2;
inline constexpr uint32_t kXdmr2MonitorPromote = 4;
inline constexpr uint32_t kXdmr2MonitorPauseResume = 8;
inline constexpr uint32_t kXdmr2MonitorFileBox = 0x200;

// The code-list reads: the attribute's flagged codes (flag 1), in answer order, into codes (capacity
// entries), their number in *count (cleared first). 0; -50 for a null argument; -108 when the read's
// handle cannot be made or more codes are listed than codes holds; else the read's status (9 for an
// answer that cannot be read), with *count 0.
int32_t xdmr2ReadJobAttributeCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes, uint16_t capacity);
int32_t xdmr2ReadDocumentAttributeCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes,
                                        uint16_t capacity);
int32_t xdmr2ReadAttribute65Codes(Xdmr2Session* session, uint16_t* count, uint16_t* codes, uint16_t capacity);
int32_t xdmr2ReadJobOperationCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes, uint16_t capacity);
int32_t xdmr2ReadTrayBinAttributeCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes,
                                       uint16_t capacity);
int32_t xdmr2ReadStateAttributeCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes, uint16_t capacity);
int32_t xdmr2ReadFileBoxAttributeCodes(Xdmr2Session* session, uint16_t* count, uint16_t* codes,
                                       uint16_t capacity);
// The events the class (101, 501, 601) supports: its attribute 80, as above.
int32_t xdmr2ListSupportedEvents(Xdmr2Session* session, uint32_t objectClass, uint16_t* count, uint16_t* codes,
                                 uint16_t capacity);

// The predicates: load the field when its loaded bit is clear, then true when bits is 0 or the field
// shares a bit with bits; false for a null session. They never fail: a device that cannot answer has
// no capabilities, and is not asked again in the session. jobClassAttr65Mask and componentEventMask
// share one loaded bit, so loading either marks both.
bool xdmr2HasJobAttribute(Xdmr2Session* session, uint32_t bits);
bool xdmr2HasDocumentAttribute(Xdmr2Session* session, uint32_t bits);
bool xdmr2HasAttribute65Code(Xdmr2Session* session, uint32_t bits);
bool xdmr2HasJobOperation(Xdmr2Session* session, uint32_t bits);
bool xdmr2HasTrayBinAttribute(Xdmr2Session* session, uint32_t bits);
bool xdmr2HasStateAttribute(Xdmr2Session* session, uint32_t bits);
bool xdmr2HasFileBoxAttribute(Xdmr2Session* session, uint32_t bits);
bool xdmr2HasPrinterEvent(Xdmr2Session* session, uint32_t bits);
bool xdmr2HasJobEvent(Xdmr2Session* session, uint32_t bits);
bool xdmr2HasComponentEvent(Xdmr2Session* session, uint32_t bits);

// The monitor functions into *set: interrupt (operation bit 16), promote (8), pause and resume (2 and 4
// both), file boxes (xdmr2SupportsFileBox answering 1). The file-box test's result with the benign
// protocol results turned into 0 (the set written in every case); -50 for a null argument.
int32_t xdmr2GetMonitorFunctions(Xdmr2Session* session, uint32_t* set);
