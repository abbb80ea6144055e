// Class items: a dictionary value under one ticket key (a list of trays, a log record), read and written
// whole, and the typed accessors of single values inside such a dictionary. Every value is written under
// the creator "Quellan.krvagent".
//
// Dictionaries here follow the ticket builders' rule: each value carries two references, the dictionary's
// and the one its builder handed over, and the dictionary is released with DictReleaseDeep. The setters
// below keep that rule for the values they add and for the values they replace.
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"
#include "plist/ObjRuntime.h"
#include "plist/TicketAnswers.h"
#include "plist/TicketStatus.h"

// ---- Values inside a dictionary
// All return -50 when the dictionary, the key or a required value or out is null; the getters return -9589
// when the key is absent and leave their outs as they were, apart from the presets named.

// Presets 0x80000001; the value as a tri-state (TriStateFromValue).
TicketStatus DictGetTriBool(ObjHeader* dict, ObjHeader* key, TriState* value);
// The value read as a 32-bit integer; a value that is not a number writes nothing (0).
TicketStatus DictGetSInt32(ObjHeader* dict, ObjHeader* key, int32_t* value);
// A new copy owned by the caller; null (0) when the value is not a string / data / an array; -108 when the
// copy cannot be made. The array copy is released with ArrayReleaseDeep.
TicketStatus DictGetStringCopy(ObjHeader* dict, ObjHeader* key, ObjHeader** string);
TicketStatus DictGetDataCopy(ObjHeader* dict, ObjHeader* key, ObjHeader** data);
TicketStatus DictGetArrayCopy(ObjHeader* dict, ObjHeader* key, ObjHeader** array);
// The array under the key as a cleared handle of one u32 per element and its count, owned by the caller:
// tri-states by TriStateFromValue / numbers by their 32-bit value, any other element 0. -9591 when the
// value is not an array, -108 when the handle cannot be made.
TicketStatus DictGetTriBoolArray(ObjHeader* dict, ObjHeader* key, Handle* values, uint32_t* count);
TicketStatus DictGetSInt32Array(ObjHeader* dict, ObjHeader* key, Handle* values, uint32_t* count);

// Setters: each stores a new value under the key and hands the dictionary its creation reference as well;
// a value it replaces loses both of its references. -108 when the value cannot be made or stored
// (DictSetTriBool answers -50 then), with the dictionary unchanged.
TicketStatus DictSetTriBool(ObjHeader* dict, ObjHeader* key, TriState value);
TicketStatus DictSetSInt32(ObjHeader* dict, ObjHeader* key, int32_t value);
// Copies of the caller's string, data and array (ArrayCopyValues); the caller keeps its own.
TicketStatus DictSetString(ObjHeader* dict, ObjHeader* key, ObjHeader* string);
TicketStatus DictSetData(ObjHeader* dict, ObjHeader* key, ObjHeader* data);
TicketStatus DictSetArray(ObjHeader* dict, ObjHeader* key, ObjHeader* array);
// A new list of count tri-state texts (empty for a count below 1) / of count integers.
TicketStatus DictSetTriBoolArray(ObjHeader* dict, ObjHeader* key, const TriState* values, int32_t count);
TicketStatus DictSetSInt32Array(ObjHeader* dict, ObjHeader* key, const int32_t* values, int32_t count);
// DictSetValue / DictGetValue with the checks above (-108 when the pair cannot be stored); no references
// are handed over either way.
TicketStatus DictSetValueChecked(ObjHeader* dict, ObjHeader* key, ObjHeader* value);
TicketStatus DictGetValueChecked(ObjHeader* dict, ObjHeader* key, ObjHeader** value);

// ---- Class items of a ticket
// -50 when the ticket, the class key or a required value or out is null.

// Presets null; a new dictionary built from the class, released with DictReleaseDeep with release keys 1.
TicketStatus TicketGetClass(ObjHeader* ticket, ObjHeader* classKey, ObjHeader** dict);
// Writes the dictionary as the class item (the caller keeps it).
TicketStatus TicketSetClass(ObjHeader* ticket, ObjHeader* dict, ObjHeader* classKey);
// Presets null; the class as a new dictionary to change and write back, released with DictReleaseDeep with
// release keys 0 (its keys are held by the dictionary alone). A ticket without the class gives a new empty
// dictionary. -108 when either cannot be made: the class is then never taken for absent.
TicketStatus TicketGetClassOrNew(ObjHeader* ticket, ObjHeader* classKey, ObjHeader** dict);

// Read-modify-write of one value inside a class: the class is read (or begun), the value set with the
// matching Dict setter and the class written back whole, keeping its other pairs.
TicketStatus TicketSet2ClassTriBool(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, TriState value);
TicketStatus TicketSet2ClassSInt32(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, int32_t value);
TicketStatus TicketSet2ClassString(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader* string);
TicketStatus TicketSet2ClassData(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader* data);
TicketStatus TicketSet2ClassArray(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader* array);
TicketStatus TicketSet2ClassTriBoolArray(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key,
                                         const TriState* values, int32_t count);
TicketStatus TicketSet2ClassSInt32Array(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key,
                                        const int32_t* values, int32_t count);
// The "UNKNOWN" answer of the type code (TicketSetUnknown) inside the class.
TicketStatus TicketSet2ClassUnknown(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, UnknownTypeCode code);

// Reading one value inside a class: the class's errors (-9589 for a missing class among them) and the
// Dict getter's are returned with the preset left: 0x80000001 for the tri-state and the integer, null for
// objects, a null handle and count 0 for the lists. Objects are new and belong to the caller.
TicketStatus TicketGet2ClassTriBool(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, TriState* value);
TicketStatus TicketGet2ClassSInt32(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, int32_t* value);
TicketStatus TicketGet2ClassString(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader** string);
TicketStatus TicketGet2ClassData(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader** data);
TicketStatus TicketGet2ClassArray(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, ObjHeader** array);
TicketStatus TicketGet2ClassTriBoolArray(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, Handle* values,
                                         uint32_t* count);
TicketStatus TicketGet2ClassSInt32Array(ObjHeader* ticket, ObjHeader* classKey, ObjHeader* key, Handle* values,
                                        uint32_t* count);
