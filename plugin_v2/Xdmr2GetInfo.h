// The version-2 GetInfo dispatcher and its table of 56 handlers, walked in order on the context's
// session; handlers 1 to 9 (the protocol name, the component model, the printer state read anew and as
// cached, the detail-code list and the support flags) are here, the others in the files of their key
// families; the log-record rows hold least bodies that answer 0 until their family is built.
#pragma once

#include <cstddef>
#include <cstdint>

#include "krvsrvc/krvsrvc.h"
#include "plist/ObjRuntime.h"
#include "plugin_common/Dispatch.h"

struct Xdmr2Session;

using Xdmr2HandlerRow = plugin::HandlerRow<Xdmr2Session>;

inline constexpr size_t kXdmr2GetInfoRows = 56;
// The handler table in dispatch order: the first key of each row and its handler.
extern const Xdmr2HandlerRow kXdmr2GetInfoTable[kXdmr2GetInfoRows];

// Every handler looks its keys up with their types' readers (only the last key's reading error, other
// than absence, ends a handler: folded, so -9591 for a value of another kind ends the call), asks the
// device once, writes the keys present and returns the folded result; the first failed write is the
// result, later keys are still written.

// Handler 1: Quellan.ProtocolName, always "XDMRv2.0", with no device request.
intptr_t xdmr2AnswerProtocolName(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 2: Quellan.ComponentModel read anew ("UNKNOWN" when empty), then Quellan.ProtPluginName
// "Protocol_OpenXDMR" once that write succeeded.
intptr_t xdmr2AnswerComponentModel(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 3: Quellan.PrinterOnline, PrinterDetailCode and PrinterStateAndReason (state x 65536 + reason)
// from one fresh read (the session's cached state not updated). A read failing with 16000 to 16009
// answers the cached state; any other failure answers "FAILURE", 1003 and 0x80000001 and returns the
// folded failure.
intptr_t xdmr2AnswerPrinterState(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 4: Quellan.PrinterOnlineNotComm and PrinterDetailCodeNotComm from the cached state.
intptr_t xdmr2AnswerPrinterStateNotComm(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handler 5: Quellan.PrinterDetailCodeList, the device's detail codes.
intptr_t xdmr2AnswerDetailCodeList(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handlers 6 and 9: Quellan.PlexSupport and BindingPrintSupport, (first ? 1 : 0) | (second ? 2 : 0).
intptr_t xdmr2AnswerPlexSupport(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2AnswerBindingPrintSupport(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
// Handlers 7 and 8: Quellan.SecuredSupport and ManagementLevelSupport as tri-states.
intptr_t xdmr2AnswerSecuredSupport(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
intptr_t xdmr2AnswerManagementLevelSupport(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer);
