// The byte layout of a PrinterAddress by kind: named offsets, accessors and builders over its 54 bytes.
// Header-only and free of any service-core state, so every layer that reads or writes addresses includes it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "krvsrvc/krvsrvc.h"
#include "platform/bytes.h"

constexpr size_t kAddressSize = KRV_PRINTER_ADDRESS_SIZE;
constexpr size_t kAddressKindOffset = 0;     // u16
constexpr size_t kAddressFamilyOffset = 2;   // u16

// IP kinds 17 and 6.
constexpr size_t kAddressIpPortOffset = 4;   // u16, network byte order
constexpr size_t kAddressIpv4Offset = 6;     // 4 bytes, network byte order
constexpr size_t kAddressIpv4Size = 4;

// IPX kinds 1000 and 1256.
constexpr size_t kAddressIpxNetworkOffset = 4;  // u32
constexpr size_t kAddressIpxNodeOffset = 8;     // 6 bytes
constexpr size_t kAddressIpxNodeSize = 6;
constexpr size_t kAddressIpxSocketOffset = 14;  // u16

// Port kinds 270, 258 and 257.
constexpr size_t kAddressPortValueOffset = 4;   // u16
constexpr size_t kAddressPortNameOffset = 6;    // NUL-padded text
constexpr size_t kAddressPortNameMax = 20;      // characters kept; a name of exactly 20 has no terminator

static_assert(kAddressIpv4Offset + kAddressIpv4Size <= kAddressSize);
static_assert(kAddressIpxSocketOffset + 2 <= kAddressSize);
static_assert(kAddressPortNameOffset + kAddressPortNameMax < kAddressSize,
              "a zero byte always follows the port name");

constexpr uint16_t kProtocolPort = 47545;      // device-management protocol, kind 17
constexpr uint16_t kLprPort = 515;             // LPR, kind 6
constexpr uint16_t kIpxProtocolSocket = 47545; // kind 1000
constexpr uint16_t kPortValueResolved = 32;    // the u16 of a port address made by port resolution
constexpr uint16_t kPortValueJob = 16;         // the same field in a job connection's copy

// The transport family each address kind carries.
struct AddressKindFamily {
    uint16_t kind;
    uint16_t family;
};

constexpr AddressKindFamily kAddressKindFamilies[] = {
    {KRV_ADDR_IP, KRV_FAMILY_IPV4},
    {KRV_ADDR_IP_LPR, KRV_FAMILY_IPV4},
    {KRV_ADDR_IPX, KRV_FAMILY_IPX},
    {KRV_ADDR_IPX_ALT, KRV_FAMILY_IPX},
    {KRV_ADDR_LOCAL_PORT, KRV_FAMILY_LOCAL_PORT},
    {KRV_ADDR_IEEE1394, KRV_FAMILY_IEEE1394},
    {KRV_ADDR_IEEE1394_JOB, KRV_FAMILY_IEEE1394},
};

// The family of an address kind; 0 for a kind not in the table.
constexpr uint16_t addressFamilyOfKind(uint16_t kind) {
    for (const AddressKindFamily& row : kAddressKindFamilies) {
        if (row.kind == kind) {
            return row.family;
        }
    }
    return 0;
}

inline const uint8_t* addressBytes(const PrinterAddress& address) {
    return reinterpret_cast<const uint8_t*>(&address);
}

inline uint8_t* addressBytes(PrinterAddress& address) { return reinterpret_cast<uint8_t*>(&address); }

inline uint16_t addressKind(const PrinterAddress& address) {
    return platform::LoadU16LE(addressBytes(address), kAddressKindOffset);
}

inline void addressSetKind(PrinterAddress& address, uint16_t kind) {
    platform::StoreU16LE(addressBytes(address), kAddressKindOffset, kind);
}

inline uint16_t addressFamily(const PrinterAddress& address) {
    return platform::LoadU16LE(addressBytes(address), kAddressFamilyOffset);
}

// IP kinds: the port in host order (stored in network byte order) and the four address bytes in order.
inline uint16_t addressIpPort(const PrinterAddress& address) {
    return platform::LoadU16BE(addressBytes(address), kAddressIpPortOffset);
}

