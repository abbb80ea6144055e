// The system's own ticket items: typed accessors under the creator "Quellan.krvagent", tri-states as
// texts, lists as u32 handles, and the "UNKNOWN" answer of every value type.
#include "plist/TicketAnswers.h"

#include <cstring>

#include "plist/ArrayObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/TicketItems.h"
#include "plist/UnknownAnswer.h"
#include "plist/ValueUtil.h"

namespace {

constexpr uint8_t kStateFlag = 0;  // every answer item is written with state flag 0

// Each row serves both directions: TriStateText searches by value and TriStateFromText by text, so
// a new tri-state needs a row here and no change in either function. Its text must also fit
// kTriStateTextMax, or TriStateFromValue turns it away before the rows are searched.
struct TriStateName {
    TriState value;
    const char* text;
};

// Both directions of the tri-state texts. Reading "FAILURE" falls through to 0x80000001 like any other text.
constexpr TriStateName kTriStateNames[] = {
    {kTriTrue, "true"},
    {kTriFalse, "false"},
    {kTriUnknown, "UNKNOWN"},
    {kTriFailure, "FAILURE"},
};

// The longest tri-state text; a longer text is none of them.
constexpr int32_t kTriStateTextMax = 8;

// A number's 32-bit value (the low bits of a wider one); 0x80000000 for an element that is not a number.
uint32_t NumberOrUnknown(const ObjHeader* element) {
    // The result of NumGetValue is not looked at: this preset is what comes back when the call
    // stores nothing.
    int32_t value = kUnknownSInt32;
    NumGetValue(element, kNumSInt32, &value);
    return static_cast<uint32_t>(value);
}

}  // namespace

ObjHeader* TicketAgentCreator() { return ObjConstString("Quellan.krvagent"); }

const char* TriStateText(TriState value) {
    for (const TriStateName& row : kTriStateNames) {
        if (row.value == value) {
            return row.text;
        }
    }
    // A value without a row does not survive a round trip: 7 is written as "UNKNOWN" and reads
    // back as 0x80000000.
    return "UNKNOWN";
}

// The length counts bytes without a terminator, which the text need not have.
TriState TriStateFromText(const char* text, uint32_t length) {
    if (!text) {
        return kTriFailure;
    }
    for (const TriStateName& row : kTriStateNames) {
        // Lengths are compared first, so memcmp stays inside both texts and a prefix is no match:
        // "tru" with length 3 and "TRUE" with length 4 both end as 0x80000001.
        if (std::strlen(row.text) == length && std::memcmp(row.text, text, length) == 0) {
            return row.value;
        }
    }
    return kTriFailure;
}

TriState TriStateFromValue(const ObjHeader* value) {
    // The two boolean objects are recognised by their address, ahead of the string test.
    if (value && value == BoolTrue()) {
        return kTriTrue;
    }
    if (value && value == BoolFalse()) {
        return kTriFalse;
    }
    if (ObjGetTypeId(value) != StrTypeId()) {
        return kTriFailure;
    }
    const uint32_t length = StrGetLength(value);
    char text[kTriStateTextMax];
    // No terminator is stored, so a string of exactly 8 characters is still read; it then matches
    // no row, as the longest texts have 7.
    if (length > sizeof text) {
        return kTriFailure;
    }
    const StrRange all{0, static_cast<int32_t>(length)};
    // An empty string skips the copy and leaves the buffer unset, which is harmless because length
    // 0 matches no row and no byte is compared. For other strings the converted count must equal
    // the whole length, so a partly converted string is not judged by its first characters.
    if (length > 0 && StrGetBytes(value, all, StrSystemEncoding(), 0, false, reinterpret_cast<uint8_t*>(text),
                                  sizeof text, nullptr) != all.length) {
        return kTriFailure;
    }
    return TriStateFromText(text, length);
}

TicketStatus ListToHandle(const ObjHeader* array, uint32_t (*convert)(const ObjHeader* element), Handle* values,
                          uint32_t* count) {
    if (!convert || !values || !count) {
        return kTicketBadParameter;
    }
    const uint32_t elements = ArrayGetCount(array);
    // The product is formed in 64 bits because the handle takes a 32-bit size: 0x40000000 elements
    // need 0x100000000 bytes, which would be cut to 0. The largest count that passes is
    // 0x3FFFFFFF, with 0xFFFFFFFC bytes.
    const uint64_t bytes = uint64_t{elements} * sizeof(uint32_t);
    if (bytes > UINT32_MAX) {
        return kTicketOutOfMemory;
    }
    Handle handle = HandleNewClear(static_cast<uint32_t>(bytes));
    if (!handle) {
        return kTicketOutOfMemory;
    }
    for (uint32_t i = 0; i < elements; ++i) {
        const ObjHeader* element = ArrayGetValueAt(array, static_cast<int32_t>(i));
        // A null element is settled here, so convert is called with an object each time.
        const uint32_t value = element ? convert(element) : static_cast<uint32_t>(kUnknownSInt32);
        // The offset is in bytes, so element 3 lands at 12; memcpy puts no alignment demand on the
        // block.
        std::memcpy(*handle + size_t{i} * sizeof(uint32_t), &value, sizeof value);
    }
    *values = handle;
    *count = elements;
    return kTicketOk;
}

