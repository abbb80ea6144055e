// The entry points of the version-2 protocol plug-in and its interface table. Until the plug-in's
// session layer is built, the entries hold their least bodies: a context can be made and disposed, an
// open is refused as a binding would be (10556), and every call that needs a session answers 15831.
#pragma once

#include <cstdint>

#include "krvsrvc/krvsrvc.h"

struct Xdmr2Session;

// The plug-in's state for one administration handle; it lives in the block of a zero-filled memory
// Handle, and the context pointer handed out is that block.
struct Xdmr2Context {
    KRV_TICKET openTicket;               // the context's own copy of the open ticket
    Xdmr2Session* session;              // the administration session
    Xdmr2Session* bindOnlySession;      // the bind-only session
};

// Binding refused: what an open answers while no binding can be made.
constexpr KRV_STATUS kXdmr2BindRefused = 10556;
constexpr KRV_STATUS kXdmr2NoSession = 15831;
constexpr KRV_STATUS kXdmr2BadParameter = -50;
constexpr KRV_STATUS kXdmr2OutOfMemory = -108;

KRV_STATUS xdmr2CreateContext(void** outContext, KRV_TICKET openTicket);
KRV_STATUS xdmr2DisposeContext(void* context);
KRV_STATUS xdmr2AdminOpen(void* context, KRV_TICKET openTicket, const PrinterAddress* address,
                           intptr_t bindArgument, void* outValue);
KRV_STATUS xdmr2AdminClose(void* context);
KRV_STATUS xdmr2AdminGetInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr2AdminSetInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr2AdminControlInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr2AdminSetEventCallBack(void* context, KRV_TICKET eventRequest);
KRV_STATUS xdmr2AdminResetEventCallBack(void* context);
KRV_STATUS xdmr2AdminIdleProc(void* context, IdleCallBackBlock* block, KRV_HANDLE handle);
KRV_STATUS xdmr2OpenBindOnly(void* context, KRV_TICKET openTicket, const PrinterAddress* address,
                              intptr_t bindArgument);
KRV_STATUS xdmr2CheckBindOnly(void* context, void* first, void* second);
KRV_STATUS xdmr2CloseBindOnly(void* context);

// The version-2 interface table: version word 2, then the 13 entries in slot order.
extern const ProtocolPlugInTable xdmr2PlugInTable;
