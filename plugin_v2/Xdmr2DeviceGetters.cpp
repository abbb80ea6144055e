// The version-2 device getters over the request layer's attribute read and the status decoders.
#include "plugin_v2/Xdmr2DeviceGetters.h"

#include <cstring>

#include "platform/bytes.h"
#include "plugin_common/CodeLists.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"
#include "plugin_v2/Xdmr2StatusDecoders.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr uint32_t kClassDevice = 101;
constexpr uint32_t kClassJobs = 501;
constexpr uint32_t kClassPrinter = 601;
constexpr uint16_t kAttrComponentModel = 1056;
constexpr uint16_t kAttrPrinterState = 282;
constexpr uint16_t kAttrPlex = 2058;
constexpr uint16_t kAttrSecured = 161;
constexpr uint16_t kAttrManagementLevel = 115;
constexpr uint16_t kAttrBindingPrint = 2185;
constexpr uint8_t kManagementLevelFull = 4;
constexpr uint8_t kManagementLevelLowest = 1;
constexpr uint8_t kManagementLevelHighestPartial = 3;

// The getter frame: the answer handle, the attribute read, the decoder over the bytes the read gave
// (an answer without entries is the attribute left out: 9), the handle disposed.
template <class Decode>
int32_t ReadAttribute(Xdmr2Session* session, uint32_t object, uint16_t id, Decode&& decode) {
    Handle handle = HandleNewClear(xdmr2GetPacketSize(session->binding));
    if (!handle) {
        return kOutOfMemory;
    }
    uint32_t size = 0;
    uint32_t count = 0;
    int32_t result = xdmr2GetAttributes(session, object, 1, &id, handle, &size, &count);
    if (result == 0) {
        result = count == 0 || size == 0 ? kXdmr2NotRead : decode(static_cast<const uint8_t*>(*handle), size);
    }
    HandleDispose(handle);
    return result;
}

}  // namespace

int32_t xdmr2GetComponentModel(void* record, uint8_t* pascalModel) {
    if (!record || !pascalModel) {
        return kBadArgument;
    }
    pascalModel[0] = 0;
    auto* session = static_cast<Xdmr2Session*>(record);
    return ReadAttribute(session, kClassDevice, kAttrComponentModel, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeComponentModel(bytes, size, pascalModel);
    });
}

int32_t xdmr2GetPrinterState(Xdmr2Session* session, uint8_t* state, uint8_t* reason, uint8_t* online,
                             uint32_t* detailCode) {
    const Xdmr2PrinterState defaults;
    if (state) {
        *state = defaults.state;
    }
    if (reason) {
        *reason = defaults.reason;
    }
    if (online) {
        *online = defaults.online;
    }
    if (detailCode) {
        *detailCode = defaults.detailCode;
    }
    if (!session) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassPrinter, kAttrPrinterState, [&](const uint8_t* bytes, uint32_t size) {
        Xdmr2PrinterState read;
        const int32_t result = xdmr2DecodePrinterState(bytes, size, &read);
        if (result == 0) {
            if (state) {
                *state = read.state;
            }
            if (reason) {
                *reason = read.reason;
            }
            if (online) {
                *online = read.online;
            }
            if (detailCode) {
                *detailCode = read.detailCode;
            }
        }
        return result;
    });
}

int32_t xdmr2GetDetailCodeList(Xdmr2Session* session, Handle codes, uint32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!session || !codes || !count) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassPrinter, kAttrPrinterState, [&](const uint8_t* bytes, uint32_t size) {
        Xdmr2PrinterState read;
        const int32_t result = xdmr2DecodePrinterState(bytes, size, &read);
        if (result != 0) {
            return result;
        }
        const uint32_t length = uint32_t{read.codeCount} * sizeof(uint32_t);
        if (HandleSetSize(codes, length) != kMemNoError || (length != 0 && !*codes)) {
            return kOutOfMemory;
        }
        if (length != 0) {
            std::memcpy(*codes, read.codes, length);
        }
        *count = read.codeCount;
        return 0;
    });
}

int32_t xdmr2GetPlexSupport(Xdmr2Session* session, uint8_t* first, uint8_t* second) {
    if (first) {
        *first = 0;
    }
    if (second) {
        *second = 0;
    }
    if (!session || !first || !second) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassJobs, kAttrPlex, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodePlexSupport(bytes, size, first, second);
    });
}

int32_t xdmr2GetSecuredSupport(Xdmr2Session* session, uint8_t* value) {
    if (value) {
        *value = 0;
    }
    if (!session || !value) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassJobs, kAttrSecured, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeByteValue(bytes, size, kAttrSecured, value);
    });
}

int32_t xdmr2GetManagementLevelSupport(Xdmr2Session* session, uint8_t* value) {
    if (value) {
        *value = 0;
    }
    if (!session || !value) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassDevice, kAttrManagementLevel, [&](const uint8_t* bytes, uint32_t size) {
        uint8_t level = 0;
        const int32_t result = xdmr2DecodeByteValue(bytes, size, kAttrManagementLevel, &level);
        if (result == 0 && level == kManagementLevelFull) {
            *value = 1;
        } else if (result == 0 && level >= kManagementLevelLowest && level <= kManagementLevelHighestPartial) {
            *value = 0;
        }
        return result;
    });
}

int32_t xdmr2GetBindingPrintSupport(Xdmr2Session* session, uint8_t* first, uint8_t* second) {
    if (first) {
        *first = 0;
    }
    if (second) {
        *second = 0;
    }
    if (!session || !first || !second) {
        return kBadArgument;
    }
    return ReadAttribute(session, kClassJobs, kAttrBindingPrint, [&](const uint8_t* bytes, uint32_t size) {
        return xdmr2DecodeBindingPrintSupport(bytes, size, first, second);
    });
}

namespace {

constexpr uint16_t kAttrServices = 1002;
constexpr uint16_t kClassServices = 1002;
constexpr uint8_t kListKindContained = 23;
constexpr uint32_t kContainerFileBoxes = 4033;
constexpr int32_t kNoSuchService = 8;

}  // namespace

int32_t xdmr2SupportsFileBox(Xdmr2Session* session, uint8_t* supported) {
    if (supported) {
        *supported = 0;
    }
    if (!session || !supported) {
        return kBadArgument;
    }
    bool listed = false;
    int32_t result = ReadAttribute(session, kClassDevice, kAttrServices, [&](const uint8_t* bytes, uint32_t size) {
        if (size < 2 || platform::LoadU16LE(bytes, 0) != kAttrServices) {
            return kXdmr2NotRead;
        }
        listed = plugin::CodeListHas(bytes, size, plugin::CodeListForm::kFlagged, kClassServices);
        return 0;
    });
    if (result != 0) {
        return result;
    }
    if (!listed) {
        return kNoSuchService;
    }
    Handle handles = HandleNewClear(xdmr2GetPacketSize(session->binding));
    if (!handles) {
        return kOutOfMemory;
    }
    uint32_t size = 0;
    uint32_t count = 0;
    result = xdmr2ListObjects2Paged(session, kClassServices, kListKindContained, kContainerFileBoxes, 0, handles,
                                    &size, &count);
    HandleDispose(handles);
    if (result == 0 && count > 0) {
        *supported = 1;
    }
    return result;
}
