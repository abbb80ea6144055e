// The built-in profiles. Their addresses are documentation addresses, so no real printer answers there.
#include "devsim/profiles.h"

namespace devsim {

DeviceBuilder profileV1() {
    DeviceBuilder builder;
    builder.version(1).model("SimPrinter-1").ip("192.0.2.11").port("USB001");
    return builder;
}

DeviceBuilder profileV2() {
    DeviceBuilder builder;
    builder.version(2)
        .model("SimPrinter-2")
        .ip("192.0.2.12")
        .ipx(0x00000050, {0x00, 0x00, 0x5E, 0x00, 0x00, 0x12})
        .port("USB002");
    return builder;
}

std::vector<DeviceBuilder> builtInNetwork() { return {profileV1(), profileV2()}; }

}  // namespace devsim
