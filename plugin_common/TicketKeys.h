// The plug-ins' side of the tickets: whether a request holds a key (read with its type's getter and the
// value let go), and the text answers written under the creator "Quellan.krvagent".
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"

namespace plugin {

// No string could be made for an answer.
inline constexpr intptr_t kNoAnswerString = 15851;

// The value type a key is looked up with: its type's getter decides what "present" means.
enum class KeyType : uint8_t {
    kText,
    kSInt32,
    kTriState,
    kArray,
    kSInt32Array,
    kData,
    kClass,
};

// Looks the key up in the request with the getter of its value type and releases what the getter made.
// 0 when the key is there with a value of that type; -9589 when it is absent; the getter's other codes
// (-9591 for a value of another kind, -50, -108) as they come; -108 when the key's string cannot be made.
intptr_t ProbeKey(ObjHeader* request, const char* key, KeyType type);

// Whether an empty text is answered as it is or as "UNKNOWN".
enum class EmptyText : uint8_t {
    kAsIs,
    kUnknown,
};

// Writes the Pascal text as the key's text item under "Quellan.krvagent", in the system code page (an
// empty one as "UNKNOWN" where asked). 0, the ticket's own code for a failed write, or 15851 when no
// string can be made for the key or the text.
intptr_t WritePascalText(ObjHeader* answer, const char* key, const uint8_t* pascal, EmptyText empty);
// The same for a C text.
intptr_t WriteText(ObjHeader* answer, const char* key, const char* text, EmptyText empty);

}  // namespace plugin
