// Typed item values: each setter turns its value into the text or the value element of one item and
// writes it through the ticket engine; each getter reads the key's first item and converts its value.
// A value is made whole before the ticket is touched, so a failed setter leaves the ticket as it was.
#include "plist/TicketItems.h"

#include <cstring>

#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/NumberObject.h"
#include "plist/StrUtil.h"
#include "plist/StringObject.h"
#include "plist/TicketItem.h"
#include "plist/TicketTree.h"
#include "plist/TicketValues.h"
#include "plist/TreeNode.h"
#include "plist/XmlNode.h"

namespace {

constexpr uint32_t kTextKindEmptyElement = 2;  // the value is an empty element named by its text
// The unsigned reader looks at no more than this many bytes of the text (a 64-byte Pascal buffer).
constexpr int32_t kUnsignedTextBuffer = 64;

bool IsString(const ObjHeader* obj) { return ObjGetTypeId(obj) == StrTypeId(); }

bool ValidTarget(const ObjHeader* ticket, const ObjHeader* creator, const ObjHeader* key) {
    return ObjGetTypeId(ticket) == kObjTypeTree && IsString(creator) && IsString(key);
}

// Writes one item whose value element is named valueName and holds text (of textKind; kind 2: an empty
// element named by the text).
TicketStatus WriteTextItem(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, const char* valueName,
                           const ObjHeader* text, uint8_t stateFlag, uint32_t textKind) {
    if (!ValidTarget(ticket, creator, key) || !IsString(text)) {
        return kTicketBadParameter;
    }
    ObjHeader* name = ObjConstString(valueName);
    if (!name) {
        return kTicketOutOfMemory;
    }
    return TicketReplaceItem(ticket, creator, key, name, text, stateFlag, textKind);
}

// WriteTextItem of a text that the caller made for it (null when it could not be made: -108), released here.
TicketStatus WriteMadeText(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, const char* valueName,
                           ObjHeader* made, uint8_t stateFlag, uint32_t textKind) {
    if (!ValidTarget(ticket, creator, key)) {
        ObjRelease(made);
        return kTicketBadParameter;
    }
    if (!made) {
        return kTicketOutOfMemory;
    }
    const TicketStatus status = WriteTextItem(ticket, creator, key, valueName, made, stateFlag, textKind);
    ObjRelease(made);
    return status;
}

// Writes one item whose value is a container element named containerName ("array" or "dict") filled by
// fill(element). The element is filled while it is detached and moved into the ticket only when it is
// complete, since writing the item replaces the key's items first.
template <class Fill>
TicketStatus WriteContainerItem(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, const char* containerName,
                                uint8_t stateFlag, Fill&& fill) {
    if (!ValidTarget(ticket, creator, key)) {
        return kTicketBadParameter;
    }
    ObjHeader* name = ObjConstString(containerName);
    ObjHeader* staged = nullptr;
    if (!name || !TreeAppendElement(nullptr, &staged, name, nullptr, 0)) {
        return kTicketOutOfMemory;
    }
    TicketStatus status = fill(staged);
    ObjHeader* target = nullptr;
    if (status == kTicketOk) {
        status = TicketReplaceContainerItem(ticket, creator, key, name, stateFlag, &target);
    }
    if (status == kTicketOk) {
        // Moving a detached node makes nothing, so this part cannot fail.
        while (ObjHeader* child = TreeGetChildAt(staged, 0)) {
            ObjRetain(child);
            TreeRemove(child);
            TreeAppendChild(target, child);
            ObjRelease(child);
        }
    }
    ObjRelease(staged);
    return status;
}

// Appends count leaf elements named elementName to list, the i-th holding the text made by makeText(i)
// (released here); -108 when a text or an element cannot be made.
template <class MakeText>
TicketStatus AppendLeaves(ObjHeader* list, uint32_t count, const char* elementName, uint32_t textKind,
                          MakeText&& makeText) {
    ObjHeader* name = ObjConstString(elementName);
    if (!name) {
        return kTicketOutOfMemory;
    }
    for (uint32_t i = 0; i < count; ++i) {
        ObjHeader* text = makeText(i);
        const bool appended = text && TreeAppendElement(list, nullptr, name, text, textKind);
        ObjRelease(text);
        if (!appended) {
            return kTicketOutOfMemory;
        }
    }
    return kTicketOk;
}

ObjHeader* FormatSInt32(int32_t value) { return StrCreateWithFormat(ObjDefaultAllocator(), nullptr, "%d", value); }
ObjHeader* FormatUInt32(uint32_t value) { return StrCreateWithFormat(ObjDefaultAllocator(), nullptr, "%u", value); }

// The value of the key's first item, whatever its kind: a string of the tree (no reference) or a new
// container (the caller releases it with TicketReleaseItemValue). Codes as TicketFindItem, with -50 for a null key.
TicketStatus ReadItem(ObjHeader* ticket, ObjHeader* key, ObjHeader** value) {
    if (!ticket || !key) {
        return kTicketBadParameter;
    }
    return TicketFindItem(ticket, key, value, nullptr, nullptr, nullptr);
}

// The text of the key's first item (a string of the tree, no reference): -9591 for a container or a text
// element without text.
TicketStatus ReadText(ObjHeader* ticket, ObjHeader* key, ObjHeader** text) {
    ObjHeader* value = nullptr;
    const TicketStatus status = ReadItem(ticket, key, &value);
    if (status != kTicketOk) {
        return status;
    }
    if (!IsString(value)) {
        TicketReleaseItemValue(value);
        return kTicketValueOfOtherKind;
    }
    *text = value;
    return kTicketOk;
}

// Reads the key's text and hands it to use(text), whose status is the result; -50 for a null out.
template <class Use>
TicketStatus ReadTextThen(ObjHeader* ticket, ObjHeader* key, const void* out, Use&& use) {
    if (!out) {
        return kTicketBadParameter;
    }
    ObjHeader* text = nullptr;
    const TicketStatus status = ReadText(ticket, key, &text);
    return status == kTicketOk ? use(text) : status;
}

// The container of the key's first item when it has the type id; -9591 for any other value.
TicketStatus ReadContainer(ObjHeader* ticket, ObjHeader* key, uint32_t typeId, ObjHeader** container) {
    if (!container) {
        return kTicketBadParameter;
    }
    ObjHeader* value = nullptr;
    const TicketStatus status = ReadItem(ticket, key, &value);
    if (status != kTicketOk) {
        return status;
    }
    if (ObjGetTypeId(value) != typeId) {
        TicketReleaseItemValue(value);
        return kTicketValueOfOtherKind;
    }
    *container = value;
    return kTicketOk;
}


// Reads a number in its own type, by that type's C type CType, and writes the value with write(value);
// -9581 when it cannot be read.
template <class CType, class Write>
TicketStatus WriteNumberAs(const ObjHeader* number, NumberType type, Write&& write) {
    CType value{};
    return NumGetValue(number, type, &value) ? write(value) : kTicketNumberUnreadable;
}

bool TextIsTrue(const ObjHeader* text) { return TreeText("true").Matches(text); }

}  // namespace

