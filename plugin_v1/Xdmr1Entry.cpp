// The version-1 plug-in's entry points and its table: the context, the opens and closes of both session
// kinds, the dispatchers on the session the dispatch frame chooses (GetInfo in Xdmr1GetInfo.cpp, SetInfo
// and ControlInfo in Xdmr1SetControl.cpp), and the event entries and the idle procedure over the event
// layer.
#include "plugin_v1/Xdmr1Entry.h"

#include "plist/MemHandle.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketAnswers.h"
#include "plugin_common/ContextEntries.h"
#include "plugin_common/Dispatch.h"
#include "plugin_common/EventEntries.h"
#include "plugin_v1/Xdmr1Events.h"
#include "plugin_v1/Xdmr1GetInfo.h"
#include "plugin_v1/Xdmr1Idle.h"
#include "plugin_v1/Xdmr1Session.h"
#include "plugin_v1/Xdmr1SetControl.h"

namespace {

constexpr char kKeyProtBufferSize[] = "Quellan.ProtBufferSize";

Xdmr1Context* Context(void* context) { return static_cast<Xdmr1Context*>(context); }

// Quellan.ProtBufferSize of the open ticket as an integer; 0 when there is no ticket, no such item, an
// item that is not a number, or no memory to look it up.
uint32_t ReadProtBufferSize(KRV_TICKET openTicket) {
    if (!openTicket) {
        return 0;
    }
    ObjHeader* key = StrCreateWithCString(ObjDefaultAllocator(), kKeyProtBufferSize, StrSystemEncoding());
    if (!key) {
        return 0;
    }
    int32_t value = 0;
    const TicketStatus status = TicketGetSInt32(static_cast<ObjHeader*>(openTicket), key, &value);
    ObjRelease(key);
    return status == kTicketOk ? static_cast<uint32_t>(value) : 0;
}

}  // namespace

const ProtocolPlugInTable xdmr1PlugInTable = {
    1,
    xdmr1CreateContext,
    xdmr1DisposeContext,
    xdmr1AdminOpen,
    xdmr1AdminClose,
    xdmr1AdminGetInfo,
    xdmr1AdminSetInfo,
    xdmr1AdminControlInfo,
    xdmr1AdminSetEventCallBack,
    xdmr1AdminResetEventCallBack,
    xdmr1AdminIdleProc,
    xdmr1OpenBindOnly,
    xdmr1CheckBindOnly,
    xdmr1CloseBindOnly,
};

/*
 * xdmr1CreateContext: a new, zero-filled context in the block of a memory handle, holding its own copy of
 * the open ticket (a copy that fails is left out, unreported) and the ticket's Quellan.ProtBufferSize
 * (0 on any failure); the caller disposes it with xdmr1DisposeContext. -50 for a null out pointer, -108
 * when the context cannot be had (out stays null).
 */
KRV_STATUS xdmr1CreateContext(void** outContext, KRV_TICKET openTicket) {
    return plugin::CreateContext<Xdmr1Context>(outContext, openTicket, ReadProtBufferSize);
}

/*
 * xdmr1DisposeContext: frees the context's tickets and its handle; null is ignored. It closes no session:
 * the caller closes first.
 */
KRV_STATUS xdmr1DisposeContext(void* context) { return plugin::DisposeContext<Xdmr1Context>(context); }

/*
 * xdmr1AdminOpen: opens the administration session (kind 2) into the context. -50 for a missing context,
 * address, bind argument or out value (the out value is never written); otherwise what xdmr1OpenSession
 * answers, 15832 among it for a device that supports version-2 operations.
 */
KRV_STATUS xdmr1AdminOpen(void* context, KRV_TICKET, const PrinterAddress* address, intptr_t bindArgument,
                           void* outValue) {
    if (!outValue) {
        return kXdmr1BadParameter;
    }
    return plugin::OpenSessionSlot(context, address, bindArgument, plugin::kOpenAdministration, &Xdmr1Context::session,
                                   xdmr1OpenSession);
}

/* xdmr1AdminClose: -50 for a null context; 15831 while no session is open; else 0, the session closed and
 * gone whatever its unbinding answered. */
KRV_STATUS xdmr1AdminClose(void* context) {
    return plugin::CloseSessionSlot(context, &Xdmr1Context::session, xdmr1CloseSessionEntry);
}

/*
 * xdmr1AdminSetEventCallBack: keeps a copy of the event request (the copy it replaces is disposed),
 * resets the event state, reads the request's timing and registers its events: the folded result of the
 * registration. -50 for a null argument; 15831 without a session; the ticket engine's code when the copy
 * cannot be made (the event state is then as it was).
 */
KRV_STATUS xdmr1AdminSetEventCallBack(void* context, KRV_TICKET eventRequest) {
    return plugin::SetEventRequest<Xdmr1Context>(context, eventRequest, [](Xdmr1Context* events) {
        events->storeBoxNumber.store(xdmr1ReadStoreBoxNumber(events->eventTicket));
        xdmr1ResetEventState(events);
        xdmr1ReadEventTiming(events);
        return xdmr1RegisterEvents(events);
    });
}

/*
 * xdmr1AdminResetEventCallBack: unsubscribes the session's events unless the session is marked lost
 * (its device no longer answers), disposes the event request and resets the event state: 0. -50 for a
 * null context; a context without a session resets its own fields only.
 */
KRV_STATUS xdmr1AdminResetEventCallBack(void* context) {
    if (!context) {
        return kXdmr1BadParameter;
    }
    plugin::ResetEventRequest(Context(context), xdmr1UnsubscribeEvents, [](Xdmr1Context* events) {
        events->storeBoxNumber.store(0);
        xdmr1ResetEventState(events);
    });
    return 0;
}

/*
 * xdmr1AdminIdleProc: one idle pass (renewal, polls, the sink's pending events, the refreshes, the event
 * ticket to the block's dispatch); its folded result. -50 for a null context or block; 0 at once without
 * a session, and while another thread's pass runs on the context (that pass reports what is pending).
 */
KRV_STATUS xdmr1AdminIdleProc(void* context, IdleCallBackBlock* block, KRV_HANDLE handle) {
    return plugin::IdleEntry<Xdmr1Context>(context, block, handle, xdmr1RunIdlePass);
}

/*
 * xdmr1OpenBindOnly: binds the printer address as the bind-only session (kind 3): no probe, no read. -50
 * for a missing context, address or bind argument; otherwise what xdmr1OpenSession answers.
 */
KRV_STATUS xdmr1OpenBindOnly(void* context, KRV_TICKET, const PrinterAddress* address, intptr_t bindArgument) {
    return plugin::OpenSessionSlot(context, address, bindArgument, plugin::kOpenBindOnly,
                                   &Xdmr1Context::bindOnlySession, xdmr1OpenSession);
}

/* xdmr1CheckBindOnly: -50 for a missing argument; 0 when the bind-only session is open, else 15831. */
KRV_STATUS xdmr1CheckBindOnly(void* context, void* first, void* second) {
    if (!context || !first || !second) {
        return kXdmr1BadParameter;
    }
    return Context(context)->bindOnlySession ? 0 : kXdmr1NoSession;
}

/* xdmr1CloseBindOnly: -50 for a null context; 15831 while no bind-only session is open; else 0, the session
 * closed and gone whatever its unbinding answered. */
KRV_STATUS xdmr1CloseBindOnly(void* context) {
    return plugin::CloseSessionSlot(context, &Xdmr1Context::bindOnlySession, xdmr1CloseSessionEntry);
}
