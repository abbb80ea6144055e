// The protocol's forms in device answers, read through the bounded reader: Pascal fields, coded texts
// and counted groups; and the bounded copy of Pascal texts into fixed-size fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

namespace plugin {

// What a decoder answers for an answer too short for its layout (the protocol's "attribute not
// convertible").
inline constexpr intptr_t kShortAnswer = 9;

// 0 while the reader has read only bytes that arrived, 9 once a read ran past them.
inline intptr_t ReadResult(const platform::ByteReader& reader) { return reader.Failed() ? kShortAnswer : 0; }

// Copies length bytes of text into the Pascal string out (limit + 1 bytes, limit at most 255), cut to at
// most limit bytes without splitting a Shift-JIS double-byte character: a character that no longer
// fits becomes one space, and a lead byte that ends the text is dropped. NUL bytes are text like any
// other. Returns the copy's length.
uint8_t PStrCopyBounded(uint8_t* out, const uint8_t* text, size_t length, size_t limit);
// The same from a Pascal string; a null source gives an empty copy, a null destination does nothing.
uint8_t PStrCopyMax(const uint8_t* source, uint8_t* out, size_t limit);

// A Pascal field: the length byte and that many bytes, all of which must have arrived; the text is
// copied to out with PStrCopyBounded (out may be null to skip the field) and the reader moves past the
// whole received length. False, with the reader failed and out empty, when the field is short.
bool ReadPascal(platform::ByteReader& reader, uint8_t* out, size_t limit);
// A coded text: a u16 character-set code, then a Pascal field.
bool ReadCodedText(platform::ByteReader& reader, uint16_t* code, uint8_t* out, size_t limit);
// The count of a group of entries of groupBytes bytes each, read as a u8 (width 1), u16 (2) or u32 (4);
// false, with the reader failed, when the bytes left cannot hold count entries. Entries of varying size
// pass their smallest size.
bool ReadCount(platform::ByteReader& reader, size_t width, size_t groupBytes, uint32_t* count);

}  // namespace plugin
