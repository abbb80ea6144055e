// Stretches of the version-2 job log (object 500001) and service-call log (500002), fetched over the
// device's log channel: reserved on the session's binding, bound as a second binding for the one
// record collection, and released before the fetch returns, whatever happened.
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"

struct Xdmr2Session;
struct Xdmr2JobLogRecord;
struct Xdmr2ServiceLogRecord;

inline constexpr uint32_t kXdmr2JobLogObject = 500001;
inline constexpr uint32_t kXdmr2ServiceLogObject = 500002;

// The 16-bit statuses of the fetch beside the wrapper's: -50 and -108 as 16-bit values, and the
// newer key families' missing argument and out of memory.
inline constexpr uint16_t kXdmr2FetchBadArgument = 0xFFCE;
inline constexpr uint16_t kXdmr2FetchNoMemory = 0xFF94;
inline constexpr uint16_t kXdmr2FetchMissing = 15850;
inline constexpr uint16_t kXdmr2FetchNoHandle = 15851;

// Fetches up to requiredCount consecutive records of the log ending at endRecord into the caller's
// handle: a u16 record count at 0 and the records from 2 as the device sent them ({u32 number, u16
// attribute count, attributes {u16 id, u16 length, value}}), *dataSize the handle's bytes; the handle's
// lock state is kept. The window is min(records the log holds, requiredCount) records ending at
// endRecord, from record 1 when endRecord is the smaller. An empty window answers 0 with a record count
// of 0 and uses no channel. When the device answers 11 (its window moved on) to more than one record,
// the oldest is dropped and the collection asked again on a binding made anew. 0 when the records were
// read; -50 (0xFFCE) for a null argument or an endRecord or requiredCount of 0, with no request; -108
// (0xFF94) when the handle cannot grow; otherwise the status of the step that ended the fetch.
uint16_t xdmr2FetchLogRecords(Xdmr2Session* session, uint32_t logObject, uint32_t endRecord, uint32_t requiredCount,
                              Handle handle, uint32_t* dataSize);

// The job log's and the service-call log's records as a list in *head (cleared first) that the caller
// frees with xdmr2FreeJobLogRecords / xdmr2FreeServiceLogRecords. 0; 15850 for a null session or head;
// 15851 when the 65535-byte fetch handle cannot be made; else the fetch's or the reader's result (the
// reader's -108 and -50 as 0xFF94 and 0xFFCE).
uint16_t xdmr2FetchJobLog(Xdmr2Session* session, uint32_t endRecord, uint32_t requiredCount, Xdmr2JobLogRecord** head);
uint16_t xdmr2FetchServiceCallLog(Xdmr2Session* session, uint32_t endRecord, uint32_t requiredCount,
                                  Xdmr2ServiceLogRecord** head);
