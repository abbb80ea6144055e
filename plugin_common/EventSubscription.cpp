// The subscription descriptor and the address types that can receive events.
#include "plugin_common/EventSubscription.h"

#include <algorithm>
#include <cstring>

#include "WrapXdmr/WrapNamespace.h"
#include "platform/bytes.h"

namespace plugin {
namespace {

// Where the address bytes lie in a protocol address of type 2 and of type 7.
constexpr size_t kIpv4Offset = XDMR_ADDRESS_IPV4_OFFSET;
constexpr size_t kIpPortOffset = XDMR_ADDRESS_IP_PORT_OFFSET;
constexpr size_t kSevenValueOffset = 8;
constexpr size_t kSevenBytesOffset = 10;
// The notify address's own lengths: what follows the length word, and the address length byte.
constexpr uint16_t kIpNotifyLength = 9;
constexpr uint8_t kIpAddressLength = 6;
constexpr uint16_t kSevenNotifyLength = 7;
constexpr uint8_t kSevenAddressLength = 4;

uint16_t AddressType(const XdmrProtocolAddress& address) {
    return platform::LoadU16LE(address.bytes, XDMR_ADDRESS_TYPE_OFFSET);
}

bool WriteNotifyAddress(GlueSink& sink, uint16_t type, const XdmrProtocolAddress& bound) {
    const uint8_t* bytes = bound.bytes;
    if (type == kAddressTypeIp) {
        return sink.Put(kIpNotifyLength, 2) && sink.Put(kAddressTypeIp, 2) && sink.Put(kIpAddressLength, 1) &&
               sink.PutBytes(bytes + kIpv4Offset, 4) && sink.Put(platform::LoadU16LE(bytes, kIpPortOffset), 2);
    }
    return sink.Put(kSevenNotifyLength, 2) && sink.Put(kAddressTypeSeven, 2) && sink.Put(kSevenAddressLength, 1) &&
           sink.Put(platform::LoadU16LE(bytes, kSevenValueOffset), 2) && sink.PutBytes(bytes + kSevenBytesOffset, 2);
}

}  // namespace

bool CanReceiveEvents(const BindAddressRecord* record) {
    if (!record) {
        return false;
    }
    const uint16_t type = AddressType(record->protocolAddress);
    return type == kAddressTypeIp || type == kAddressTypeIpx || type == kAddressTypeSeven;
}

uint16_t WriteSubscriptionDescriptor(uint8_t* block, size_t size, const BindAddressRecord* record,
                                     std::span<const uint16_t> ids, uint32_t leaseMs) {
    if (!block || !record || ids.size() > 0xFFFF) {
        return 0;
    }
    const uint16_t type = AddressType(record->protocolAddress);
    if (type == kAddressTypeSeven) {
        const uint8_t* bytes = record->boundAddress.bytes + kSevenValueOffset;
        if (std::all_of(bytes, bytes + 4, [](uint8_t b) { return b == 0; })) {
            return 0;  // a type-7 address of zero bytes names no one to notify
        }
    } else if (type != kAddressTypeIp) {
        return 0;
    }
    GlueSink sink = GlueSink::Into(block, size);
    bool written = sink.Put(ids.size(), 2);
    for (const uint16_t id : ids) {
        written = written && sink.Put(id, 2);
    }
    written = written && sink.Put(kDeliveryMode, 4) && WriteNotifyAddress(sink, type, record->boundAddress) &&
              sink.Put(leaseMs, 4);
    if (!written) {
        std::memset(block, 0, std::min<size_t>(size, sink.offset()));
        return 0;
    }
    return sink.offset();
}

}  // namespace plugin
