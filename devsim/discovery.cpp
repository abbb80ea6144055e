// Discovery on the simulated network: the reach of a target, the answer delays and the answer addresses.
#include "devsim/discovery.h"

#include <algorithm>
#include <cstring>

#include "devsim/network.h"
#include "platform/bytes.h"

namespace devsim {

namespace {

// Scans the network's devices by index under the network's lock and builds one answer for each
// that is discoverable, quick enough and within the target's reach. Target and answer use the same
// byte layout, read and written through the same offsets. A device's fault rule may then overwrite
// the address bytes. The answers come back sorted by delay; the delays are reported, not slept
// through.
constexpr uint16_t kTypeIp = 2;
constexpr uint16_t kTypeIpx = 3;
constexpr size_t kIpv4Offset = 8;
constexpr size_t kIpPortOffset = 12;
constexpr size_t kIpxNodeOffset = 8;
constexpr size_t kIpxNetworkOffset = 14;
constexpr size_t kIpxSocketOffset = 18;
constexpr uint32_t kAllNetworks = 0xFFFFFFFF;
constexpr uint8_t kSubnetBroadcast = 255;

bool IpReaches(const uint8_t* target, const std::array<uint8_t, 4>& device) {
    const uint8_t* t = target + kIpv4Offset;
    const bool all = std::all_of(t, t + 4, [](uint8_t b) { return b == 255; }) ||
                     std::all_of(t, t + 4, [](uint8_t b) { return b == 0; });
    if (all) {
        return true;
    }
    if (t[3] == kSubnetBroadcast) {
        return std::memcmp(t, device.data(), 3) == 0;
    }
    return std::memcmp(t, device.data(), 4) == 0;
}

}  // namespace

std::vector<DiscoveryAnswer> discover(Network& network, const uint8_t* target, uint32_t timeoutMs) {
    const uint16_t type = platform::LoadU16LE(target, 0);
    std::vector<DiscoveryAnswer> answers;
    std::lock_guard<std::mutex> hold(network.mutex());
    for (size_t i = 0;; ++i) {
        Device* device = network.deviceLocked(i);
        if (!device) {
            break;
        }
        const DeviceSpec& spec = device->spec();
        // A delay equal to the timeout still counts as in time.
        if (!spec.discoverable || spec.answerDelayMs > timeoutMs) {
            continue;
        }
        DiscoveryAnswer answer;
        answer.device = device->index();
        answer.delayMs = spec.answerDelayMs;
        uint8_t* bytes = answer.address.data();
        if (type == kTypeIp && spec.ipv4 && IpReaches(target, *spec.ipv4)) {
            platform::StoreU16LE(bytes, 0, kTypeIp);
            std::memcpy(bytes + kIpv4Offset, spec.ipv4->data(), 4);
            platform::StoreU16LE(bytes, kIpPortOffset, kProtocolPort);
        } else if (type == kTypeIpx && spec.ipx) {
            const uint32_t wanted = platform::LoadU32LE(target, kIpxNetworkOffset);
            if (wanted != 0 && wanted != kAllNetworks && wanted != spec.ipx->network) {
                continue;
            }
            platform::StoreU16LE(bytes, 0, kTypeIpx);
            std::memcpy(bytes + kIpxNodeOffset, spec.ipx->node.data(), 6);
            platform::StoreU32LE(bytes, kIpxNetworkOffset, spec.ipx->network);
            platform::StoreU16LE(bytes, kIpxSocketOffset, kProtocolPort);
        } else {
            continue;
        }
        // Asked after the reach checks, so a discovery that misses this device does not use up a
        // match of its rules. The site is empty, so a rule narrowed to a nonzero object or binding
        // cannot fire here.
        if (std::optional<FaultRule> rule = device->faults().fire(Op::DiscoverAsync, FaultSite{})) {
            answer.fired = true;
            answer.rule = *rule;
        }
        if (answer.fired && answer.rule.answerBytes()) {
            const std::vector<uint8_t>& replaced = *answer.rule.answerBytes();
            // Zeroed first so that a short replacement leaves no bytes of the real address behind;
            // a longer one is cut to 32.
            answer.address.fill(0);
            std::memcpy(bytes, replaced.data(), std::min(replaced.size(), answer.address.size()));
        }
        answers.push_back(std::move(answer));
    }
    // Stable, so devices with equal delays keep their index order.
    std::stable_sort(answers.begin(), answers.end(),
                     [](const DiscoveryAnswer& a, const DiscoveryAnswer& b) { return a.delayMs < b.delayMs; });
    return answers;
}

}  // namespace devsim
