// The version-2 job cache's records: job, document and binder records in singly linked lists held by
// the session, the decoders that turn one attribute of a device answer into a record field, the readers
// of whole answers, the list operations of the cache and the event sink, and the packed date.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/timeclock.h"

// ---- The packed date (8 bytes at packed, the device's universal time) into *out, turned into local
// time with toLocal (the day of week then recomputed); *out is not written when null. A value that
// names no date the system can convert keeps its fields as they came. Both answer packed + 8 (null for
// a null packed).
const uint8_t* xdmr2DecodeDateTime(const uint8_t* packed, platform::LocalTime* out, bool toLocal);
const uint8_t* xdmr2DecodeLocalDateTime(const uint8_t* packed, platform::LocalTime* out);
