// Event subscriptions as both plug-ins describe them to the device: whether a session's address type can
// receive events at all, and the descriptor of one subscription (its event ids, the delivery mode, the
// notify address taken from the binding, and the lease), written through the wrapper's GlueSink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plugin_common/OpenProbe.h"

namespace plugin {

// Protocol address types a subscription can be made over (IPv4, IPX and type 7).
inline constexpr uint16_t kAddressTypeIp = 2;
inline constexpr uint16_t kAddressTypeIpx = 3;
inline constexpr uint16_t kAddressTypeSeven = 7;
// The delivery mode of every subscription both plug-ins make.
inline constexpr uint32_t kDeliveryMode = 7;

// True when the record's protocol address type is 2, 3 or 7; false for a null record.
bool CanReceiveEvents(const BindAddressRecord* record);

// Writes the descriptor {u16 count, count x u16 ids, u32 mode 7, notify address, u32 leaseMs} into block
// (size bytes) and answers the bytes written. The notify address follows the type of protocolAddress,
// with the bytes of boundAddress: type 2 {u16 9, u16 2, u8 6, the 4 IPv4 bytes, u16 port}, type 7
// {u16 7, u16 7, u8 4, u16 value, 2 bytes}. 0, with nothing written, for a null record or block, for
// another address type, for a type 7 whose four address bytes are all zero, for more than 0xFFFF ids,
// or when the descriptor does not fit the block.
uint16_t WriteSubscriptionDescriptor(uint8_t* block, size_t size, const BindAddressRecord* record,
                                     std::span<const uint16_t> ids, uint32_t leaseMs);

}  // namespace plugin
