// The version-1 numbered-item readers: no request yet, 7 for every family.
#include "plugin_v1/Xdmr1NumberedItems.h"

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
    return kNotSupported;
}

int32_t xdmr1ReadPlexByNumber(Xdmr1Session* session, uint8_t* first, uint8_t* second) {
    if (!session || !first || !second) {
        return kBadArgument;
    }
    *first = 0;
    *second = 0;
    return kNotSupported;
}
