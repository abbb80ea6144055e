// The protocol's packed date and time: 8 bytes, two little-endian u32 words in the device's universal
// time, decoded into the fields of a SYSTEMTIME and turned into local time where a key wants it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"
#include "platform/timeclock.h"

namespace plugin {

inline constexpr size_t kPackedDateBytes = 8;

// The fields of the two words as they came: year a >> 20, month (a >> 16) & 15, day of week
// (a >> 8) & 7, day (a & 0xFFFF) >> 11, hour b >> 24, minute (b >> 16) & 255, and the low half-word of b
// as milliseconds of the minute (second = / 1000, milliseconds = % 1000).
platform::LocalTime UnpackDate(uint32_t dateWord, uint32_t timeWord);

// The fields, turned into local time when toLocal is set. A value that names no date the system can
// convert stays in its fields as they came.
platform::LocalTime DecodePackedDate(uint32_t dateWord, uint32_t timeWord, bool toLocal);

// Reads the 8 bytes at the reader into *out (null: skipped). False, with the reader failed and *out
// untouched, when fewer than 8 bytes are left.
bool ReadPackedDate(platform::ByteReader& reader, platform::LocalTime* out, bool toLocal);

}  // namespace plugin
