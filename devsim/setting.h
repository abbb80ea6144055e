// The text of the setting KRV_DEVSIM: the simulated devices a host gets when no test builds the network.
// A list of entries separated by ';', each "profile@address,address...", for example
// "v1@192.0.2.11,USB001;v2@192.0.2.12". The profile is v1 or v2; an address is a dotted IPv4 address or a
// local port name (letters, digits, '_', '-' and '.', at most 16 characters). An entry that is malformed
// is left out; the others stay. An address named again by a later entry (a port name in any case) is the
// later entry's only; an entry left with no address is left out. An empty text means no devices.
#pragma once

#include <string_view>
#include <vector>

#include "devsim/device.h"

namespace devsim {

// The devices of the text, each a profile at the given addresses only.
std::vector<DeviceBuilder> devicesFromSetting(std::string_view text);

}  // namespace devsim
