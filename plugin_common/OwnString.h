// A string object owned by one scope: released when the holder goes; null when it could not be made.
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"
#include "plist/StringObject.h"

namespace plugin {

class OwnString {
public:
    // Takes over the caller's reference to the string.
    explicit OwnString(ObjHeader* string) : string_(string) {}
    // A new string of the C text (null for a null text).
    explicit OwnString(const char* text)
        : string_(StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding())) {}
    // A new string of the Pascal text (null for a null text).
    explicit OwnString(const uint8_t* pascal)
        : string_(StrCreateWithPString(ObjDefaultAllocator(), pascal, StrSystemEncoding())) {}
    ~OwnString() {
        if (string_) {
            ObjRelease(string_);
        }
    }
    OwnString(const OwnString&) = delete;
    OwnString& operator=(const OwnString&) = delete;
    ObjHeader* get() const { return string_; }

private:
    ObjHeader* string_;
};

}  // namespace plugin
