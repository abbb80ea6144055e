// The version-2 plug-in's entry points and its table: the context, the opens and closes of both session
// kinds, the dispatchers on the session the dispatch frame chooses, the event entries and the idle
// procedure, and the two class-item writers.
#include "plugin_v2/Xdmr2Entry.h"

#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/MemHandle.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plist/TicketItems.h"
#include "plugin_common/ContextEntries.h"
#include "plugin_common/Dispatch.h"
#include "plugin_common/EventEntries.h"
#include "plugin_common/IdleFrame.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v2/Xdmr2ControlInfo.h"
#include "plugin_v2/Xdmr2Events.h"
#include "plugin_v2/Xdmr2GetInfo.h"
#include "plugin_v2/Xdmr2Idle.h"
#include "plugin_v2/Xdmr2SetInfo.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

constexpr char kKeyProtBufferSize[] = "Quellan.ProtBufferSize";
constexpr uint32_t kClassTimeBytes = 16;

Xdmr2Context* Context(void* context) { return static_cast<Xdmr2Context*>(context); }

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
    const TicketStatus status =
        TicketItemGetSInt32(static_cast<ObjHeader*>(openTicket), nullptr, nullptr, key, &value);
    ObjRelease(key);
    return status == kTicketOk ? static_cast<uint32_t>(value) : 0;
}

}  // namespace

const ProtocolPlugInTable xdmr2PlugInTable = {
    2,
    xdmr2CreateContext,
    xdmr2DisposeContext,
    xdmr2AdminOpen,
    xdmr2AdminClose,
    xdmr2AdminGetInfo,
    xdmr2AdminSetInfo,
    xdmr2AdminControlInfo,
    xdmr2AdminSetEventCallBack,
    xdmr2AdminResetEventCallBack,
    xdmr2AdminIdleProc,
    xdmr2OpenBindOnly,
    xdmr2CheckBindOnly,
    xdmr2CloseBindOnly,
};

/*
 * xdmr2CreateContext: a new, zero-filled context in the block of a memory handle, holding its own copy of
 * the open ticket (a copy that fails is left out, unreported) and the ticket's Quellan.ProtBufferSize
 * (0 on any failure); the caller disposes it with xdmr2DisposeContext. -50 for a null out pointer, -108
 * when the context cannot be had (out stays null).
 */
KRV_STATUS xdmr2CreateContext(void** outContext, KRV_TICKET openTicket) {
    return plugin::CreateContext<Xdmr2Context>(outContext, openTicket, ReadProtBufferSize);
}

/*
 * xdmr2DisposeContext: frees the context's tickets and its handle; null is ignored. It closes no session:
 * the caller closes first.
 */
KRV_STATUS xdmr2DisposeContext(void* context) { return plugin::DisposeContext<Xdmr2Context>(context); }

/*
 * xdmr2AdminOpen: opens the administration session (kind 2) into the context. -50 for a missing context,
 * address, bind argument or out value (the out value is never written); otherwise what xdmr2OpenSession
 * answers.
 */
KRV_STATUS xdmr2AdminOpen(void* context, KRV_TICKET, const PrinterAddress* address, intptr_t bindArgument,
                           void* outValue) {
    if (!outValue) {
        return kXdmr2BadParameter;
    }
    return plugin::OpenSessionSlot(context, address, bindArgument, plugin::kOpenAdministration, &Xdmr2Context::session,
                                   xdmr2OpenSession);
}

/* xdmr2AdminClose: -50 for a null context; 15831 while no session is open; else 0, the session closed and
 * gone whatever its unbinding answered. */
KRV_STATUS xdmr2AdminClose(void* context) {
    return plugin::CloseSessionSlot(context, &Xdmr2Context::session, xdmr2CloseSessionEntry);
}

/* SetInfo and ControlInfo: the dispatch frame over the set and control handlers; -50 for a null
 * argument, 15831 without a session, else the first non-zero handler result. */
KRV_STATUS xdmr2AdminSetInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    return plugin::Dispatch<Xdmr2Context, Xdmr2Session>(context, request, answer, kXdmr2SetHandlers);
}

KRV_STATUS xdmr2AdminControlInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    return plugin::Dispatch<Xdmr2Context, Xdmr2Session>(context, request, answer, kXdmr2ControlHandlers);
}

