// Discovery on the simulated network: which devices answer a discovery at a target, when, and with
// which address. A device's own rules on the discovery op can replace the address it answers with.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "devsim/faults.h"

namespace devsim {

class Network;

// One device's answer: when it answers (ms after the start) and the 32-byte protocol address it gives.
struct DiscoveryAnswer {
    int device = -1;
    uint32_t delayMs = 0;
    std::array<uint8_t, 32> address{};
    bool fired = false;                    // a rule of the device fired on this discovery:
    FaultRule rule{Op::DiscoverAsync};     // a copy of it
};

// The discoverable devices that the target (type 2 or 3) reaches and that answer within timeoutMs, in
// the order of their answers. IPv4 255.255.255.255 and 0.0.0.0 reach every IP device, a.b.c.255 that
// subnet, another address that device; IPX network 0 and 0xFFFFFFFF every IPX device, another network
// the devices on it. Another type reaches nothing.
std::vector<DiscoveryAnswer> discover(Network& network, const uint8_t* target, uint32_t timeoutMs);

}  // namespace devsim