TicketStatus TicketGetTriBool(ObjHeader* ticket, ObjHeader* key, TriState* value) {
    if (!ticket || !key || !value) {
        return kTicketBadParameter;
    }
    *value = kTriFailure;
    ObjHeader* text = nullptr;
    // Null arguments have returned before the preset; from here on a failed read leaves 0x80000001
    // in *value.
    const TicketStatus status = TicketItemGetString(ticket, nullptr, nullptr, key, &text);
    if (status != kTicketOk) {
        return status;
    }
    *value = TriStateFromValue(text);
    // The getter handed out a reference, and the tri-state no longer depends on the string.
    ObjRelease(text);
    return kTicketOk;
}

TicketStatus TicketGetSInt32(ObjHeader* ticket, ObjHeader* key, int32_t* value) {
    if (!ticket || !key || !value) {
        return kTicketBadParameter;
    }
    return TicketItemGetSInt32(ticket, nullptr, nullptr, key, value);
}

TicketStatus TicketGetString(ObjHeader* ticket, ObjHeader* key, ObjHeader** string) {
    if (!ticket || !key || !string) {
        return kTicketBadParameter;
    }
    // Reading into a local keeps *string untouched when the read fails.
    ObjHeader* text = nullptr;
    const TicketStatus status = TicketItemGetString(ticket, nullptr, nullptr, key, &text);
    if (status != kTicketOk) {
        return status;
    }
    // The string is the tree's own; the tree keeps it alive while the ticket is unchanged.
    ObjRelease(text);
    *string = text;
    return kTicketOk;
}

TicketStatus TicketGetData(ObjHeader* ticket, ObjHeader* key, ObjHeader** data) {
    if (!ticket || !key || !data) {
        return kTicketBadParameter;
    }
    // The object goes to the caller as the getter made it, with its reference, unlike the string
    // of TicketGetString.
    return TicketItemGetData(ticket, nullptr, nullptr, key, data);
}

TicketStatus TicketGetArray(ObjHeader* ticket, ObjHeader* key, ObjHeader** array) {
    if (!ticket || !key || !array) {
        return kTicketBadParameter;
    }
    return TicketItemGetArray(ticket, nullptr, nullptr, key, array);
}

namespace {

// Reads the key's list and converts it into a u32 handle.
TicketStatus TicketListToHandle(ObjHeader* ticket, ObjHeader* key, uint32_t (*convert)(const ObjHeader*),
                                Handle* values, uint32_t* count) {
    if (!ticket || !key || !values || !count) {
        return kTicketBadParameter;
    }
    ObjHeader* list = nullptr;
    TicketStatus status = TicketItemGetArray(ticket, nullptr, nullptr, key, &list);
    if (status != kTicketOk) {
        return status;
    }
    // The handle holds plain numbers and nothing of the list, so the list is released whether or
    // not the conversion worked, and the caller gets the status of the conversion.
    status = ListToHandle(list, convert, values, count);
    ArrayReleaseDeep(list);
    return status;
}

}  // namespace

TicketStatus TicketGetSInt32Array(ObjHeader* ticket, ObjHeader* key, Handle* values, uint32_t* count) {
    return TicketListToHandle(ticket, key, NumberOrUnknown, values, count);
}

// A null element gives 0x80000000 through ListToHandle, while an element of another kind or text
// gives 0x80000001 through TriStateFromValue.
TicketStatus TicketGetTriBoolArray(ObjHeader* ticket, ObjHeader* key, Handle* values, uint32_t* count) {
    return TicketListToHandle(ticket, key, TriStateFromValue, values, count);
}

