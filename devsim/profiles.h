// The built-in device profiles: a version-1 and a version-2 simulated printer, bindable at an IP address
// and a local port and found by discovery.
#pragma once

#include <cstdint>
#include <vector>

#include "devsim/device.h"

namespace devsim {

// Version 1, "SimPrinter-1", at 192.0.2.11 and local port "USB001".
DeviceBuilder profileV1();
// The two device forms of profileV2 (class 1015 in container 4037).
inline constexpr uint32_t kProfileV2Forms[] = {0x05000001, 0x05000002};

// Version 2, "SimPrinter-2", at 192.0.2.12, IPX network 0x50 node 00:00:5E:00:00:12, local port "USB002".
DeviceBuilder profileV2();
// The network a host gets without the setting: one device of each profile.
std::vector<DeviceBuilder> builtInNetwork();

}  // namespace devsim
