// The entry points of the version-1 protocol plug-in and its interface table. Until the plug-in's
// session layer is built, the entries hold their least bodies: a context can be made and disposed, an
// open is refused as a binding would be (10556), and every call that needs a session answers 15831.
#pragma once

#include <cstdint>

#include "krvsrvc/krvsrvc.h"

struct Xdmr1Session;

// The plug-in's state for one administration handle; it lives in the block of a zero-filled memory
// Handle, and the context pointer handed out is that block.
struct Xdmr1Context {
    KRV_TICKET openTicket;               // the context's own copy of the open ticket
    Xdmr1Session* session;              // the administration session
    Xdmr1Session* bindOnlySession;      // the bind-only session
};

// Binding refused: what an open answers while no binding can be made.
constexpr KRV_STATUS kXdmr1BindRefused = 10556;
constexpr KRV_STATUS kXdmr1NoSession = 15831;
constexpr KRV_STATUS kXdmr1BadParameter = -50;
constexpr KRV_STATUS kXdmr1OutOfMemory = -108;

KRV_STATUS xdmr1CreateContext(void** outContext, KRV_TICKET openTicket);
KRV_STATUS xdmr1DisposeContext(void* context);
KRV_STATUS xdmr1AdminOpen(void* context, KRV_TICKET openTicket, const PrinterAddress* address,
                           intptr_t bindArgument, void* outValue);
KRV_STATUS xdmr1AdminClose(void* context);
KRV_STATUS xdmr1AdminGetInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr1AdminSetInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr1AdminControlInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr1AdminSetEventCallBack(void* context, KRV_TICKET eventRequest);
KRV_STATUS xdmr1AdminResetEventCallBack(void* context);
KRV_STATUS xdmr1AdminIdleProc(void* context, IdleCallBackBlock* block, KRV_HANDLE handle);
KRV_STATUS xdmr1OpenBindOnly(void* context, KRV_TICKET openTicket, const PrinterAddress* address,
                              intptr_t bindArgument);
KRV_STATUS xdmr1CheckBindOnly(void* context, void* first, void* second);
KRV_STATUS xdmr1CloseBindOnly(void* context);

// The version-1 interface table: version word 1, then the 13 entries in slot order.
extern const ProtocolPlugInTable xdmr1PlugInTable;
