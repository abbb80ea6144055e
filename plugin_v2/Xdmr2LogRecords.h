// The records of the version-2 job log and service-call log, decoded from the log answer the log
// channel gives: {u16 record count, per record u32 number, u16 attribute count, attributes {u16 id, u16
// length, value}}. Records and their counted arrays are zero-filled blocks of the second block family
// (MemAllocClear, MemFree); a list is its first record, linked through next, and lives while one log
// request is answered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/timeclock.h"
#include "plugin_v2/Xdmr2JobRecords.h"

// A counted group of a record: its presence mark, the count n and one array of n u32 per column, each
// element widened from the device's byte or word; no arrays for n = 0.
template <size_t Columns>
struct Xdmr2LogGroup {
    uint8_t mark;
    uint32_t count;
    uint32_t* columns[Columns];
};

// The text fields: a length byte and at most 32 bytes of text; the detail name has room for 255.
inline constexpr size_t kXdmr2LogTextMax = 32;

struct Xdmr2JobLogRecord {
    uint32_t recordNumber;
    uint8_t recordTimeMark;                        // 6001
    platform::LocalTime recordTime;                // local time
    uint32_t recordFormat;
    uint32_t readMark;                             // 6003
    uint8_t jobName[kXdmr2LogTextMax + 1];         // 4
    uint32_t jobNameCode;
    uint8_t detailName[256];                       // 279, at most 32 filled
    uint32_t detailNameCode;
    uint8_t owner[kXdmr2LogTextMax + 1];           // 6
    uint32_t ownerCode;
    uint8_t clientJobIdMark;                       // 280
    uint8_t clientJobId[kXdmr2ClientJobIdBytes];
    uint8_t submissionTimeMark;                    // 9
    platform::LocalTime submissionTime;
    uint32_t userId;                               // 20
    uint8_t processingTimeMark;                    // 29
    platform::LocalTime processingTime;
    uint8_t completionTimeMark;                    // 30
    platform::LocalTime completionTime;
    uint32_t completionState;                      // 6004
    uint32_t identifier;                           // 24
    Xdmr2LogGroup<2> resourceTotals;               // 6011: objects, counters
    Xdmr2LogGroup<5> resourceDetails;              // 6012: objects, first, second, third data, counters
    uint8_t mediumMark;                            // 2029
    uint32_t mediumType;
    uint32_t mediumColor;
    uint32_t mediumSize;
    uint32_t mediumWidth;
    uint32_t mediumHeight;
    uint32_t mediumOrientation;
    uint32_t impressionsCompleted;                 // 277
    Xdmr2LogGroup<3> inkUse;                       // 6020: colours, amounts, units
    Xdmr2LogGroup<2> inkDensity;                   // 320: colours, densities
    Xdmr2JobLogRecord* next;
};

struct Xdmr2ServiceLogRecord {
    uint32_t recordNumber;
    uint8_t timesMark;                             // 6002
    platform::LocalTime recordTime;                // local time
    platform::LocalTime revertTime;
    uint32_t state;
    uint32_t format;
    uint32_t object;                               // 23
    Xdmr2LogGroup<2> resourceTotals;               // 6011: objects, counters
    uint32_t codeType;                             // 6015
    uint32_t codeId;
    uint32_t subId;
    uint32_t position;
    Xdmr2ServiceLogRecord* next;
};

// The decoders' and readers' results: 0; 9 for bytes that do not hold what their layout or lengths
// say; -108 when a record or a group's arrays cannot be made; -50 for a null argument.
inline constexpr int32_t kXdmr2LogShort = 9;
inline constexpr int32_t kXdmr2LogNoMemory = -108;
inline constexpr int32_t kXdmr2LogBadArgument = -50;

// Decodes one attribute's value (length bytes) into the record: the job log's 4, 6, 279 (texts cut to
// 32), 9, 29, 30 (times, converted to local time, marked), 20, 24, 277, 280 (marked), 320, 2029, 6001,
// 6003, 6004, 6011, 6012 and 6020 (groups marked, their arrays made anew); the service-call log's 23,
// 6002 (marked), 6011 and 6015. Another id is skipped with 0. On 9 or -108 the record may hold part of
// the value; a group that fails holds count 0 and no arrays.
int32_t xdmr2DecodeJobLogAttribute(Xdmr2JobLogRecord* record, uint16_t id, const uint8_t* value, size_t length);
int32_t xdmr2DecodeServiceLogAttribute(Xdmr2ServiceLogRecord* record, uint16_t id, const uint8_t* value,
                                       size_t length);

// Builds a new list from a log answer of size bytes into *head (cleared first): one record per answered
// record, in the answer's order, each attribute decoded and the next found by its length. An answer
// whose record count is 0 gives an empty list and 0. On any failure the list is freed and *head null:
// 9 for an answer its counts and lengths do not hold, -108, or -50 for a null answer or head.
int32_t xdmr2ReadJobLogRecords(const uint8_t* answer, size_t size, Xdmr2JobLogRecord** head);
int32_t xdmr2ReadServiceLogRecords(const uint8_t* answer, size_t size, Xdmr2ServiceLogRecord** head);

// The records of a list (0 for null), the record after one (null for null), and the freeing of a whole
// list with every record's arrays (null ignored).
uint32_t xdmr2CountLogRecords(const Xdmr2JobLogRecord* head);
uint32_t xdmr2CountServiceLogRecords(const Xdmr2ServiceLogRecord* head);
Xdmr2JobLogRecord* xdmr2NextJobLogRecord(const Xdmr2JobLogRecord* record);
Xdmr2ServiceLogRecord* xdmr2NextServiceLogRecord(const Xdmr2ServiceLogRecord* record);
void xdmr2FreeJobLogRecords(Xdmr2JobLogRecord* head);
void xdmr2FreeServiceLogRecords(Xdmr2ServiceLogRecord* head);
