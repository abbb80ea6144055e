// The control answer, the request reads and the text conversions of the SetInfo and ControlInfo
// handlers.
#include "plugin_common/ControlKeys.h"

#include <cstring>

#include "plist/DataObject.h"
#include "plist/StringObject.h"
#include "platform/heap.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_common/TicketKeys.h"

namespace plugin {
namespace {

constexpr size_t kPascalMax = 255;

// Runs read(key string) with the key's string made for the call: -50 for a null ticket, key or out,
// -108 when the string cannot be made.
template <class Read>
intptr_t WithKey(ObjHeader* request, const char* key, const void* out, Read&& read) {
    if (!request || !key || !out) {
        return kTicketBadParameter;
    }
    ObjHeader* keyString = StrCreateWithCString(ObjDefaultAllocator(), key, StrSystemEncoding());
    if (!keyString) {
        return kTicketOutOfMemory;
    }
    const intptr_t status = read(keyString);
    ObjRelease(keyString);
    return status;
}

}  // namespace

intptr_t WriteControlResult(ObjHeader* answer, int32_t status) {
    const int32_t value = static_cast<int16_t>(static_cast<uint16_t>(status & 0xFFFF));
    return WriteSInt32Array(answer, kKeyControlResult, &value, 1);
}

SInt32List::~SInt32List() {
    if (values_) {
        WipeSecret(*values_, static_cast<size_t>(count_) * 4);
        HandleDispose(values_);
    }
}

uint32_t SInt32List::at(uint32_t i) const { return platform::LoadU32LE(*values_, static_cast<size_t>(i) * 4); }

const uint32_t* SInt32List::data() const {
    return count_ ? reinterpret_cast<const uint32_t*>(static_cast<const void*>(*values_)) : nullptr;
}

uint32_t* SInt32List::data() {
    return count_ ? reinterpret_cast<uint32_t*>(static_cast<void*>(*values_)) : nullptr;
}

intptr_t ReadSInt32List(ObjHeader* request, const char* key, SInt32List* list) {
    return WithKey(request, key, list, [&](ObjHeader* keyString) -> intptr_t {
        Handle values = nullptr;
        uint32_t count = 0;
        const TicketStatus status = TicketGetSInt32Array(request, keyString, &values, &count);
        if (status != kTicketOk) {
            if (values) {
                HandleDispose(values);
            }
            return status;
        }
        if (*list->handleSlot()) {
            WipeSecret(**list->handleSlot(), static_cast<size_t>(list->count()) * 4);
            HandleDispose(*list->handleSlot());
        }
        *list->handleSlot() = values;
        *list->countSlot() = count;
        return 0;
    });
}

intptr_t ReadText(ObjHeader* request, const char* key, ObjHeader** text) {
    return WithKey(request, key, text,
                   [&](ObjHeader* keyString) -> intptr_t { return TicketGetString(request, keyString, text); });
}

intptr_t ReadData(ObjHeader* request, const char* key, ObjHeader** data) {
    return WithKey(request, key, data,
                   [&](ObjHeader* keyString) -> intptr_t { return TicketGetData(request, keyString, data); });
}

intptr_t ReadTriState(ObjHeader* request, const char* key, TriState* value) {
    return WithKey(request, key, value,
                   [&](ObjHeader* keyString) -> intptr_t { return TicketGetTriBool(request, keyString, value); });
}

bool TextToPascal(const ObjHeader* text, uint8_t* pascal) {
    if (!pascal) {
        return false;
    }
    pascal[0] = 0;
    if (!text) {
        return false;
    }
    const StrRange whole{0, static_cast<int32_t>(StrGetLength(text))};
    const int32_t length = StrGetBytes(text, whole, StrSystemEncoding(), 0, false, nullptr, 0, nullptr);
    if (length <= 0) {
        return false;
    }
    auto* bytes = static_cast<uint8_t*>(platform::HeapAllocZeroed(static_cast<size_t>(length)));
    if (!bytes) {
        return false;
    }
    int32_t used = 0;
    StrGetBytes(text, whole, StrSystemEncoding(), 0, false, bytes, length, &used);
    const bool made = used > 0 && PStrCopyBounded(pascal, bytes, static_cast<size_t>(used), kPascalMax) > 0;
    platform::HeapFree(bytes);
    return made;
}

void DataToPascal(const ObjHeader* data, uint8_t* pascal) {
    if (!pascal) {
        return;
    }
    pascal[0] = 0;
    const uint8_t* bytes = data ? DataGetBytePtr(data) : nullptr;
    const uint32_t length = data ? DataGetLength(data) : 0;
    const size_t taken = bytes ? (length < kPascalMax ? length : kPascalMax) : 0;
    if (taken) {
        std::memcpy(pascal + 1, bytes, taken);
    }
    pascal[0] = static_cast<uint8_t>(taken);
}

bool AllDecimalDigits(const uint8_t* pascal) {
    if (!pascal) {
        return false;
    }
    for (uint8_t i = 1; i <= pascal[0]; ++i) {
        if (pascal[i] < '0' || pascal[i] > '9') {
            return false;
        }
    }
    return true;
}

bool ParseDecimalU32(const uint8_t* pascal, uint32_t* value) {
    if (!value) {
        return false;
    }
    *value = 0;
    if (!pascal || pascal[0] == 0 || !AllDecimalDigits(pascal)) {
        return false;
    }
    uint64_t number = 0;
    for (uint8_t i = 1; i <= pascal[0]; ++i) {
        number = number * 10 + static_cast<uint64_t>(pascal[i] - '0');
        if (number > 0xFFFFFFFFu) {
            return false;
        }
    }
    *value = static_cast<uint32_t>(number);
    return true;
}

void WipeSecret(void* bytes, size_t length) {
    volatile uint8_t* cursor = static_cast<volatile uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        cursor[i] = 0;
    }
}

}  // namespace plugin