TicketStatus TicketItemSetString(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* string,
                                 uint8_t stateFlag) {
    return WriteTextItem(ticket, creator, key, "string", string, stateFlag, kXmlSetterText);
}

TicketStatus TicketItemSetPString(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, const uint8_t* pascal,
                                  uint8_t stateFlag) {
    if (!pascal) {
        return kTicketBadParameter;
    }
    return WriteMadeText(ticket, creator, key, "string",
                         StrCreateWithPString(ObjDefaultAllocator(), pascal, StrSystemEncoding()), stateFlag,
                         kXmlSetterText);
}

TicketStatus TicketItemSetCString(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, const char* text,
                                  uint8_t stateFlag) {
    if (!text) {
        return kTicketBadParameter;
    }
    return WriteMadeText(ticket, creator, key, "string",
                         StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()), stateFlag,
                         kXmlSetterText);
}

TicketStatus TicketItemSetCStringArray(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key,
                                       const char* const* strings, uint32_t count, uint8_t stateFlag) {
    if (count > 0 && !strings) {
        return kTicketBadParameter;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!strings[i]) {
            return kTicketBadParameter;
        }
    }
    return WriteContainerItem(ticket, creator, key, "array", stateFlag, [&](ObjHeader* list) {
        return AppendLeaves(list, count, "string", kXmlSetterText, [&](uint32_t i) {
            return StrCreateWithCString(ObjDefaultAllocator(), strings[i], StrSystemEncoding());
        });
    });
}

TicketStatus TicketItemSetSInt32(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, int32_t value,
                                 uint8_t stateFlag) {
    return WriteMadeText(ticket, creator, key, "integer", FormatSInt32(value), stateFlag, kXmlText);
}

TicketStatus TicketItemSetUInt32(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, uint32_t value,
                                 uint8_t stateFlag) {
    return WriteMadeText(ticket, creator, key, "integer", FormatUInt32(value), stateFlag, kXmlText);
}

