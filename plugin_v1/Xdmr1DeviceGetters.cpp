// The version-1 device getters: one attribute read through the request layer into a 512-byte buffer,
// decoded by the status decoders, with the model rules of the model read and the printer state.
#include "plugin_v1/Xdmr1DeviceGetters.h"

#include <array>
#include <cstring>
#include <span>

#include "plugin_v1/Xdmr1Capabilities.h"
#include "plugin_v1/Xdmr1ModelRules.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"
#include "plugin_v1/Xdmr1StatusDecoders.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kOutOfMemory = -108;
constexpr size_t kReadBytes = 512;
constexpr uint8_t kRuleComponentSpace = 1;
constexpr uint8_t kRuleOnlineForced = 9;
constexpr uint8_t kManagementLevelFull = 4;

// One attribute's answer as the device gave it, in a buffer of the read's size.
class AttributeRead {
public:
    // Reads attribute id of object: the request layer's status (0 when it answered).
    int32_t Read(Xdmr1Session* session, uint32_t object, uint16_t id) {
        length_ = kReadBytes;
        const int32_t result = xdmr1ListAttributes(session, object, 1, &id, bytes_.data(), &length_, nullptr);
        if (result != 0) {
            length_ = 0;
        }
        return result;
    }
    // The answer's bytes: empty when the device left the attribute out.
    std::span<const uint8_t> bytes() const { return {bytes_.data(), length_}; }

private:
    std::array<uint8_t, kReadBytes> bytes_{};
    uint32_t length_ = 0;
};

// Reads the attribute and decodes it: the read's status, else the decoder's.
template <typename Decode>
int32_t ReadAndDecode(Xdmr1Session* session, uint32_t object, uint16_t id, Decode&& decode) {
    AttributeRead read;
    const int32_t result = read.Read(session, object, id);
    return result != 0 ? result : static_cast<int32_t>(decode(read.bytes()));
}

int32_t ReadPrinterModel(Xdmr1Session* session, uint8_t* model) {
    model[0] = 0;
    return ReadAndDecode(session, kXdmr1ClassPrinter, kXdmr1AttrPrinterModel,
                         [&](std::span<const uint8_t> bytes) { return xdmr1DecodePrinterModelName(bytes, model); });
}

// The two flags of a byte code list of class 501.
int32_t SheetSupport(Xdmr1Session* session, uint16_t id, uint8_t* first, uint8_t* second) {
    if (!session || !first || !second) {
        return kBadArgument;
    }
    *first = 0;
    *second = 0;
    return ReadAndDecode(session, kXdmr1ClassJobs, id, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeSheetSupport(bytes, id, first, second);
    });
}

}  // namespace

int32_t xdmr1GetComponentModel(void* record, uint8_t* pascalModel) {
    if (!record || !pascalModel) {
        return kBadArgument;
    }
    auto* session = static_cast<Xdmr1Session*>(record);
    int32_t result =
        ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrModelName,
                      [&](std::span<const uint8_t> bytes) { return xdmr1DecodeModelName(bytes, pascalModel); });
    if (result == 0 && xdmr1ModelRuleMatches(kRuleComponentSpace, pascalModel)) {
        uint32_t spaces = 0;
        result = ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrComponents,
                               [&](std::span<const uint8_t> bytes) { return xdmr1DecodeKvrdSpaces(bytes, &spaces); });
        if (result == 0) {
            xdmr1AppendSpaces(pascalModel, spaces);
        }
    }
    if (result == kXdmr1NotRead) {
        result = ReadPrinterModel(session, pascalModel);
    }
    return result;
}

int32_t xdmr1GetPrinterState(Xdmr1Session* session, uint8_t* stateByte1, uint8_t* stateByte2, uint8_t* online,
                             uint32_t* stateWord1, uint32_t* statusCode, uint32_t* stateWord2, uint32_t* detailCode,
                             uint8_t* panelMessage, uint8_t* panelMessage2) {
    if (!session || !stateByte1 || !stateByte2 || !online || !stateWord1 || !statusCode || !stateWord2 || !detailCode ||
        !panelMessage || !panelMessage2) {
        return kBadArgument;
    }
    Xdmr1ComponentState state;
    int32_t result = 0;
    if (session->modelName[0] == 0) {
        result = xdmr1GetComponentModel(session, session->modelName);
    }
    if (result == 0 && xdmr1HasStateAttribute(session, kXdmr1StateAttribute219)) {
        const bool forceOnline = xdmr1ModelRuleMatches(kRuleOnlineForced, session->modelName);
        result = ReadAndDecode(
            session, kXdmr1ClassDevice, kXdmr1AttrComponentState,
            [&](std::span<const uint8_t> bytes) { return xdmr1DecodeComponentState(bytes, forceOnline, &state); });
        if (result == 0) {
            result =
                ReadAndDecode(session, kXdmr1ClassPrinter, kXdmr1AttrPanelState, [&](std::span<const uint8_t> bytes) {
                    return xdmr1DecodePanelState(bytes, Xdmr1PanelUse::kPanelTextsOnly, &state);
                });
        }
    } else if (result == 0) {
        result = ReadAndDecode(session, kXdmr1ClassPrinter, kXdmr1AttrPanelState, [&](std::span<const uint8_t> bytes) {
            return xdmr1DecodePanelState(bytes, Xdmr1PanelUse::kWhole, &state);
        });
    }
    *stateByte1 = state.stateByte1;
    *stateByte2 = state.stateByte2;
    *online = state.online;
    *stateWord1 = state.stateWord1;
    *statusCode = state.statusCode;
    *stateWord2 = state.stateWord2;
    *detailCode = state.detailCode;
    std::memcpy(panelMessage, state.panelMessage, sizeof(state.panelMessage));
    std::memcpy(panelMessage2, state.panelMessage2, sizeof(state.panelMessage2));
    return result;
}

