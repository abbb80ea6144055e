// A zero-filled pointer block owned by one scope: disposed when the holder goes; no block (null bytes)
// when the size is 0 or the block could not be made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plist/MemHandle.h"

namespace plugin {

class OwnBlock {
public:
    explicit OwnBlock(uint32_t size) : size_(size), bytes_(size != 0 ? MemNewPtrClear(size) : nullptr) {}
    ~OwnBlock() {
        if (bytes_) {
            MemDisposePtr(bytes_);
        }
    }
    OwnBlock(const OwnBlock&) = delete;
    OwnBlock& operator=(const OwnBlock&) = delete;
    uint8_t* bytes() const { return bytes_; }
    size_t size() const { return size_; }

private:
    size_t size_;
    uint8_t* bytes_;
};

}  // namespace plugin
