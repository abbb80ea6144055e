// The version-2 device getters: the model-name reader, reading one attribute of the device class
// through the wrapper's Get2.
#include "plugin_v2/Xdmr2DeviceGetters.h"

#include <algorithm>
#include <cstring>

#include "WrapXdmr/XdmrWrapComposite.h"
#include "platform/bytes.h"

namespace {

constexpr int32_t kBadArgument = -50;
constexpr uint32_t kClassDevice = 101;
constexpr uint16_t kAttrComponentModel = 1056;
// The reply size the plug-in asks Get2 for.
constexpr uint16_t kGet2MaxSize = 492;
// The Get2 answer of one object and one attribute: u32 handle, u16 attribute count, u16 id, u16 length,
// then the value: u16 character-set code and the Pascal string.
constexpr size_t kCountOffset = 4;
constexpr size_t kIdOffset = 6;
constexpr size_t kLengthOffset = 8;
constexpr size_t kModelTextOffset = 12;
constexpr size_t kModelMax = 32;

}  // namespace

int32_t xdmr2GetComponentModel(void* session, uint8_t* pascalModel) {
    if (!session || !pascalModel) {
        return kBadArgument;
    }
    static constexpr uint32_t kControl[2] = {0, 0};
    const uint32_t objects[1] = {kClassDevice};
    const uint16_t ids[1] = {kAttrComponentModel};
    XdmrWrapGet2Request request{};
    request.maxSize = kGet2MaxSize;
    request.objectCount = 1;
    request.objects = objects;
    request.attributeCount = 1;
    request.ids = ids;
    XdmrWrapCountedAnswer answer{};
    const XdmrStatus status = xdmrWrapGet2(static_cast<const XdmrWrapSession*>(session), kControl, &request, &answer);
    if (status != kXdmrSuccess) {
        xdmrWrapFree(answer.block);
        return status;
    }
    int32_t result = kXdmr2NotRead;
    const uint8_t* data = answer.read;
    if (data && answer.count > 0 && answer.length > kModelTextOffset &&
        platform::LoadU16LE(data, kCountOffset) > 0 && platform::LoadU16LE(data, kIdOffset) == kAttrComponentModel &&
        platform::LoadU16LE(data, kLengthOffset) <= answer.length - kLengthOffset - 2 &&
        size_t{data[kModelTextOffset]} <= answer.length - kModelTextOffset - 1) {
        const size_t length = std::min<size_t>(data[kModelTextOffset], kModelMax);
        pascalModel[0] = static_cast<uint8_t>(length);
        std::memcpy(pascalModel + 1, data + kModelTextOffset + 1, length);
        result = 0;
    }
    xdmrWrapFree(answer.block);
    return result;
}
