// Loads and stores of integers at byte offsets of a packed record: little-endian, and network byte order
// (big-endian) for the few fields that carry it. Independent of the host's own byte order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline uint16_t LoadU16LE(const uint8_t* bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline void StoreU16LE(uint8_t* bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline uint32_t LoadU32LE(const uint8_t* bytes, size_t offset) {
    return static_cast<uint32_t>(LoadU16LE(bytes, offset)) |
           (static_cast<uint32_t>(LoadU16LE(bytes, offset + 2)) << 16);
}

inline void StoreU32LE(uint8_t* bytes, size_t offset, uint32_t value) {
    StoreU16LE(bytes, offset, static_cast<uint16_t>(value));
    StoreU16LE(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

inline uint64_t LoadU64LE(const uint8_t* bytes, size_t offset) {
    return static_cast<uint64_t>(LoadU32LE(bytes, offset)) |
           (static_cast<uint64_t>(LoadU32LE(bytes, offset + 4)) << 32);
}

inline void StoreU64LE(uint8_t* bytes, size_t offset, uint64_t value) {
    StoreU32LE(bytes, offset, static_cast<uint32_t>(value));
    StoreU32LE(bytes, offset + 4, static_cast<uint32_t>(value >> 32));
}

// Network byte order: the most significant byte first.
inline uint16_t LoadU16BE(const uint8_t* bytes, size_t offset) {
    return static_cast<uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

inline void StoreU16BE(uint8_t* bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<uint8_t>(value);
}

}  // namespace platform
