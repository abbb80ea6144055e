// The version-1 device getters. The model-name reader has no request layer to read through yet and
// answers that the name was not read.
#include "plugin_v1/Xdmr1DeviceGetters.h"

namespace {

constexpr int32_t kBadArgument = -50;

}  // namespace

int32_t xdmr1GetComponentModel(void* session, uint8_t* pascalModel) {
    if (!session || !pascalModel) {
        return kBadArgument;
    }
    return kXdmr1NotRead;
}
