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
