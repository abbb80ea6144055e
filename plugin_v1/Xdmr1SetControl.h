// The version-1 SetInfo and ControlInfo dispatchers and their handler tables: settings written to the
// device from the request's values, and job and device operations whose outcome every control handler
// answers as Quellan.ReultListOfControl.
#pragma once

#include <cstddef>
#include <cstdint>

#include "krvsrvc/krvsrvc.h"
#include "plist/ObjRuntime.h"
#include "plugin_common/Dispatch.h"

struct Xdmr1Session;

inline constexpr size_t kXdmr1SetInfoRows = 6;
inline constexpr size_t kXdmr1ControlInfoRows = 11;
extern const plugin::HandlerRow<Xdmr1Session> kXdmr1SetInfoTable[kXdmr1SetInfoRows];
extern const plugin::HandlerRow<Xdmr1Session> kXdmr1ControlInfoTable[kXdmr1ControlInfoRows];

// Every control handler answers its operation's outcome as Quellan.ReultListOfControl
// (plugin::WriteControlResult): the 16-bit status widened with its sign, 0 for success, 22 for a user
// check that was refused or not sent because its texts cannot name a user.

// Slots 6 and 7: -50 when the context or a ticket is null; 15831 when the context has no session
// (neither ticket touched); otherwise the first non-zero handler result, or 0.
KRV_STATUS xdmr1AdminSetInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr1AdminControlInfo(void* context, KRV_TICKET request, KRV_TICKET answer);

// The user name a stored-job print carries: the process's user name as a Pascal string cut to 63 bytes
// without splitting a Shift-JIS character (one that no longer fits becomes a space); empty when the name
// cannot be read. pascal holds 64 bytes.
inline constexpr size_t kXdmr1StoredJobUserMax = 63;
void xdmr1StoredJobUserName(uint8_t* pascal);
