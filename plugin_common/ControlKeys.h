// What the plug-ins' SetInfo and ControlInfo handlers share: the control answer
// Quellan.ReultListOfControl, the reads of their request values (integer lists, texts, data, tri-states),
// texts and data as Pascal strings for the device, the strict decimal reading of user IDs and
// passwords, and the wiping of secrets once sent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plist/MemHandle.h"
#include "plist/ObjRuntime.h"
#include "plist/TicketAnswers.h"

namespace plugin {

// The answer of every control operation, spelled as hosts know it.
inline constexpr char kKeyControlResult[] = "Quellan.ReultListOfControl";
// A control the plug-in refused without asking the device, or a check the device did not pass.
inline constexpr int32_t kControlRefused = 22;

// Writes the operation's status, taken as 16 bits and sign-extended, as the one-element SInt32 list
// Quellan.ReultListOfControl: WriteSInt32Array's results.
intptr_t WriteControlResult(ObjHeader* answer, int32_t status);

// The elements of a request's SInt32 list, held in a memory handle that goes with the object; the
// elements are cleared before the handle is freed, since such lists carry passwords.
class SInt32List {
public:
    SInt32List() = default;
    ~SInt32List();
    SInt32List(const SInt32List&) = delete;
    SInt32List& operator=(const SInt32List&) = delete;
    uint32_t count() const { return count_; }
    // Element i (i below count()) as the 32-bit value the host wrote.
    uint32_t at(uint32_t i) const;
    // Element i, or fallback when the list is shorter.
    uint32_t at(uint32_t i, uint32_t fallback) const { return i < count_ ? at(i) : fallback; }
    // The elements in order (null when empty).
    const uint32_t* data() const;
    uint32_t* data();
    Handle* handleSlot() { return &values_; }
    uint32_t* countSlot() { return &count_; }

private:
    Handle values_ = nullptr;
    uint32_t count_ = 0;
};

// The request values of a key, read with its type's getter: 0; -9589 when the key is absent; the
// getter's other codes (-9591 for a value of another kind, -50, -108) as they come, and -108 when the
// key's string cannot be made. Nothing is written on a failure.
intptr_t ReadSInt32List(ObjHeader* request, const char* key, SInt32List* list);
// The text object belongs to the request and lives while it is unchanged.
intptr_t ReadText(ObjHeader* request, const char* key, ObjHeader** text);
// A new data object, the caller's to release.
intptr_t ReadData(ObjHeader* request, const char* key, ObjHeader** data);
// Presets "FAILURE".
intptr_t ReadTriState(ObjHeader* request, const char* key, TriState* value);

// A text as a Pascal string for the device (256 bytes): its bytes in the system code page cut to 255
// without splitting a Shift-JIS double-byte character (one that no longer fits becomes a space). False,
// with an empty string, for a null or empty text or when its bytes cannot be had.
bool TextToPascal(const ObjHeader* text, uint8_t* pascal);
// The data's first 255 bytes as they are, as a Pascal string (256 bytes); empty for null data.
void DataToPascal(const ObjHeader* data, uint8_t* pascal);

// The Pascal text as an unsigned decimal number: true only when it is not empty, every character is a
// digit 0 to 9 and the value fits 32 bits. *value is 0 unless true.
bool ParseDecimalU32(const uint8_t* pascal, uint32_t* value);
// Whether every character of the Pascal text is a decimal digit (true for an empty text).
bool AllDecimalDigits(const uint8_t* pascal);

// A handler of a SetInfo or ControlInfo table behind the null checks every handler makes: nullResult
// (-50, or 15850 for the handlers of the newer codes) for a null session or ticket, else the handler's
// own result.
template <class Session, intptr_t (*Handler)(Session*, ObjHeader*, ObjHeader*), intptr_t nullResult = -50>
intptr_t NullChecked(Session* session, ObjHeader* request, ObjHeader* answer) {
    return session && request && answer ? Handler(session, request, answer) : nullResult;
}

// Clears bytes that held a password or a user's number so that no copy outlives its request; the
// compiler may not drop the stores.
void WipeSecret(void* bytes, size_t length);

}  // namespace plugin
