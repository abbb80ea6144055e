// The "UNKNOWN" answer of each value-type code, shared by the writer for a ticket key and the writer for a
// key inside a class item: the table of codes and the making of each answer's value.
#pragma once

#include <cstdint>

#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/StringObject.h"
#include "plist/ObjRuntime.h"
#include "plist/TicketAnswers.h"
#include "plist/TicketStatus.h"
#include "plist/ValueUtil.h"

namespace unknown_answer {

// How an "UNKNOWN" answer is written.
enum class Form : uint8_t {
    kText,          // the text "UNKNOWN"
    kSInt32,        // the integer 0x80000000
    kData,          // empty data
    kTextList,      // a list of one text "UNKNOWN"
    kSInt32List,    // a list of one integer 0x80000000
    kTriStateList,  // a list of one tri-state "UNKNOWN"
    kDataList,      // a list of one empty data
};

struct CodeForm {
    UnknownTypeCode code;
    Form form;
};

inline constexpr CodeForm kCodeForms[] = {
    {kUnknownCodeText, Form::kText},
    {kUnknownCodeSInt32, Form::kSInt32},
    {kUnknownCodeTriState, Form::kText},
    {kUnknownCodeData, Form::kData},
    {kUnknownCodeTextList, Form::kTextList},
    {kUnknownCodeSInt32List, Form::kSInt32List},
    {kUnknownCodeTriStateList, Form::kTriStateList},
    {kUnknownCodeDataList, Form::kDataList},
};

inline const CodeForm* FindCode(UnknownTypeCode code) {
    for (const CodeForm& row : kCodeForms) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

// A retaining array of one element that also carries its creation reference, as the ticket builders make
// them (released with ArrayReleaseDeep); the element's reference passes to the array. Null, with the
// element released, when the array cannot be made.
inline ObjHeader* ListOfOne(ObjHeader* element) {
    if (!element) {
        return nullptr;
    }
    ObjHeader* list = ArrayCreateMutable(ObjDefaultAllocator(), 0, &kObjArrayCallbacks);
    if (!list || !ArrayAppend(list, element)) {
        ObjRelease(list);
        ObjRelease(element);
        return nullptr;
    }
    return list;
}

// Writes the "UNKNOWN" answer of the code through the sink, whose members write one value each the way the
// caller's target takes it (String, SInt32, Data, Array, TriStateList, SInt32List). -50 for a code outside
// the table; -108, with nothing written, when the answer's value cannot be made.
template <class Sink>
TicketStatus Write(UnknownTypeCode code, Sink& sink) {
    const CodeForm* row = FindCode(code);
    if (!row) {
        return kTicketBadParameter;
    }
    const int32_t unknownInteger = kUnknownSInt32;
    const TriState unknownTriState = kTriUnknown;
    switch (row->form) {
    case Form::kText: {
        ObjHeader* text = ObjConstString("UNKNOWN");
        return text ? sink.String(text) : kTicketOutOfMemory;
    }
    case Form::kSInt32:
        return sink.SInt32(unknownInteger);
    case Form::kSInt32List:
        return sink.SInt32List(&unknownInteger, 1);
    case Form::kTriStateList:
        return sink.TriStateList(&unknownTriState, 1);
    case Form::kData: {
        ObjHeader* data = DataCreate(ObjDefaultAllocator(), nullptr, 0);
        if (!data) {
            return kTicketOutOfMemory;
        }
        const TicketStatus status = sink.Data(data);
        ObjRelease(data);
        return status;
    }
    case Form::kTextList:
    case Form::kDataList: {
        ObjHeader* element = row->form == Form::kTextList
                                 ? StrCreateCopy(ObjDefaultAllocator(), ObjConstString("UNKNOWN"))
                                 : DataCreate(ObjDefaultAllocator(), nullptr, 0);
        ObjHeader* list = ListOfOne(element);
        if (!list) {
            return kTicketOutOfMemory;
        }
        const TicketStatus status = sink.Array(list);
        ArrayReleaseDeep(list);
        return status;
    }
    }
    return kTicketBadParameter;
}

}  // namespace unknown_answer
