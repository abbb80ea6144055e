// The ticket accessors of the system's own items: every item is written under the creator
// "Quellan.krvagent" with state flag 0, tri-states travel as texts, and every value type has an "UNKNOWN"
// answer. The exports and the plug-ins read requests and write answers through these.
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"
#include "plist/ObjRuntime.h"
#include "plist/TicketStatus.h"

// A tri-state answer value and its text: 1 "true", 0 "false", 0x80000000 "UNKNOWN", 0x80000001 "FAILURE".
using TriState = uint32_t;

enum : TriState {
    kTriFalse = 0,
    kTriTrue = 1,
    kTriUnknown = 0x80000000u,
    kTriFailure = 0x80000001u,
};

// The integer that stands for "unknown" in integer answers (written as -2147483648).
constexpr int32_t kUnknownSInt32 = INT32_MIN;

// The value-type codes of the "UNKNOWN" answer writers.
using UnknownTypeCode = uint32_t;

enum : UnknownTypeCode {
    kUnknownCodeText = 1,
    kUnknownCodeSInt32 = 2,
    kUnknownCodeTriState = 4,
    kUnknownCodeData = 8,
    kUnknownCodeTextList = 257,
    kUnknownCodeSInt32List = 258,
    kUnknownCodeTriStateList = 260,
    kUnknownCodeDataList = 264,
};

// The creator and client text of every item written here, a constant string; null when memory is
// exhausted.
ObjHeader* TicketAgentCreator();

// Runs write(creator) with the creator "Quellan.krvagent": -50 for a null ticket or key, -108 when the
// creator's string cannot be had.
template <class Write>
TicketStatus TicketWriteAsAgent(const ObjHeader* ticket, const ObjHeader* key, Write&& write) {
    if (!ticket || !key) {
        return kTicketBadParameter;
    }
    ObjHeader* creator = TicketAgentCreator();
    return creator ? write(creator) : kTicketOutOfMemory;
}

// The text of a tri-state: 1, 0 and 0x80000001 their own, every other value "UNKNOWN".
const char* TriStateText(TriState value);
// The tri-state of a text: "true" 1, "false" 0, "UNKNOWN" 0x80000000, every other text 0x80000001.
TriState TriStateFromText(const char* text, uint32_t length);
// The tri-state of a value object: a string by its text, the true and false objects as "true" and
// "false"; 0x80000001 for anything else, null included.
TriState TriStateFromValue(const ObjHeader* value);

// The u32 form of a list for the list readers: a cleared handle of one u32 per element, each element's
// value by convert, and the element count, both written only on success; the caller owns the handle
// (HandleDispose). A null element gives 0x80000000. -108 when the handle cannot be made.
TicketStatus ListToHandle(const ObjHeader* array, uint32_t (*convert)(const ObjHeader* element), Handle* values,
                          uint32_t* count);

// ---- Items of a ticket under "Quellan.krvagent"
// All return a TicketStatus: -50 when the ticket, the key or a required value or out is null; the getters'
// -9589 (no such key) and -9591 (a value of another kind) as TicketItems.h gives them. Getters leave
// their outs as they were on a failure, apart from the presets named.

// Presets 0x80000001; the item's text as a tri-state.
TicketStatus TicketGetTriBool(ObjHeader* ticket, ObjHeader* key, TriState* value);
TicketStatus TicketGetSInt32(ObjHeader* ticket, ObjHeader* key, int32_t* value);
// The item's string, which belongs to the ticket: valid while the ticket lives unchanged (no reference).
TicketStatus TicketGetString(ObjHeader* ticket, ObjHeader* key, ObjHeader** string);
// A new data object, owned by the caller.
TicketStatus TicketGetData(ObjHeader* ticket, ObjHeader* key, ObjHeader** data);
// A new array, owned by the caller and released with ArrayReleaseDeep.
TicketStatus TicketGetArray(ObjHeader* ticket, ObjHeader* key, ObjHeader** array);
// A cleared handle of one u32 per list element and the element count, owned by the caller (HandleDispose):
// numbers by their 32-bit value, any other element 0x80000000 / tri-state texts by TriStateFromValue.
// -108 when the handle cannot be made.
TicketStatus TicketGetSInt32Array(ObjHeader* ticket, ObjHeader* key, Handle* values, uint32_t* count);
TicketStatus TicketGetTriBoolArray(ObjHeader* ticket, ObjHeader* key, Handle* values, uint32_t* count);

// Setters: the value as the named item; a value that cannot be made answers -108 and leaves the ticket as
// it was. The caller keeps the objects it passes.
TicketStatus TicketSetTriBool(ObjHeader* ticket, ObjHeader* key, TriState value);
TicketStatus TicketSetSInt32(ObjHeader* ticket, ObjHeader* key, int32_t value);
TicketStatus TicketSetString(ObjHeader* ticket, ObjHeader* key, ObjHeader* string);
TicketStatus TicketSetData(ObjHeader* ticket, ObjHeader* key, ObjHeader* data);
TicketStatus TicketSetArray(ObjHeader* ticket, ObjHeader* key, ObjHeader* array);
// A list of tri-state texts; a count below 1 writes an empty list.
TicketStatus TicketSetTriBoolArray(ObjHeader* ticket, ObjHeader* key, const TriState* values, int32_t count);
// A list of integers; values may be null only when count is 0.
TicketStatus TicketSetSInt32Array(ObjHeader* ticket, ObjHeader* key, const int32_t* values, uint32_t count);
// The "UNKNOWN" answer of the type code: text "UNKNOWN" (1, 4), the integer -2147483648 (2), empty data (8),
// or a list of one such element (257, 258, 260, 264). -50 for any other code.
TicketStatus TicketSetUnknown(ObjHeader* ticket, ObjHeader* key, UnknownTypeCode code);
