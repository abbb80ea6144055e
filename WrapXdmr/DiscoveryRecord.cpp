// The conversion of a discovery result: the client's protocol addresses become printer addresses.
#include <array>
#include <cstring>

#include "KRVSRVC/PrinterAddressLayout.h"
#include "WrapXdmr/ProtocolXDMRLibrary.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/bytes.h"

namespace {

constexpr intptr_t kNoMemory = -108;

}  // namespace

// Both outputs are reset before the record is read, so a failed allocation leaves an empty result.
// The array handed out passes to the caller, who must release it. A count of zero comes with a
// null pointer, both for a record without entries and for one whose entries were all skipped.
intptr_t xdmrConvertDiscovered(const void* record, uint32_t* count, PrinterAddress** found) {
    *count = 0;
    *found = nullptr;
    const auto* bytes = static_cast<const uint8_t*>(record);
    const uint16_t entries = platform::LoadU16LE(bytes, 0);
    if (entries == 0) {
        return 0;
    }
    // Sized for every entry before the types are known, so skipped entries leave unused room at
    // the end.
    auto* addresses = static_cast<PrinterAddress*>(XDMR_ALLOC(static_cast<uint32_t>(entries) * kAddressSize));
    if (!addresses) {
        return kNoMemory;
    }
    uint32_t kept = 0;
    for (uint16_t i = 0; i < entries; ++i) {
        const uint8_t* entry = bytes + XDMR_DISCOVERY_ADDRESSES_OFFSET + size_t{i} * sizeof(XDMR_ADDRESS);
        const uint16_t type = platform::LoadU16LE(entry, XDMR_ADDRESS_TYPE_OFFSET);
        PrinterAddress address{};
        if (type == XDMR_ADDR_IP) {
            std::array<uint8_t, kAddressIpv4Size> ipv4{};
            std::memcpy(ipv4.data(), entry + XDMR_ADDRESS_IPV4_OFFSET, ipv4.size());
            address = addressMakeIp(ipv4);
            addressSetIpPort(address, platform::LoadU16LE(entry, XDMR_ADDRESS_IP_PORT_OFFSET));
        } else if (type == XDMR_ADDR_IPX) {
            std::array<uint8_t, kAddressIpxNodeSize> node{};
            std::memcpy(node.data(), entry + XDMR_ADDRESS_IPX_NODE_OFFSET, node.size());
            address = addressMakeIpx(platform::LoadU32LE(entry, XDMR_ADDRESS_IPX_NETWORK_OFFSET), node);
            // addressMakeIpx takes only network and node, so the socket is stored into the address
            // bytes afterwards.
            platform::StoreU16LE(addressBytes(address), kAddressIpxSocketOffset,
                                 platform::LoadU16LE(entry, XDMR_ADDRESS_IPX_SOCKET_OFFSET));
        } else {
            // A zeroed entry would stop the probing walk at once and hide every later device.
            continue;
        }
        XDMR_LOG(0, kXdmrLogDump, "found kind %d family %d", addressKind(address), addressFamily(address));
        // kept moves only for a converted entry: the types IP, unknown, IPX fill slots 0 and 1
        // with no gap.
        addresses[kept++] = address;
    }
    if (kept == 0) {
        xdmrFree(addresses);
        addresses = nullptr;
    }
    *count = kept;
    *found = addresses;
    return 0;
}
