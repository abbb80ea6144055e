// The parameter bytes of an event subscription as the plug-ins build them: u16 count, the u16 event ids,
// delivery mode 7, an IPv4 notify address (192.0.2.99:47545 unless given) and the u32 lease.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> SubscriptionDescriptor(const std::vector<uint16_t>& ids, uint32_t lease,
                                                   std::array<uint8_t, 4> address = {192, 0, 2, 99},
                                                   uint16_t port = 47545) {
    std::vector<uint8_t> bytes;
    auto put = [&](uint64_t v, int width) {
        for (int i = 0; i < width; ++i) {
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    put(ids.size(), 2);
    for (uint16_t id : ids) {
        put(id, 2);
    }
    put(7, 4);
    put(9, 2);
    put(2, 2);
    put(6, 1);
    for (uint8_t b : address) {
        put(b, 1);
    }
    put(port, 2);
    put(lease, 4);
    return bytes;
}