inline void addressSetIpPort(PrinterAddress& address, uint16_t port) {
    platform::StoreU16BE(addressBytes(address), kAddressIpPortOffset, port);
}

inline std::array<uint8_t, kAddressIpv4Size> addressIpv4(const PrinterAddress& address) {
    std::array<uint8_t, kAddressIpv4Size> ipv4{};
    std::memcpy(ipv4.data(), addressBytes(address) + kAddressIpv4Offset, ipv4.size());
    return ipv4;
}

// IPX kinds.
inline uint32_t addressIpxNetwork(const PrinterAddress& address) {
    return platform::LoadU32LE(addressBytes(address), kAddressIpxNetworkOffset);
}

inline std::array<uint8_t, kAddressIpxNodeSize> addressIpxNode(const PrinterAddress& address) {
    std::array<uint8_t, kAddressIpxNodeSize> node{};
    std::memcpy(node.data(), addressBytes(address) + kAddressIpxNodeOffset, node.size());
    return node;
}

inline uint16_t addressIpxSocket(const PrinterAddress& address) {
    return platform::LoadU16LE(addressBytes(address), kAddressIpxSocketOffset);
}

// Port kinds: the 16-bit value at offset 4 and the port name (at most 20 bytes, up to the first NUL;
// the view points into the address).
inline uint16_t addressPortValue(const PrinterAddress& address) {
    return platform::LoadU16LE(addressBytes(address), kAddressPortValueOffset);
}

inline void addressSetPortValue(PrinterAddress& address, uint16_t value) {
    platform::StoreU16LE(addressBytes(address), kAddressPortValueOffset, value);
}

inline std::string_view addressPortName(const PrinterAddress& address) {
    const char* name = reinterpret_cast<const char*>(addressBytes(address) + kAddressPortNameOffset);
    size_t length = 0;
    while (length < kAddressPortNameMax && name[length] != '\0') {
        ++length;
    }
    return {name, length};
}

// An address of the device-management protocol over IPv4: kind 17, family 2, port 47545.
inline PrinterAddress addressMakeIp(const std::array<uint8_t, kAddressIpv4Size>& ipv4) {
    PrinterAddress address{};
    addressSetKind(address, KRV_ADDR_IP);
    platform::StoreU16LE(addressBytes(address), kAddressFamilyOffset, KRV_FAMILY_IPV4);
    addressSetIpPort(address, kProtocolPort);
    std::memcpy(addressBytes(address) + kAddressIpv4Offset, ipv4.data(), ipv4.size());
    return address;
}

// An IPX address: kind 1000, family 6, the network number, the node and socket 47545.
inline PrinterAddress addressMakeIpx(uint32_t network, const std::array<uint8_t, kAddressIpxNodeSize>& node) {
    PrinterAddress address{};
    addressSetKind(address, KRV_ADDR_IPX);
    platform::StoreU16LE(addressBytes(address), kAddressFamilyOffset, KRV_FAMILY_IPX);
    platform::StoreU32LE(addressBytes(address), kAddressIpxNetworkOffset, network);
    std::memcpy(addressBytes(address) + kAddressIpxNodeOffset, node.data(), node.size());
    platform::StoreU16LE(addressBytes(address), kAddressIpxSocketOffset, kIpxProtocolSocket);
    return address;
}

// A port address of kind 270, 258 or 257 with the family of its kind, the value 32 and the port name cut
// to its first 20 characters.
inline PrinterAddress addressMakePort(uint16_t kind, std::string_view portName) {
    PrinterAddress address{};
    addressSetKind(address, kind);
    platform::StoreU16LE(addressBytes(address), kAddressFamilyOffset, addressFamilyOfKind(kind));
    addressSetPortValue(address, kPortValueResolved);
    const size_t length = std::min(portName.size(), kAddressPortNameMax);
    if (length != 0) {
        std::memcpy(addressBytes(address) + kAddressPortNameOffset, portName.data(), length);
    }
    return address;
}
