// Text utilities of the whole system: C strings, Pascal strings (a length byte, then at most 255 bytes;
// device texts and model names are kept this way), a Shift-JIS-aware truncating copy and hex text.
// Shift-JIS lead bytes are 0x81-0x9F and 0xE0-0xFC; a lead byte and the byte after it are never split.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"
#include "plist/StringObject.h"

// The most text bytes a Pascal string holds; every Pascal writer below stops there.
constexpr uint32_t kPStrMaxLength = 255;

// ---- Raw memory

// Compares length bytes: -1, 0 or 1. -1 also when a or b is null or length is below 1.
int16_t MemCompare(const void* a, const void* b, int32_t length);
// Fills count bytes with zero, or with the byte; a null block or a count below 1 does nothing.
void MemZero(void* block, int32_t count);
void MemFill(void* block, uint8_t byte, int32_t count);

// ---- C strings (NUL-terminated)

// The length; 0 for null.
uint32_t CStrLength(const char* text);
// Copies source with its NUL; returns the address of the destination's NUL. With a null argument it copies
// nothing and returns the destination.
char* CStrCopy(char* destination, const char* source);
// Copies at most n bytes of source, fills the rest of the n bytes with zero and writes a NUL after them
// (the destination holds n + 1 bytes); returns the address of that NUL. n below 1 writes only the NUL.
// A null source copies nothing (the n bytes become zero); a null destination gives null.
char* CStrCopyN(char* destination, const char* source, int32_t n);
// True for the first byte of a Shift-JIS double-byte character: 0x81 to 0x9F and 0xE0 to 0xFC.
bool SjisIsLeadByte(uint8_t c);
// The Shift-JIS-aware truncating copy: at most n bytes, a double-byte character never split, a character
// that no longer fits written as one space, a lead byte just before the source's NUL dropped; then a NUL
// (the destination holds n + 1 bytes). Returns the destination.
char* CStrCopySjisN(char* destination, const char* source, int32_t n);
// Mode 0: CStrCopySjisN; any other mode: CStrCopyN (with its result).
char* CStrCopyModeN(char* destination, const char* source, int32_t n, int32_t mode);
// Appends source with its NUL; returns the address of the new NUL (the old one for a null source).
char* CStrAppend(char* destination, const char* source);
// Appends at most n bytes, zero-fills the rest of the n and terminates (CStrCopyN at the end of the text).
char* CStrAppendN(char* destination, const char* source, int32_t n);
// Byte by byte until a difference or a NUL: 0 when equal, else the difference of the first differing
// bytes taken as signed 8-bit values. -1 when either is null.
int16_t CStrCompare(const char* a, const char* b);
// The same over at most n bytes; -1 also for n below 1.
int16_t CStrCompareN(const char* a, const char* b, int32_t n);
// The first occurrence of needle in haystack; haystack itself for an empty needle; null when absent, when
// haystack is empty or for a null argument.
const char* CStrFind(const char* haystack, const char* needle);

// ---- Pascal strings

// Copies the length byte and the text; returns destination. Nothing for null arguments.
uint8_t* PStrCopy(uint8_t* destination, const uint8_t* source);
// Appends the source text to the destination's, as much as fits in 255 bytes; returns destination.
uint8_t* PStrAppend(uint8_t* destination, const uint8_t* source);
// Compares the length bytes, then the text bytes, as unsigned bytes; returns the first difference, 0 when
// equal or when an argument is null.
int16_t PStrCompare(const uint8_t* a, const uint8_t* b);
int16_t PStrCompareBytes(const uint8_t* a, const uint8_t* b);
// Copies a Pascal string (source first) and returns its size with the length byte; 0 for null arguments.
int16_t PStrCopyCounted(const uint8_t* source, uint8_t* destination);
// Appends source to destination (up to 255 bytes in all) and returns the destination's new size with the
// length byte; 0 for null arguments.
int16_t PStrAppendCounted(const uint8_t* source, uint8_t* destination);
// Moves the text down one byte and writes a NUL after it; returns the buffer (null for null).
uint8_t* PStrToCStrInPlace(uint8_t* buffer);
// Moves the C string's text up one byte and writes its length into byte 0; a text of more than 255 bytes
// keeps its first 255. Returns the buffer (null for null).
uint8_t* CStrToPStrInPlace(uint8_t* buffer);
// Writes the text as a Pascal string (its first 255 bytes at most) and returns the length + 1; 0 for null.
int16_t CStrToPStr(const char* text, uint8_t* pascal);
// Appends the text to the Pascal string (up to 255 bytes in all) and returns the new length + 1; 0 for null.
int16_t CStrAppendToPStr(const char* text, uint8_t* pascal);
// The decimal value of the text as C atoi reads it (NumTextToInt32: no locale; beyond 32 bits the range's
// end). Writes 0 first; nothing more for a null string, nothing at all for a null out.
void PStrToInt(const uint8_t* pascal, uint32_t* out);
// The value as a signed decimal (0x80000000 and up print negative), length byte set; null is ignored.
void IntToPStr(uint32_t value, uint8_t* pascal);
// Copies a string object into a Pascal buffer: at most capacity - 1 bytes (and never more than 255), by
// CStrCopyModeN in mode 0 (Shift-JIS-aware) for encoding 0, plain otherwise; the length byte is the count
// copied. The buffer must hold capacity + 1 bytes (the copy writes a NUL after the text). False, writing
// nothing, for a null string or buffer or a capacity below 1; false with an empty Pascal string for an
// empty string or when the work copy cannot be made.
bool StrToPStr(const ObjHeader* string, uint8_t* pascal, int32_t capacity, StrEncoding encoding);

// ---- Hex text

// Hex digits of either case to bytes, high nibble first; every other character is skipped; an odd digit
// count leaves its last nibble in the high half of the last byte; the byte after the last completed one is
// cleared. The output needs room for the completed bytes plus one. -50 for null arguments, else 0.
int16_t HexStrToBytes(const char* text, uint8_t* out);
// The bounded form: never writes past capacity bytes. The cleared byte after the last completed one is
// written only when there is room for it. -50 for null arguments, a capacity below 1, or a text whose
// bytes do not fit (the first capacity bytes are then written); else 0.
int16_t HexStrToBytesN(const char* text, uint8_t* out, int32_t capacity);
