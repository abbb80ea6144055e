// Ticket values as text: data as upper-case hex digits and the decimal digit sum of unsigned items.
// Every object handed out carries one reference for the caller.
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