TicketStatus TicketItemSetSInt32Array(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, const int32_t* values,
                                      uint32_t count, uint8_t stateFlag) {
    if (count > 0 && !values) {
        return kTicketBadParameter;
    }
    return WriteContainerItem(ticket, creator, key, "array", stateFlag, [&](ObjHeader* list) {
        return AppendLeaves(list, count, "integer", kXmlText, [&](uint32_t i) { return FormatSInt32(values[i]); });
    });
}

TicketStatus TicketItemSetUInt32Array(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key,
                                      const uint32_t* values, uint32_t count, uint8_t stateFlag) {
    if (count > 0 && !values) {
        return kTicketBadParameter;
    }
    return WriteContainerItem(ticket, creator, key, "array", stateFlag, [&](ObjHeader* list) {
        return AppendLeaves(list, count, "integer", kXmlText, [&](uint32_t i) { return FormatUInt32(values[i]); });
    });
}

TicketStatus TicketItemSetReal(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, double value,
                               uint8_t stateFlag) {
    return WriteMadeText(ticket, creator, key, "real", StrCreateWithFormat(ObjDefaultAllocator(), nullptr, "%e", value),
                         stateFlag, kXmlText);
}

TicketStatus TicketItemSetDataBytes(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, const uint8_t* bytes,
                                    uint32_t length, uint8_t stateFlag) {
    if (!ValidTarget(ticket, creator, key) || (length > 0 && !bytes)) {
        return kTicketBadParameter;
    }
    ObjHeader* hex = nullptr;
    const TicketStatus status = DataToHexText(bytes, length, &hex);
    if (status != kTicketOk) {
        return status;
    }
    return WriteMadeText(ticket, creator, key, "data", hex, stateFlag, kXmlText);
}

TicketStatus TicketItemSetDataObject(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* data,
                                     uint8_t stateFlag) {
    if (ObjGetTypeId(data) != DataTypeId()) {
        return kTicketBadParameter;
    }
    return TicketItemSetDataBytes(ticket, creator, key, DataGetBytePtr(data), DataGetLength(data), stateFlag);
}

TicketStatus TicketItemSetBoolean(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* boolean,
                                  uint8_t stateFlag) {
    return TicketItemSetBooleanFlag(ticket, creator, key, BoolGetValue(boolean) ? 1 : 0, stateFlag);
}

TicketStatus TicketItemSetBooleanFlag(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, uint8_t flag,
                                      uint8_t stateFlag) {
    if (!ValidTarget(ticket, creator, key)) {
        return kTicketBadParameter;
    }
    const char* name = flag == 1 ? "true" : "false";
    ObjHeader* text = ObjConstString(name);
    if (!text) {
        return kTicketOutOfMemory;
    }
    return WriteTextItem(ticket, creator, key, name, text, stateFlag, kTextKindEmptyElement);
}

TicketStatus TicketItemSetArray(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* array,
                                uint8_t stateFlag) {
    if (ObjGetTypeId(array) != ArrayTypeId()) {
        return kTicketBadParameter;
    }
    return WriteContainerItem(ticket, creator, key, "array", stateFlag,
                              [array](ObjHeader* list) { return ArrayWriteElements(list, array); });
}

TicketStatus TicketItemSetDict(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* dict,
                               uint8_t stateFlag) {
    if (ObjGetTypeId(dict) != DictTypeId()) {
        return kTicketBadParameter;
    }
    return WriteContainerItem(ticket, creator, key, "dict", stateFlag,
                              [dict](ObjHeader* element) { return DictWriteElements(element, dict); });
}

TicketStatus TicketItemSetNumber(ObjHeader* ticket, ObjHeader* creator, ObjHeader* key, ObjHeader* number,
                                 uint8_t stateFlag) {
    if (!ValidTarget(ticket, creator, key) || ObjGetTypeId(number) != NumTypeId()) {
        return kTicketBadParameter;
    }
    // The value is read in the number's own type, by that type's C type.
    const NumberType type = NumGetType(number);
    auto integer = [&](int32_t value) { return TicketItemSetSInt32(ticket, creator, key, value, stateFlag); };
    auto real = [&](double value) { return TicketItemSetReal(ticket, creator, key, value, stateFlag); };
    switch (NumTypeCType(type)) {
    case kNumCType8:
        return WriteNumberAs<int8_t>(number, type, integer);
    case kNumCType16:
        return WriteNumberAs<int16_t>(number, type, integer);
    case kNumCType32:
        return WriteNumberAs<int32_t>(number, type, integer);
    case kNumCType64:
        return WriteNumberAs<int64_t>(number, type, [&](int64_t value) { return real(static_cast<double>(value)); });
    case kNumCTypeFloat:
        return WriteNumberAs<float>(number, type, real);
    case kNumCTypeDouble:
        return WriteNumberAs<double>(number, type, real);
    default:
        return kTicketOk;  // a number of no known type writes nothing
    }
}

