// The attribute values of the two built-in device profiles, as data: object, attribute id, value, and
// whether the host may set it. The device code loads them into a profile's objects.
#pragma once

#include <cstdint>
#include <vector>

#include "devsim/value.h"

namespace devsim {

struct ProfileValue {
    uint32_t object;
    uint16_t id;
    Value value;
    bool settable = false;
};

// Version 1, "SimPrinter-1": identity, state, capability masks and the settable texts.
std::vector<ProfileValue> ProfileV1Values();
// Version 2, "SimPrinter-2": identity, printer state, the capability masks (its two logs are added by the profile).
std::vector<ProfileValue> ProfileV2Values();

}  // namespace devsim