int32_t xdmr1GetDetailCodeList(Xdmr1Session* session, Handle codes, uint32_t* count) {
    if (!session || !codes || !count) {
        return kBadArgument;
    }
    *count = 0;
    if (!xdmr1HasStateAttribute(session, kXdmr1StateAttribute219)) {
        return 0;
    }
    uint32_t values[kXdmr1DetailCodesMax] = {};
    uint16_t listed = 0;
    const int32_t result = ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrComponentState,
                                         [&](std::span<const uint8_t> bytes) {
                                             return xdmr1DecodeDetailCodeList(bytes, values, &listed);
                                         });
    if (result != 0) {
        return result;
    }
    const uint32_t size = uint32_t{listed} * sizeof(uint32_t);
    if (HandleSetSize(codes, size) != 0 || !*codes) {
        return kOutOfMemory;
    }
    std::memcpy(*codes, values, size);
    *count = listed;
    return 0;
}

int32_t xdmr1GetMonitorFunctions(Xdmr1Session* session, uint16_t* bits) {
    if (!session || !bits) {
        return kBadArgument;
    }
    uint16_t found = 0;
    if (xdmr1ProbeStoreJobListing(session) != 0) {
        found |= kXdmr1MonitorStore;
    }
    if (xdmr1CanInterruptJob(session)) {
        found |= kXdmr1MonitorInterrupt;
    }
    if (xdmr1CanPromoteJob(session)) {
        found |= kXdmr1MonitorPromote;
    }
    if (xdmr1CanPauseResumeJob(session)) {
        found |= kXdmr1MonitorPauseResume;
    }
    if (xdmr1CanSetJobAttributes(session)) {
        found |= kXdmr1MonitorSetAttributes;
    }
    uint8_t fileBoxes = 0;
    const int32_t result = xdmr1SupportsFileBox(session, &fileBoxes);
    if (result == 0 && fileBoxes) {
        found |= kXdmr1MonitorFileBox;
    }
    *bits = found;
    return result;
}

int32_t xdmr1GetPlexSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second) {
    if (!session || !first || !second) {
        return kBadArgument;
    }
    *first = 0;
    *second = 0;
    return ReadAndDecode(session, kXdmr1ClassJobs, kXdmr1AttrPlex, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodePlexSupport(bytes, first, second);
    });
}

int32_t xdmr1GetSecuredSupport(Xdmr1Session* session, uint8_t* value) {
    if (!session || !value) {
        return kBadArgument;
    }
    *value = 0;
    return ReadAndDecode(session, kXdmr1ClassJobs, kXdmr1AttrSecured, [&](std::span<const uint8_t> bytes) {
        return xdmr1DecodeByteValue(bytes, kXdmr1AttrSecured, value);
    });
}

int32_t xdmr1GetManagementLevelSupport(Xdmr1Session* session, uint8_t* value) {
    if (!session || !value) {
        return kBadArgument;
    }
    *value = 0;
    uint8_t level = 0;
    const int32_t result = ReadAndDecode(session, kXdmr1ClassDevice, kXdmr1AttrManagementLevel,
                                         [&](std::span<const uint8_t> bytes) {
                                             return xdmr1DecodeByteValue(bytes, kXdmr1AttrManagementLevel, &level);
                                         });
    *value = result == 0 && level == kManagementLevelFull ? 1 : 0;
    return result;
}

int32_t xdmr1GetBindingPrintSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second) {
    return SheetSupport(session, kXdmr1AttrBindingPrint, first, second);
}

int32_t xdmr1GetBinderSheetSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second) {
    return SheetSupport(session, kXdmr1AttrBinderSheet, first, second);
}

int32_t xdmr1GetAdditionalSheetSupport(Xdmr1Session* session, uint8_t* first, uint8_t* second) {
    return SheetSupport(session, kXdmr1AttrAdditionalSheet, first, second);
}
