// The version-1 GetInfo dispatcher and its table of 43 handlers, walked in order on the context's
// session: handlers 1 to 11 (the protocol name, the component model, the device-status and support
// keys), the configuration, consumable and identity rows (Xdmr1ConfigKeys.h) and the list rows
// (Xdmr1ListKeys.h).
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

// Whether the request's string array Quellan.ProtSupportMCA holds exactly the family name (same length,
// same bytes), into *named: the family's handler then reads through numbered items. False when the key
// is absent or not an array. 0; -108 when the request could not be read for want of memory (so that a
// handler ends rather than answer from the other source); -50 for a null argument.
intptr_t xdmr1UseNumberedItems(ObjHeader* request, const char* family, bool* named);

// Handler 3: Quellan.PrinterOnline, PrinterStatusCode, PrinterDetailCode and PrinterPanelMessage from one
// fresh state read (the session's cached state not updated). The first three count as asked only when
// their getters read them; the panel message's getter ends the handler with any failure but absence. A
// read failing with 16000 to 16009 answers the session's cached state; any other failure answers
// "FAILURE", 0x80000001, 1003 and "FAILURE", and the dispatch goes on.
intptr_t xdmr1GetInfoPrinterState(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 4: the same keys ending in NotComm, from the session's cached state with no request; any
// getter failure counts as absence.
intptr_t xdmr1GetInfoCachedState(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 5: Quellan.PrinterDetailCodeList (asked as an SInt32 array), the device's detail codes.
intptr_t xdmr1GetInfoDetailCodeList(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Handlers 6 and 9 to 11: Quellan.PlexSupport, BindingPrintSupport, BinderSheetSupport and
// AdditionalSheetSupport, each (first ? 1 : 0) | (second ? 2 : 0) of its getter's flags.
intptr_t xdmr1GetInfoPlexSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr1GetInfoBindingPrintSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr1GetInfoBinderSheetSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr1GetInfoAdditionalSheetSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
// Handlers 7 and 8: Quellan.SecuredSupport and ManagementLevelSupport as tri-states.
intptr_t xdmr1GetInfoSecuredSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr1GetInfoManagementLevelSupport(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);

// Row 18: Quellan.FuncForMonitor (a string array), the names of the monitor-function bits the device
// has, in bit order (bit 1 first); nothing is written for an empty set.
inline constexpr char kXdmr1KeyMonitorFunctions[] = "Quellan.FuncForMonitor";
inline constexpr const char* kXdmr1MonitorFunctionNames[] = {
    "store", "interrupt", "promote", "pauseResume", "setAttr", "account",
    "proof", "secured", "withStore", "fileBox", "form",
};
intptr_t xdmr1GetInfoMonitorFunctions(Xdmr1Session* session, ObjHeader* request, ObjHeader* answer);
