// A memory handle owned by one scope: made zero-filled, disposed when the holder goes.
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"

namespace plugin {

class OwnHandle {
public:
    explicit OwnHandle(uint32_t size) : handle_(HandleNewClear(size)) {}
    ~OwnHandle() { HandleDispose(handle_); }
    OwnHandle(const OwnHandle&) = delete;
    OwnHandle& operator=(const OwnHandle&) = delete;
    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // The block's bytes; null without a handle.
    const uint8_t* bytes() const { return handle_ ? *handle_ : nullptr; }
    // The block as u32 words, for reading or filling; null without a handle.
    uint32_t* words() const { return handle_ ? reinterpret_cast<uint32_t*>(*handle_) : nullptr; }

private:
    Handle handle_;
};

}  // namespace plugin