TicketStatus TicketSetTriBool(ObjHeader* ticket, ObjHeader* key, TriState value) {
    // TicketWriteAsAgent checks ticket and key and runs the lambda before it returns, so capturing
    // the arguments by reference is enough here and in the setters below.
    return TicketWriteAsAgent(ticket, key, [&](ObjHeader* creator) {
        ObjHeader* text = ObjConstString(TriStateText(value));
        return text ? TicketItemSetString(ticket, creator, key, text, kStateFlag) : kTicketOutOfMemory;
    });
}

TicketStatus TicketSetSInt32(ObjHeader* ticket, ObjHeader* key, int32_t value) {
    return TicketWriteAsAgent(ticket, key, [&](ObjHeader* creator) {
        return TicketItemSetSInt32(ticket, creator, key, value, kStateFlag);
    });
}

TicketStatus TicketSetString(ObjHeader* ticket, ObjHeader* key, ObjHeader* string) {
    return TicketWriteAsAgent(ticket, key, [&](ObjHeader* creator) {
        return TicketItemSetString(ticket, creator, key, string, kStateFlag);
    });
}

TicketStatus TicketSetData(ObjHeader* ticket, ObjHeader* key, ObjHeader* data) {
    return TicketWriteAsAgent(ticket, key, [&](ObjHeader* creator) {
        return TicketItemSetDataObject(ticket, creator, key, data, kStateFlag);
    });
}

TicketStatus TicketSetArray(ObjHeader* ticket, ObjHeader* key, ObjHeader* array) {
    return TicketWriteAsAgent(ticket, key, [&](ObjHeader* creator) {
        return TicketItemSetArray(ticket, creator, key, array, kStateFlag);
    });
}

TicketStatus TicketSetTriBoolArray(ObjHeader* ticket, ObjHeader* key, const TriState* values, int32_t count) {
    if (!ticket || !key || (count > 0 && !values)) {
        return kTicketBadParameter;
    }
    // A list of the constant texts: the array needs no references of its own.
    ObjHeader* texts = ArrayCreateMutable(ObjDefaultAllocator(), 0, nullptr);
    bool made = texts != nullptr;
    // The first failure clears made and ends the loop. A count of 0 or less skips it and keeps the
    // empty list, which is why values may be null then.
    for (int32_t i = 0; made && i < count; ++i) {
        ObjHeader* text = ObjConstString(TriStateText(values[i]));
        made = text && ArrayAppend(texts, text);
    }
    // This code stands when the list could not be completed; a partial list is not written.
    TicketStatus status = kTicketOutOfMemory;
    if (made) {
        status = TicketWriteAsAgent(ticket, key, [&](ObjHeader* creator) {
            return TicketItemSetArray(ticket, creator, key, texts, kStateFlag);
        });
    }
    // The array has to live until the write has returned; the constant texts in it are not
    // released.
    ObjRelease(texts);
    return status;
}

TicketStatus TicketSetSInt32Array(ObjHeader* ticket, ObjHeader* key, const int32_t* values, uint32_t count) {
    return TicketWriteAsAgent(ticket, key, [&](ObjHeader* creator) {
        return TicketItemSetSInt32Array(ticket, creator, key, values, count, kStateFlag);
    });
}

namespace {

// Where TicketSetUnknown writes: the key of a ticket.
struct TicketKeySink {
    // Both pointers are borrowed for one TicketSetUnknown call. The methods go through the public
    // setters, so an "UNKNOWN" answer gets the same creator and state flag as an ordinary one.
    ObjHeader* ticket;
    ObjHeader* key;
    TicketStatus String(ObjHeader* text) const { return TicketSetString(ticket, key, text); }
    TicketStatus SInt32(int32_t value) const { return TicketSetSInt32(ticket, key, value); }
    TicketStatus Data(ObjHeader* data) const { return TicketSetData(ticket, key, data); }
    TicketStatus Array(ObjHeader* array) const { return TicketSetArray(ticket, key, array); }
    TicketStatus TriStateList(const TriState* values, int32_t count) const {
        return TicketSetTriBoolArray(ticket, key, values, count);
    }
    // The count must not be negative here, because the cast would turn -1 into 4294967295;
    // TriStateList passes its signed count on unchanged.
    TicketStatus SInt32List(const int32_t* values, int32_t count) const {
        return TicketSetSInt32Array(ticket, key, values, static_cast<uint32_t>(count));
    }
};

}  // namespace

TicketStatus TicketSetUnknown(ObjHeader* ticket, ObjHeader* key, UnknownTypeCode code) {
    // Checked before the code is looked at, so a null ticket or key gives -50 whatever the code.
    if (!ticket || !key) {
        return kTicketBadParameter;
    }
    TicketKeySink sink{ticket, key};
    return unknown_answer::Write(code, sink);
}
