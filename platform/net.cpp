// Network names: the portable part.
#include "platform/net.h"

#include <cstring>

namespace platform {

Ipv4Bytes Ipv4BytesOf(uint32_t networkOrderValue) {
    Ipv4Bytes bytes{};
    std::memcpy(bytes.data(), &networkOrderValue, bytes.size());
    return bytes;
}

}  // namespace platform
