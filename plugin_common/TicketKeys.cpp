// Key probes and text answers of the plug-ins, over the ticket accessors of "Quellan.krvagent".
#include "plugin_common/TicketKeys.h"

#include <cstring>

#include "plist/ArrayObject.h"
#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/MemHandle.h"
#include "plist/StringObject.h"
#include "plist/TicketAnswers.h"
#include "plist/TicketItems.h"
#include "plist/ValueUtil.h"
#include "plugin_common/OwnString.h"

namespace plugin {
namespace {

constexpr char kUnknownText[] = "UNKNOWN";

intptr_t Probe(ObjHeader* request, ObjHeader* key, KeyType type) {
    switch (type) {
        case KeyType::kText: {
            ObjHeader* string = nullptr;  // the ticket's own: no reference
            return TicketGetString(request, key, &string);
        }
        case KeyType::kSInt32: {
            int32_t value = 0;
            return TicketGetSInt32(request, key, &value);
        }
        case KeyType::kTriState: {
            TriState value = kTriUnknown;
            return TicketGetTriBool(request, key, &value);
        }
        case KeyType::kArray: {
            ObjHeader* array = nullptr;
            const TicketStatus status = TicketGetArray(request, key, &array);
            if (array) {
                ArrayReleaseDeep(array);
            }
            return status;
        }
        case KeyType::kSInt32Array: {
            Handle values = nullptr;
            uint32_t count = 0;
            const TicketStatus status = TicketGetSInt32Array(request, key, &values, &count);
            if (values) {
                HandleDispose(values);
            }
            return status;
        }
        case KeyType::kData: {
            ObjHeader* data = nullptr;
            const TicketStatus status = TicketGetData(request, key, &data);
            if (data) {
                ObjRelease(data);
            }
            return status;
        }
        case KeyType::kClass: {
            ObjHeader* dict = nullptr;
            const TicketStatus status = TicketGetClass(request, key, &dict);
            if (dict) {
                DictReleaseDeep(dict, 1);
            }
            return status;
        }
    }
    return kTicketBadParameter;
}

intptr_t WriteString(ObjHeader* answer, const char* key, ObjHeader* value) {
    const OwnString keyString(key);
    intptr_t result = kNoAnswerString;
    if (keyString.get() && value) {
        result = TicketSetString(answer, keyString.get(), value);
    }
    if (value) {
        ObjRelease(value);
    }
    return result;
}

// Runs write(key string) for a typed answer: -50 for a null ticket or key, -108 when the key's string
// cannot be made.
template <class Write>
intptr_t WriteTyped(ObjHeader* answer, const char* key, Write&& write) {
    if (!answer || !key) {
        return kTicketBadParameter;
    }
    const OwnString keyString(key);
    return keyString.get() ? write(keyString.get()) : kTicketOutOfMemory;
}

constexpr char kFailureText[] = "FAILURE";
constexpr uint8_t kByteFalse = 0;
constexpr uint8_t kByteTrue = 1;

}  // namespace

intptr_t ProbeKey(ObjHeader* request, const char* key, KeyType type) {
    if (!request || !key) {
        return kTicketBadParameter;
    }
    const OwnString keyString(key);
    if (!keyString.get()) {
        return kTicketOutOfMemory;
    }
    return Probe(request, keyString.get(), type);
}

intptr_t WritePascalText(ObjHeader* answer, const char* key, const uint8_t* pascal, EmptyText empty) {
    if (!answer || !key || !pascal) {
        return kTicketBadParameter;
    }
    if (pascal[0] == 0 && empty == EmptyText::kUnknown) {
        return WriteText(answer, key, kUnknownText, EmptyText::kAsIs);
    }
    return WriteString(answer, key, StrCreateWithPString(ObjDefaultAllocator(), pascal, StrSystemEncoding()));
}

intptr_t WriteText(ObjHeader* answer, const char* key, const char* text, EmptyText empty) {
    if (!answer || !key || !text) {
        return kTicketBadParameter;
    }
    if (text[0] == '\0' && empty == EmptyText::kUnknown) {
        text = kUnknownText;
    }
    return WriteString(answer, key, StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding()));
}

intptr_t WriteTriStateByte(ObjHeader* answer, const char* key, uint8_t value) {
    const TriState state = value == kByteTrue ? kTriTrue : value == kByteFalse ? kTriFalse : kTriUnknown;
    return WriteTriState(answer, key, state);
}

