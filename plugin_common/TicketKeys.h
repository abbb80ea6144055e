// The plug-ins' side of the tickets: whether a request holds a key (read with its type's getter and the
// value let go), and the text answers written under the creator "Quellan.krvagent".
#pragma once

#include <cstdint>

#include "plist/ObjRuntime.h"
#include "plist/TicketAnswers.h"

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
// Whether the request holds the key with a value of its type: any reading error counts as absence.
inline bool HoldsKey(ObjHeader* request, const char* key, KeyType type) { return ProbeKey(request, key, type) == 0; }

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

// The typed answers below write under "Quellan.krvagent" too: 0, the ticket's own code for a failed
// write (-108 when a value cannot be made), -108 when the key's string cannot be made, -50 for a null
// ticket or key.

// A device's byte as a tri-state: 1 "true", 0 "false", every other value "UNKNOWN".
intptr_t WriteTriStateByte(ObjHeader* answer, const char* key, uint8_t value);
// A tri-state value as it is ("true", "false", "UNKNOWN", "FAILURE").
intptr_t WriteTriState(ObjHeader* answer, const char* key, TriState value);
intptr_t WriteSInt32(ObjHeader* answer, const char* key, int32_t value);
// values may be null only when count is 0.
intptr_t WriteSInt32Array(ObjHeader* answer, const char* key, const int32_t* values, uint32_t count);
// A list of fixed texts (the names of a bit set, say), written as constant strings made once for the
// process; texts may be null only when count is 0.
intptr_t WriteConstTextArray(ObjHeader* answer, const char* key, const char* const* texts, uint32_t count);

// The answers of a device that could not be read, by the key's value type: a tri-state "FAILURE", an
// integer 0x80000001, a text "FAILURE".
enum class FailureForm : uint8_t {
    kTriState,
    kSInt32,
    kText,
};
inline constexpr int32_t kFailureSInt32 = static_cast<int32_t>(0x80000001u);
intptr_t WriteFailure(ObjHeader* answer, const char* key, FailureForm form);

}  // namespace plugin

namespace plugin {

// The creator of the items the device's own lists are answered under.
inline constexpr char kProtocolCreator[] = "Hovrin.protocol";

// Lists and data under a creator; a null creator is "Quellan.krvagent". 0, the ticket's own code for a
// failed write, 15851 when no string can be made for the key, the creator or a text, -50 for a null
// ticket or key, or for a null list with a count.
// The C texts as a string array.
intptr_t WriteTextArray(ObjHeader* answer, const char* creator, const char* key, const char* const* texts,
                        uint32_t count);
// The Pascal texts as a string array, in the system code page.
intptr_t WritePascalTextArray(ObjHeader* answer, const char* creator, const char* key, const uint8_t* const* texts,
                              uint32_t count);
// The bytes as a data item.
intptr_t WriteData(ObjHeader* answer, const char* creator, const char* key, const uint8_t* bytes, uint32_t length);

}  // namespace plugin

namespace plugin {

// The u16 words as an array of two-byte data objects, each word little-endian, under "Quellan.krvagent":
// 0, the ticket's code, -50 for a null ticket or key or null words with a count, -108 when the array or
// a data object cannot be made.
intptr_t WriteWordDataArray(ObjHeader* answer, const char* key, const uint16_t* words, uint32_t count);
// The request's integer of the key (*value 0 unless read): ProbeKey's results.
intptr_t ReadSInt32(ObjHeader* request, const char* key, int32_t* value);

}  // namespace plugin

namespace plugin {

// One value of a dictionary in an array answer: an integer (SInt32) or data of the bytes named.
struct DictValue {
    enum class Kind : uint8_t {
        kSInt32,
        kData,
    };
    const char* key = nullptr;
    Kind kind = Kind::kSInt32;
    int32_t number = 0;
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
};

// dictCount dictionaries of valuesPerDict values each (values laid out one dictionary after the other)
// as an array under "Quellan.krvagent": 0, the ticket's code, -50 for a null ticket or key, for null
// values with a count or a null value key, -108 when a key, value, dictionary or the array cannot be made.
intptr_t WriteDictArray(ObjHeader* answer, const char* key, const DictValue* values, uint32_t valuesPerDict,
                        uint32_t dictCount);

}  // namespace plugin
