// The version-2 log keys, the last two handlers of the GetInfo dispatch: a stretch of the job log or of
// the service-call log, answered as one class item per record ("JobLog-" or "SVCLog-" and the record
// number) and the record numbers in order under the request's record-number key.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

struct Xdmr2Session;

// The request names the log by its record-number key (an array item whose elements are not read), the
// newest record wanted by Quellan.JobLogRecordWritePointer (both logs end there) and how many at most by
// Quellan.LogRequireCount. A request without one of them is answered with nothing (0); a key of another
// kind gives -9591. A fetch that finds no record writes nothing. A value of a class item that cannot be
// made ends the handler with 15851 after what was written, the record-number array still written (its
// slots of records not reached 0). 15850 for a null argument; the fetch's 16-bit status sign-extended and
// folded otherwise.
intptr_t xdmr2GetJobLogRecords(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2GetServiceCallLogRecords(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