intptr_t WriteTriState(ObjHeader* answer, const char* key, TriState value) {
    return WriteTyped(answer, key, [&](ObjHeader* keyString) { return TicketSetTriBool(answer, keyString, value); });
}

intptr_t WriteSInt32(ObjHeader* answer, const char* key, int32_t value) {
    return WriteTyped(answer, key, [&](ObjHeader* keyString) { return TicketSetSInt32(answer, keyString, value); });
}

intptr_t WriteSInt32Array(ObjHeader* answer, const char* key, const int32_t* values, uint32_t count) {
    if (!values && count != 0) {
        return kTicketBadParameter;
    }
    return WriteTyped(answer, key,
                      [&](ObjHeader* keyString) { return TicketSetSInt32Array(answer, keyString, values, count); });
}

intptr_t WriteConstTextArray(ObjHeader* answer, const char* key, const char* const* texts, uint32_t count) {
    if (!texts && count != 0) {
        return kTicketBadParameter;
    }
    return WriteTyped(answer, key, [&](ObjHeader* keyString) -> TicketStatus {
        // Constant strings: the array needs no references of its own.
        ObjHeader* array = ArrayCreateMutable(ObjDefaultAllocator(), 0, nullptr);
        bool made = array != nullptr;
        for (uint32_t i = 0; made && i < count; ++i) {
            ObjHeader* text = ObjConstString(texts[i]);
            made = text && ArrayAppend(array, text);
        }
        const TicketStatus status = made ? TicketSetArray(answer, keyString, array) : kTicketOutOfMemory;
        if (array) {
            ObjRelease(array);
        }
        return status;
    });
}

intptr_t WriteFailure(ObjHeader* answer, const char* key, FailureForm form) {
    switch (form) {
        case FailureForm::kTriState:
            return WriteTriState(answer, key, kTriFailure);
        case FailureForm::kSInt32:
            return WriteSInt32(answer, key, kFailureSInt32);
        case FailureForm::kText:
            return WriteText(answer, key, kFailureText, EmptyText::kAsIs);
    }
    return kTicketBadParameter;
}

}  // namespace plugin

namespace plugin {
namespace {

// Runs write(creator string, key string): -50 for a null ticket or key, 15851 when a string cannot be
// made.
template <class Write>
intptr_t WriteAs(ObjHeader* answer, const char* creator, const char* key, Write&& write) {
    if (!answer || !key) {
        return kTicketBadParameter;
    }
    const OwnString keyString(key);
    const OwnString creatorString(creator ? creator : nullptr);
    ObjHeader* creatorObject = creator ? creatorString.get() : TicketAgentCreator();
    if (!keyString.get() || !creatorObject) {
        return kNoAnswerString;
    }
    return write(creatorObject, keyString.get());
}

// The strings made for one array answer, released with it.
class StringArray {
public:
    StringArray() : array_(ArrayCreateMutable(ObjDefaultAllocator(), 0, nullptr)) {}
    ~StringArray() {
        if (!array_) {
            return;
        }
        const uint32_t count = ArrayGetCount(array_);
        for (uint32_t i = 0; i < count; ++i) {
            ObjRelease(ArrayGetValueAt(array_, static_cast<int32_t>(i)));
        }
        ObjRelease(array_);
    }
    StringArray(const StringArray&) = delete;
    StringArray& operator=(const StringArray&) = delete;
    // Takes the string (null: false).
    bool Add(ObjHeader* string) {
        if (!string) {
            return false;
        }
        if (!array_ || !ArrayAppend(array_, string)) {
            ObjRelease(string);
            return false;
        }
        return true;
    }
    ObjHeader* get() const { return array_; }

private:
    ObjHeader* array_;
};

}  // namespace

intptr_t WriteTextArray(ObjHeader* answer, const char* creator, const char* key, const char* const* texts,
                        uint32_t count) {
    if (!texts && count != 0) {
        return kTicketBadParameter;
    }
    return WriteAs(answer, creator, key, [&](ObjHeader* creatorObject, ObjHeader* keyString) -> intptr_t {
        return TicketItemSetCStringArray(answer, creatorObject, keyString, texts, count, 0);
    });
}

intptr_t WritePascalTextArray(ObjHeader* answer, const char* creator, const char* key, const uint8_t* const* texts,
                              uint32_t count) {
    if (!texts && count != 0) {
        return kTicketBadParameter;
    }
    return WriteAs(answer, creator, key, [&](ObjHeader* creatorObject, ObjHeader* keyString) -> intptr_t {
        StringArray strings;
        if (!strings.get()) {
            return kNoAnswerString;
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (!strings.Add(StrCreateWithPString(ObjDefaultAllocator(), texts[i], StrSystemEncoding()))) {
                return kNoAnswerString;
            }
        }
        return TicketItemSetArray(answer, creatorObject, keyString, strings.get(), 0);
    });
}

intptr_t WriteData(ObjHeader* answer, const char* creator, const char* key, const uint8_t* bytes, uint32_t length) {
    if (!bytes && length != 0) {
        return kTicketBadParameter;
    }
    return WriteAs(answer, creator, key, [&](ObjHeader* creatorObject, ObjHeader* keyString) -> intptr_t {
        return TicketItemSetDataBytes(answer, creatorObject, keyString, bytes, length, 0);
    });
}

}  // namespace plugin

