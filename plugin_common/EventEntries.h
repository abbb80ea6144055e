// The halves of the event entries both plug-ins share: the setting and the reset of a context's event
// request, and the idle entry's checks and gate around a plug-in's pass. Templates over each plug-in's
// context, which holds its session, event flags, event-request ticket and idle gate.
#pragma once

#include <cstdint>

#include "krvsrvc/krvsrvc.h"
#include "plist/ObjRuntime.h"
#include "plist/Ticket.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/Dispatch.h"
#include "plugin_common/IdleFrame.h"

namespace plugin {

// Disposes the context's event-request ticket, when it has one; the field is left as it was.
template <class Context>
void DisposeEventTicket(Context* context) {
    if (context->eventTicket) {
        TicketDispose(static_cast<ObjHeader*>(context->eventTicket));
    }
}

// Keeps a copy of the event request in the context (the copy it replaces is disposed), then answers
// apply(context), with the context's idle gate held. -50 for a null argument; 15831 without a session;
// the ticket engine's code when the copy cannot be made (the context is then as it was, apply not run).
template <class Context, class Apply>
intptr_t SetEventRequest(void* context, KRV_TICKET request, Apply&& apply) {
    if (!context || !request) {
        return kBadParameter;
    }
    auto* self = static_cast<Context*>(context);
    if (!self->session) {
        return kNoSession;
    }
    const IdleGateHold hold(self->idleGate, true);
    ObjHeader* copy = nullptr;
    const TicketStatus copied = TicketCopy(ObjDefaultAllocator(), static_cast<ObjHeader*>(request), &copy);
    if (copied != kTicketOk) {
        return copied;
    }
    DisposeEventTicket(self);
    self->eventTicket = copy;
    return apply(self);
}

// The idle entry: runPass(context, block, handle), the pass's folded result, with the context's idle
// gate held. -50 for a null context or block; 0 at once without a session, and while another thread
// holds the gate (its pass, set or reset; a pass of its reports what is pending).
template <class Context, class RunPass>
intptr_t IdleEntry(void* context, IdleCallBackBlock* block, KRV_HANDLE handle, RunPass&& runPass) {
    if (!context || !block) {
        return kBadParameter;
    }
    auto* self = static_cast<Context*>(context);
    if (!self->session) {
        return 0;
    }
    const IdleGateHold hold(self->idleGate, false);
    if (!hold.entered()) {
        return 0;
    }
    return runPass(self, block, handle);
}

// Resets the context's event request with its idle gate held: unless the context has no session or the
// session is marked lost (its device no longer answers), unsubscribe(session) and the event flags
// cleared; then the event-request ticket disposed and reset(context), which empties the plug-in's own
// event state. unsubscribe's result is not looked at: the reset goes on whatever the device answers.
template <class Context, class Unsubscribe, class Reset>
void ResetEventRequest(Context* context, Unsubscribe&& unsubscribe, Reset&& reset) {
    const IdleGateHold hold(context->idleGate, true);
    if (auto* session = context->session) {
        uint32_t detailCode = 0;
        {
            CacheGuard guard(session->cacheLock);
            detailCode = session->detailCode;
        }
        if (detailCode != kDetailLost) {
            unsubscribe(session);
            context->eventFlags.store(0);
        }
    }
    DisposeEventTicket(context);
    context->eventTicket = nullptr;
    reset(context);
}

}  // namespace plugin
