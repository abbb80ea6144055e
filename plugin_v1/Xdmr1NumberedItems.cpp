// The version-1 numbered-item readers: no numbered item is asked yet; the state comes from its
// attributes.
#include "plugin_v1/Xdmr1NumberedItems.h"

#include "plugin_common/Fold.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr int32_t kNotSupported = 7;

}  // namespace

int32_t xdmr1ReadModelByNumber(Xdmr1Session* session, uint8_t* pascalModel) {
    if (!session || !pascalModel) {
        return kBadArgument;
    }
    pascalModel[0] = 0;
    return kNotSupported;
}

int32_t xdmr1ReadStateByNumber(Xdmr1Session* session, uint8_t* stateByte1, uint8_t* stateByte2, uint8_t* online,
                               uint32_t* detailCode, uint8_t* panelMessage, uint8_t* panelMessage2) {
    if (!session || !stateByte1 || !stateByte2 || !online || !detailCode || !panelMessage || !panelMessage2) {
        return kBadArgument;
    }
    uint32_t stateWord1 = 0;
    uint32_t statusCode = 0;
    uint32_t stateWord2 = 0;
    const int32_t result = xdmr1GetPrinterState(session, stateByte1, stateByte2, online, &stateWord1, &statusCode,
                                                &stateWord2, detailCode, panelMessage, panelMessage2);
    return plugin::IsBenignResult(result) ? 0 : result;
}

int32_t xdmr1ReadPlexByNumber(Xdmr1Session* session, uint8_t* first, uint8_t* second) {
    if (!session || !first || !second) {
        return kBadArgument;
    }
    *first = 0;
    *second = 0;
    return kNotSupported;
}

int32_t xdmr1ReadHardDiskByNumber(Xdmr1Session* session, uint8_t* present, uint32_t* totalSize,
                                  uint32_t* availableSize, uint32_t* location) {
    if (!session || !present || !totalSize || !availableSize || !location) {
        return kBadArgument;
    }
    *present = 0;
    *totalSize = 0;
    *availableSize = 0;
    *location = 0;
    return kNotSupported;
}

int32_t xdmr1ReadMemoryByNumber(Xdmr1Session* session, uint8_t* present, uint32_t* total, uint32_t* ramSize,
                                uint32_t* expansionSize, uint32_t* graphicsSize, uint32_t* otherGraphicsSize) {
    if (!session || !present || !total || !ramSize || !expansionSize || !graphicsSize || !otherGraphicsSize) {
        return kBadArgument;
    }
    *present = 0;
    *total = *ramSize = *expansionSize = *graphicsSize = *otherGraphicsSize = 0;
    return kNotSupported;
}

int32_t xdmr1ReadNamedOptions(Xdmr1Session* session, uint32_t* bufferSize, uint32_t* spoolMemory, uint8_t* ripOnce,
                              uint8_t* formMemory) {
    if (!session || !bufferSize || !spoolMemory || !ripOnce || !formMemory) {
        return kBadArgument;
    }
    *bufferSize = *spoolMemory = 0;
    *ripOnce = *formMemory = 0;
    return kNotSupported;
}

int32_t xdmr1ReadFontsByNumber(Xdmr1Session* session, uint32_t* fontBits) {
    if (!session || !fontBits) {
        return kBadArgument;
    }
    *fontBits = 0;
    return kNotSupported;
}

int32_t xdmr1ReadTraysByNumber(Xdmr1Session* session, Handle list, uint32_t* count) {
    if (!session || !list || !count) {
        return kBadArgument;
    }
    *count = 0;
    return kNotSupported;
}

int32_t xdmr1ReadBinsByNumber(Xdmr1Session* session, Handle list, uint32_t* count) {
    if (!session || !list || !count) {
        return kBadArgument;
    }
    *count = 0;
    return kNotSupported;
}

int32_t xdmr1ReadFinishingByNumber(Xdmr1Session* session, uint32_t* bits) {
    if (!session || !bits) {
        return kBadArgument;
    }
    *bits = 0;
    return kNotSupported;
}

int32_t xdmr1ReadCalibrationByNumber(Xdmr1Session* session, Handle, Handle, Handle, Handle) {
    return session ? kNotSupported : kBadArgument;
}
