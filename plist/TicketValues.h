// Ticket values: value elements ("string", "integer", "real", "data", "true", "false", "array", "dict")
// to value objects and back, data as upper-case hex text, and the decimal digit sum of unsigned items.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"
#include "plist/TicketStatus.h"

// The upper-case hex digit of the low four bits of nibble.
char HexDigitChar(uint8_t nibble);
// The value of an upper-case hex digit: c - 48 for '0' to '9' and c - 55 for every other character (so
// 'A' to 'F' give 10 to 15), modulo 256. This is the arithmetic the ticket reader applies to data text.
uint8_t HexCharValue(char c);
// The value of a hex digit of either case through nibble; false, writing nothing, for any other character.
bool HexCharToNibble(char c, uint8_t* nibble);

// The digit sum of a Pascal string: from the last character to the first, each character adds its digit
// value (0 for a character that is not a digit) times a weight that starts at 1 and grows tenfold per
// character, modulo 2^32. 0 for null.
uint32_t PStrDecimalToUInt(const uint8_t* pascal);

// Decodes hex text into a new data object of length / 2 bytes: byte i is HexCharValue of character 2i
// times 16 plus HexCharValue of character 2i + 1, modulo 256; an odd last character is ignored. The
// caller owns *data. -50 when text is not a string or data is null, -108 when memory is exhausted.
TicketStatus HexTextToData(const ObjHeader* text, ObjHeader** data);
// Encodes length bytes as a new string of two upper-case hex digits per byte, high nibble first. The
// caller owns *text. -50 for a null text, or null bytes with a length; -108 when memory is exhausted or
// the text would not fit a string.
TicketStatus DataToHexText(const uint8_t* bytes, uint32_t length, ObjHeader** text);

// Value elements to objects. Every result is new or carries one more reference, for the caller. Arrays
// and dictionaries hold two references on each element, key and value (their own and the one handed over
// with it) and are released with ArrayReleaseDeep and DictReleaseDeep (release keys 1); they take further
// elements without limit. The keys of a dictionary inside an array are held by their dictionary alone,
// since ArrayReleaseDeep releases such a dictionary without its keys. A conversion that runs out of
// memory part way gives null, never a part.
// "integer": a number of type 3 of the text's C atoi value; "real": type 13 of its atof value; "data":
// the decoded hex text; "string": the text's own string object; "true", "false": the boolean object;
// "array", "dict": ArrayFromElement, DictFromElement. Null for any other element ("date", "key"), for
// an element without text, and when memory is exhausted.
ObjHeader* ValueFromElement(ObjAllocator allocator, const ObjHeader* element);
// A retaining array of the converted children in order; children that convert to nothing are left out.
ObjHeader* ArrayFromElement(const ObjHeader* element);
// A dictionary retaining keys and values from the children taken in pairs: the first one's text is the
// key, the second's value the value. A pair without either is left out, and so is a pair whose key is
// already present (the first pair of a key wins).
ObjHeader* DictFromElement(const ObjHeader* element);

// Objects to value elements, appended to parent: a string as "string" (text kind 7), a boolean as an
// empty "true" or "false", data as "data" with its hex text, an array as "array", a dictionary as "dict",
// a number of type 1, 2, 3, 7, 8, 9, 10 or 14 as "integer" ("%d" of its 32-bit value) and of type 4, 5, 6,
// 11, 12 or 13 as "real" ("%e" of its double value). Anything else, and a number whose value cannot be
// read in that form without loss, writes nothing and gives 0. -50 for a null parent or a value nested
// deeper than 128 containers (which a container holding itself would be); -108 when memory is exhausted.
// On failure parent is left as it was.
TicketStatus ValueWriteElement(ObjHeader* parent, const ObjHeader* value);
// ValueWriteElement of each non-null element of array, in order, into element. -50 for a null element or
// when array is not an array, -108; on failure element is left as it was.
TicketStatus ArrayWriteElements(ObjHeader* element, const ObjHeader* array);
// For each pair of dict in stored order whose key is a string and whose value writes an element: a "key"
// element with the key as text, then the value's element. 0 for an empty dictionary (element stays empty).
// -50 for a null element or when dict is not a dictionary, -108; on failure element is left as it was.
TicketStatus DictWriteElements(ObjHeader* element, const ObjHeader* dict);