/*
 * xdmr2AdminSetEventCallBack: keeps a copy of the event request (the copy it replaces is disposed),
 * resets the event state and subscribes what the request asks: the folded result of the subscription.
 * -50 for a null argument; 15831 without a session; the ticket engine's code when the copy cannot be
 * made (the event state is then as it was).
 */
KRV_STATUS xdmr2AdminSetEventCallBack(void* context, KRV_TICKET eventRequest) {
    return plugin::SetEventRequest<Xdmr2Context>(context, eventRequest, [](Xdmr2Context* events) {
        xdmr2ResetEventState(events);
        return xdmr2SubscribeFromTicket(events);
    });
}

/*
 * xdmr2AdminResetEventCallBack: unless the session is marked lost (its device no longer answers), removes
 * the session's subscriptions (the log class's too when it was subscribed); disposes the event request
 * and resets the event state: 0. -50 for a null context; 15831 without a session.
 */
KRV_STATUS xdmr2AdminResetEventCallBack(void* context) {
    if (!context) {
        return kXdmr2BadParameter;
    }
    Xdmr2Context* events = Context(context);
    if (!events->session) {
        return kXdmr2NoSession;
    }
    plugin::ResetEventRequest(
        events,
        [events](Xdmr2Session* session) {
            xdmr2UnsubscribeEvents(session, (events->eventFlags.load() & kXdmr2SubscribedLogs) != 0);
        },
        xdmr2ResetEventState);
    return 0;
}

/*
 * xdmr2AdminIdleProc: one idle pass (renewal, polls, the sink's pending events, the refreshes, the event
 * ticket to the block's dispatch); its folded result. -50 for a null context or block; 0 at once without
 * a session, and while another thread's pass, set or reset runs on the context (that pass reports what
 * is pending).
 */
KRV_STATUS xdmr2AdminIdleProc(void* context, IdleCallBackBlock* block, KRV_HANDLE handle) {
    return plugin::IdleEntry<Xdmr2Context>(context, block, handle, xdmr2RunIdlePass);
}

/*
 * xdmr2OpenBindOnly: binds the printer address as the bind-only session (kind 3): no probe, no read. -50
 * for a missing context, address or bind argument; otherwise what xdmr2OpenSession answers.
 */
KRV_STATUS xdmr2OpenBindOnly(void* context, KRV_TICKET, const PrinterAddress* address, intptr_t bindArgument) {
    return plugin::OpenSessionSlot(context, address, bindArgument, plugin::kOpenBindOnly,
                                   &Xdmr2Context::bindOnlySession, xdmr2OpenSession);
}

/* xdmr2CheckBindOnly: -50 for a missing argument; 0 when the bind-only session is open, else 15831. */
KRV_STATUS xdmr2CheckBindOnly(void* context, void* first, void* second) {
    if (!context || !first || !second) {
        return kXdmr2BadParameter;
    }
    return Context(context)->bindOnlySession ? 0 : kXdmr2NoSession;
}

/* xdmr2CloseBindOnly: -50 for a null context; 15831 while no bind-only session is open; else 0, the session
 * closed and gone whatever its unbinding answered. */
KRV_STATUS xdmr2CloseBindOnly(void* context) {
    return plugin::CloseSessionSlot(context, &Xdmr2Context::bindOnlySession, xdmr2CloseSessionEntry);
}

intptr_t xdmr2SetClassTime(ObjHeader* answer, ObjHeader* classKey, ObjHeader* key, const uint8_t bytes[16]) {
    ObjHeader* data = bytes ? DataCreate(ObjDefaultAllocator(), bytes, kClassTimeBytes) : nullptr;
    if (!data) {
        return plugin::kNoAnswerString;
    }
    const intptr_t status = TicketSet2ClassData(answer, classKey, key, data);
    ObjRelease(data);
    return status;
}

intptr_t xdmr2SetClassPString(ObjHeader* answer, ObjHeader* classKey, ObjHeader* key, const uint8_t* pascal) {
    ObjHeader* string = pascal ? StrCreateWithPString(ObjDefaultAllocator(), pascal, StrSystemEncoding()) : nullptr;
    if (!string) {
        return plugin::kNoAnswerString;
    }
    const intptr_t status = TicketSet2ClassString(answer, classKey, key, string);
    ObjRelease(string);
    return status;
}
