// The version-1 device getters: the model-name reader, reading one attribute of the device class
// through the wrapper's attribute list.
#include "plugin_v1/Xdmr1DeviceGetters.h"

#include <algorithm>
#include <cstring>

#include "WrapXdmr/XdmrWrapOps.h"
#include "platform/bytes.h"
#include "plugin_common/Fold.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr uint32_t kClassDevice = 101;
constexpr uint16_t kAttrComponentModel = 1056;
constexpr uint8_t kListingFirst = 1;
constexpr size_t kModelTextOffset = 4;  // after the u16 id and the u16 character-set code
constexpr size_t kModelMax = 255;

}  // namespace

int32_t xdmr1GetComponentModel(void* session, uint8_t* pascalModel) {
    if (!session || !pascalModel) {
        return kBadArgument;
    }
    static constexpr uint32_t kControl[2] = {0, 0};
    const uint16_t ids[1] = {kAttrComponentModel};
    XdmrWrapListAttributesRequest request{};
    request.state = kListingFirst;
    request.object = kClassDevice;
    request.idCount = 1;
    request.ids = ids;
    XdmrWrapListAttributesAnswer answer{};
    const XdmrStatus status =
        xdmrWrapListAttributes(static_cast<const XdmrWrapSession*>(session), kControl, &request, &answer);
    if (status != kXdmrSuccess) {
        xdmrWrapFree(answer.block);
        return static_cast<int32_t>(plugin::WidenStatus(status));
    }
    int32_t result = kXdmr1NotRead;
    const uint8_t* data = answer.read;
    if (data && answer.attributeCount > 0 && answer.length > kModelTextOffset &&
        platform::LoadU16LE(data, 0) == kAttrComponentModel &&
        size_t{data[kModelTextOffset]} <= answer.length - kModelTextOffset - 1) {
        const size_t length = std::min<size_t>(data[kModelTextOffset], kModelMax);
        pascalModel[0] = static_cast<uint8_t>(length);
        std::memcpy(pascalModel + 1, data + kModelTextOffset + 1, length);
        result = 0;
    }
    xdmrWrapFree(answer.block);
    return result;
}

int32_t xdmr1GetPrinterState(void* session, uint8_t* stateByte1, uint8_t* stateByte2, uint8_t* online,
                             uint32_t* stateWord1, uint32_t* statusCode, uint32_t* stateWord2, uint32_t* detailCode,
                             uint8_t* panelMessage, uint8_t* panelMessage2) {
    if (!session || !stateByte1 || !stateByte2 || !online || !stateWord1 || !statusCode || !stateWord2 ||
        !detailCode || !panelMessage || !panelMessage2) {
        return kBadArgument;
    }
    *stateByte1 = 1;
    *stateByte2 = 0;
    *online = 1;
    *stateWord1 = 2;
    *statusCode = 0;
    *stateWord2 = 2;
    *detailCode = 0;
    panelMessage[0] = 0;
    panelMessage2[0] = 0;
    return 0;
}