TicketStatus TicketItemGetString(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key,
                                 ObjHeader** string) {
    return ReadTextThen(ticket, key, string, [&](ObjHeader* text) {
        *string = ObjRetain(text);
        return kTicketOk;
    });
}

TicketStatus TicketItemGetPString(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key,
                                  uint8_t* pascal, uint32_t size) {
    return ReadTextThen(ticket, key, pascal, [&](ObjHeader* text) {
        const uint32_t length = StrGetLength(text);
        if (length > kPStrMaxLength || length >= size) {
            return kTicketValueOfOtherKind;
        }
        uint8_t scratch[kPStrMaxLength + 2] = {};
        StrToPStr(text, scratch, kPStrMaxLength + 1, StrSystemEncoding());
        PStrCopy(pascal, scratch);
        return kTicketOk;
    });
}

TicketStatus TicketItemGetCString(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key, char* buffer,
                                  uint32_t size) {
    return ReadTextThen(ticket, key, buffer, [&](ObjHeader* text) {
        const int32_t bufferSize = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
        return StrGetCString(text, buffer, bufferSize, StrSystemEncoding()) ? kTicketOk : kTicketValueOfOtherKind;
    });
}

TicketStatus TicketItemGetSInt32(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key,
                                 int32_t* value) {
    return ReadTextThen(ticket, key, value, [&](ObjHeader* text) {
        *value = StrGetIntValue(text);
        return kTicketOk;
    });
}

TicketStatus TicketItemGetUInt32(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key,
                                 uint32_t* value) {
    return ReadTextThen(ticket, key, value, [&](ObjHeader* text) {
        uint8_t pascal[kUnsignedTextBuffer] = {};
        StrGetPString(text, pascal, kUnsignedTextBuffer, StrSystemEncoding());
        *value = PStrDecimalToUInt(pascal);
        return kTicketOk;
    });
}

TicketStatus TicketItemGetReal(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key, double* value) {
    return ReadTextThen(ticket, key, value, [&](ObjHeader* text) {
        *value = StrGetDoubleValue(text);
        return kTicketOk;
    });
}

TicketStatus TicketItemGetData(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key,
                               ObjHeader** data) {
    return ReadTextThen(ticket, key, data, [&](ObjHeader* text) { return HexTextToData(text, data); });
}

TicketStatus TicketItemGetDataBytes(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key,
                                    uint8_t* buffer, uint32_t* length) {
    if (!length) {
        return kTicketBadParameter;
    }
    ObjHeader* data = nullptr;
    const TicketStatus status = TicketItemGetData(ticket, nullptr, nullptr, key, &data);
    if (status != kTicketOk) {
        return status;
    }
    const uint32_t available = DataGetLength(data);
    if (!buffer) {
        *length = available;
    } else {
        const uint32_t copied = available < *length ? available : *length;
        if (copied > 0) {
            std::memcpy(buffer, DataGetBytePtr(data), copied);
        }
        *length = copied;
    }
    ObjRelease(data);
    return kTicketOk;
}

TicketStatus TicketItemGetBoolean(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key,
                                  ObjHeader** boolean) {
    return ReadTextThen(ticket, key, boolean, [&](ObjHeader* text) {
        *boolean = ObjRetain(TextIsTrue(text) ? BoolTrue() : BoolFalse());
        return kTicketOk;
    });
}

TicketStatus TicketItemGetBooleanFlag(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key,
                                      uint8_t* flag) {
    return ReadTextThen(ticket, key, flag, [&](ObjHeader* text) {
        *flag = TextIsTrue(text) ? 1 : 0;
        return kTicketOk;
    });
}

TicketStatus TicketItemGetArray(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key,
                                ObjHeader** array) {
    return ReadContainer(ticket, key, ArrayTypeId(), array);
}

TicketStatus TicketItemGetDict(ObjHeader* ticket, const ObjHeader*, const ObjHeader*, ObjHeader* key,
                               ObjHeader** dict) {
    return ReadContainer(ticket, key, DictTypeId(), dict);
}
