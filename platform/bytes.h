// Loads and stores of integers at byte offsets of a packed record: little-endian, and network byte order
// (big-endian) for the few fields that carry it. Independent of the host's own byte order. ByteReader
// walks bytes that came from outside without ever reading past what arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// A bounded little-endian reader over bytes that came from outside. Every read checks the bytes left;
// the first read that does not fit fails the reader for good: it then answers 0 (or null) to every
// later read, has nothing left, and Failed() stays true, so a caller may read a whole layout and look
// once at the end.
class ByteReader {
public:
    ByteReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(bytes ? size : 0) {}

    uint8_t U8() { return Fits(1) ? bytes_[Advance(1)] : 0; }
    uint16_t U16() { return Fits(2) ? LoadU16LE(bytes_, Advance(2)) : 0; }
    uint32_t U32() { return Fits(4) ? LoadU32LE(bytes_, Advance(4)) : 0; }
    uint64_t U64() { return Fits(8) ? LoadU64LE(bytes_, Advance(8)) : 0; }
    // The next count bytes in place, or null (and the reader failed) when fewer are left. A count of 0
    // gives the current position without moving.
    const uint8_t* Take(size_t count) { return Fits(count) ? bytes_ + Advance(count) : nullptr; }
    // Copies the next count bytes into out; false (out untouched) when fewer are left.
    bool Bytes(uint8_t* out, size_t count) {
        const uint8_t* from = Take(count);
        if (!from) {
            return false;
        }
        if (count != 0) {
            std::memcpy(out, from, count);
        }
        return true;
    }
    bool Skip(size_t count) { return Take(count) != nullptr; }

    size_t Remaining() const { return failed_ ? 0 : size_ - position_; }
    size_t Position() const { return position_; }
    bool Failed() const { return failed_; }
    // Fails the reader from outside, for a value that arrived whole but cannot be right (a count that
    // the bytes left cannot hold).
    void Fail() { failed_ = true; }

private:
    bool Fits(size_t count) {
        if (failed_ || count > size_ - position_ || (count != 0 && !bytes_)) {
            failed_ = true;
            return false;
        }
        return true;
    }
    size_t Advance(size_t count) {
        const size_t at = position_;
        position_ += count;
        return at;
    }

    const uint8_t* bytes_;
    size_t size_;
    size_t position_ = 0;
    bool failed_ = false;
};

}  // namespace platform
