// The version-1 GetInfo dispatcher and its table of 43 handlers, walked in order on the context's
// session; handlers 1 (Quellan.ProtocolName) and 2 (Quellan.ComponentModel) answer, the other rows
// hold least bodies that answer 0 until their key families are built.
#pragma once

#include <cstddef>
#include <cstdint>

#include "krvsrvc/krvsrvc.h"
#include "plist/ObjRuntime.h"
#include "plugin_common/Dispatch.h"

struct Xdmr1Session;

using Xdmr1HandlerRow = plugin::HandlerRow<Xdmr1Session>;

inline constexpr size_t kXdmr1GetInfoRows = 43;
// The handler table in dispatch order: the first key of each row and its handler.
extern const Xdmr1HandlerRow kXdmr1GetInfoTable[kXdmr1GetInfoRows];

// Slot 5: -50 when the context or a ticket is null; 15831 when the context has no session (neither
// ticket touched); otherwise the first non-zero handler result, or 0.
KRV_STATUS xdmr1AdminGetInfo(void* context, KRV_TICKET request, KRV_TICKET answer);

// Handler 1: Quellan.ProtocolName, always "XDMRv1.0", with no device request.
intptr_t xdmr1GetInfoProtocolName(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 2: Quellan.ComponentModel, the device's model name read anew ("UNKNOWN" when empty).
intptr_t xdmr1GetInfoComponentModel(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
