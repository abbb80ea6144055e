// Typed item values of a ticket under any creator: one setter per value kind that writes the key's single
// item, and one getter per kind that reads the key's first item and converts it. The exports and the
// plug-ins reach them mostly through the fixed-creator accessors of TicketAnswers.h.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"
#include "plist/TicketStatus.h"

// ---- Setters
// Each writes one item under the key (replacing the key's items, or adding an entry at the end of the
// ticket) with the creator as the entry's creator and the item's client, and the state flag. The ticket,
// the creator and the key are required (-50 when null). A value that cannot be made answers -108 and leaves
// the ticket as it was; the caller keeps every object it passed.

// "string": the text of the string object.
TicketStatus TicketItemSetString(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* string,
                                 uint8_t stateFlag);
// "string" from a Pascal string / a C string.
TicketStatus TicketItemSetPString(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, const uint8_t* pascal,
                                  uint8_t stateFlag);
TicketStatus TicketItemSetCString(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, const char* text,
                                  uint8_t stateFlag);
// "array" of count "string" elements; strings may be null only when count is 0, and none of them may be null.
TicketStatus TicketItemSetCStringArray(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key,
                                       const char* const* strings, uint32_t count, uint8_t stateFlag);
// "integer" as "%d" / "%u".
TicketStatus TicketItemSetSInt32(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, int32_t value,
                                 uint8_t stateFlag);
TicketStatus TicketItemSetUInt32(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, uint32_t value,
                                 uint8_t stateFlag);
// "array" of count "integer" elements; values may be null only when count is 0.
TicketStatus TicketItemSetSInt32Array(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, const int32_t* values,
                                      uint32_t count, uint8_t stateFlag);
TicketStatus TicketItemSetUInt32Array(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key,
                                      const uint32_t* values, uint32_t count, uint8_t stateFlag);
// "real" as "%e" (1.500000e+00).
TicketStatus TicketItemSetReal(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, double value,
                               uint8_t stateFlag);
// "data": two upper-case hex digits per byte. bytes may be null only when length is 0.
TicketStatus TicketItemSetDataBytes(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, const uint8_t* bytes,
                                    uint32_t length, uint8_t stateFlag);
// TicketItemSetDataBytes of a data object's bytes; -50 when it is not a data object.
TicketStatus TicketItemSetDataObject(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* data,
                                     uint8_t stateFlag);
// An empty "true" element for the true object, else an empty "false" element.
TicketStatus TicketItemSetBoolean(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* boolean,
                                  uint8_t stateFlag);
// An empty "true" element for flag 1, else an empty "false" element.
TicketStatus TicketItemSetBooleanFlag(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, uint8_t flag,
                                      uint8_t stateFlag);
// "array" holding one value element per non-null element of the array, in order; -50 when it is not an array.
TicketStatus TicketItemSetArray(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* array,
                                uint8_t stateFlag);
// "dict" holding a "key" element and a value element per pair, in the dictionary's order; -50 when it is
// not a dictionary.
TicketStatus TicketItemSetDict(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* dict,
                               uint8_t stateFlag);
// A number by its own type: the integer types (1, 2, 3, 7, 8, 9, 10, 14) as TicketItemSetSInt32 and the
// wide and real types (4, 5, 6, 11, 12, 13) as TicketItemSetReal; -9581 when its value cannot be read, and
// 0 with nothing written for any other type.
TicketStatus TicketItemSetNumber(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* number,
                                 uint8_t stateFlag);

// ---- Getters
// Each reads the value of the key's first item, whatever its creator (the two reserved arguments are
// ignored). -50 when the ticket, the key or a required out is null; -9589 when the key has no entry or its
// value element is of no known kind; -9591 when the value is missing (a text element without text) or of
// another kind. A text value is any of "string", "integer", "real", "data" and "date", and the empty
// "true" and "false" elements, whose names are then their texts. On a failure the outs are left as they
// were.

// The text's string object, with one reference for the caller (ObjRelease).
TicketStatus TicketItemGetString(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                                 ObjHeader* key, ObjHeader** string);
// The text as a Pascal string in a buffer of size bytes (at most 256 are used) / as a C string in a
// buffer of size bytes; -9591 when it does not fit.
TicketStatus TicketItemGetPString(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                                  ObjHeader* key, uint8_t* pascal, uint32_t size);
TicketStatus TicketItemGetCString(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                                  ObjHeader* key, char* buffer, uint32_t size);
// C atoi of the text: "12ab" is 12, "true" is 0, and beyond 32 bits the range's end.
TicketStatus TicketItemGetSInt32(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                                 ObjHeader* key, int32_t* value);
// The digit sum of the text's first 63 bytes: from the last byte to the first, each digit times a weight
// that grows tenfold per byte, a byte that is not a digit counting 0, modulo 2^32 ("12a" is 120, "-5" is 5).
TicketStatus TicketItemGetUInt32(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                                 ObjHeader* key, uint32_t* value);
// C atof of the text.
TicketStatus TicketItemGetReal(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                               ObjHeader* key, double* value);
// A new data object decoded from the hex text, owned by the caller; -108 when it cannot be made.
TicketStatus TicketItemGetData(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                               ObjHeader* key, ObjHeader** data);
// With a null buffer, the data length through *length; otherwise copies min(data length, *length) bytes
// into the buffer and stores that count through *length. -50 for a null ticket, key or length.
TicketStatus TicketItemGetDataBytes(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                                    ObjHeader* key, uint8_t* buffer, uint32_t* length);
// The true object for the text "true", else the false object, each with a reference for the caller.
TicketStatus TicketItemGetBoolean(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                                  ObjHeader* key, ObjHeader** boolean);
// 1 for the text "true", else 0.
TicketStatus TicketItemGetBooleanFlag(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                                      ObjHeader* key, uint8_t* flag);
// A new array built from an "array" value, released with ArrayReleaseDeep; -108 when it cannot be built.
TicketStatus TicketItemGetArray(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                                ObjHeader* key, ObjHeader** array);
// A new dictionary built from a "dict" value, released with DictReleaseDeep (its keys carry one reference
// for the caller: release keys 1); -108 when it cannot be built.
TicketStatus TicketItemGetDict(ObjHeader* ticket, const ObjHeader* reserved1, const ObjHeader* reserved2,
                               ObjHeader* key, ObjHeader** dict);