namespace plugin {

intptr_t WriteWordDataArray(ObjHeader* answer, const char* key, const uint16_t* words, uint32_t count) {
    if (!words && count != 0) {
        return kTicketBadParameter;
    }
    return WriteTyped(answer, key, [&](ObjHeader* keyString) -> TicketStatus {
        StringArray items;  // releases the data objects it holds with the array
        if (!items.get()) {
            return kTicketOutOfMemory;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(words[i] & 0xFF), static_cast<uint8_t>(words[i] >> 8)};
            if (!items.Add(DataCreate(ObjDefaultAllocator(), bytes, sizeof bytes))) {
                return kTicketOutOfMemory;
            }
        }
        return TicketSetArray(answer, keyString, items.get());
    });
}

intptr_t ReadSInt32(ObjHeader* request, const char* key, int32_t* value) {
    *value = 0;
    if (!request || !key) {
        return kTicketBadParameter;
    }
    const OwnString keyString(key);
    if (!keyString.get()) {
        return kTicketOutOfMemory;
    }
    int32_t read = 0;
    const TicketStatus status = TicketGetSInt32(request, keyString.get(), &read);
    if (status == 0) {
        *value = read;
    }
    return status;
}

}  // namespace plugin

namespace plugin {
namespace {

// One dictionary of an array answer, its values each carrying the builder's reference besides the
// dictionary's (released with DictReleaseDeep, keys not). Null when a value cannot be made.
ObjHeader* MakeDict(const DictValue* values, uint32_t count) {
    ObjHeader* dict = DictCreateMutable(ObjDefaultAllocator(), 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
    bool made = dict != nullptr;
    for (uint32_t i = 0; made && i < count; ++i) {
        const DictValue& value = values[i];
        const OwnString keyString(value.key);
        if (!keyString.get()) {
            made = false;
            break;
        }
        if (value.kind == DictValue::Kind::kSInt32) {
            made = DictSetSInt32(dict, keyString.get(), value.number) == kTicketOk;
            continue;
        }
        ObjHeader* data = DataCreate(ObjDefaultAllocator(), value.bytes, value.length);
        made = data && DictSetData(dict, keyString.get(), data) == kTicketOk;
        if (data) {
            ObjRelease(data);
        }
    }
    if (!made && dict) {
        DictReleaseDeep(dict, 0);
        dict = nullptr;
    }
    return dict;
}

}  // namespace

intptr_t WriteDictArray(ObjHeader* answer, const char* key, const DictValue* values, uint32_t valuesPerDict,
                        uint32_t dictCount) {
    const uint64_t total = static_cast<uint64_t>(valuesPerDict) * dictCount;
    if (!values && total != 0) {
        return kTicketBadParameter;
    }
    for (uint64_t i = 0; i < total; ++i) {
        if (!values[i].key || (values[i].kind == DictValue::Kind::kData && !values[i].bytes && values[i].length)) {
            return kTicketBadParameter;
        }
    }
    return WriteTyped(answer, key, [&](ObjHeader* keyString) -> TicketStatus {
        // The array holds no references of its own: each dictionary keeps the one it was made with.
        ObjHeader* array = ArrayCreateMutable(ObjDefaultAllocator(), 0, nullptr);
        bool made = array != nullptr;
        for (uint32_t i = 0; made && i < dictCount; ++i) {
            ObjHeader* dict = MakeDict(values + static_cast<size_t>(i) * valuesPerDict, valuesPerDict);
            made = dict && ArrayAppend(array, dict);
            if (dict && !made) {
                DictReleaseDeep(dict, 0);
            }
        }
        const TicketStatus status = made ? TicketSetArray(answer, keyString, array) : kTicketOutOfMemory;
        if (array) {
            ArrayReleaseDeep(array);
        }
        return status;
    });
}

}  // namespace plugin
