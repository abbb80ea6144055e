// The context entries both plug-ins share: the making and disposing of a context in the block of a memory
// handle, and the open, check and close of a session slot of the context. Templates over each plug-in's
// context (openTicket, eventTicket, protBufferSize and its session slots) and session.
#pragma once

#include <cstdint>

#include "krvsrvc/krvsrvc.h"
#include "plist/MemHandle.h"
#include "plist/ObjRuntime.h"
#include "plist/Ticket.h"
#include "plugin_common/Dispatch.h"

namespace plugin {

inline constexpr intptr_t kContextNoRoom = -108;

// A new, zero-filled Context in the block of a memory handle, holding its own copy of the open ticket (a
// copy that fails is left out, unreported) and readProtBufferSize(openTicket); the caller disposes it with
// DisposeContext. -50 for a null out pointer, -108 when the context cannot be had (out stays null).
template <class Context, class ReadSize>
intptr_t CreateContext(void** outContext, KRV_TICKET openTicket, ReadSize&& readProtBufferSize) {
    if (!outContext) {
        return kBadParameter;
    }
    *outContext = nullptr;
    Handle handle = HandleNewClear(sizeof(Context));
    if (!handle) {
        return kContextNoRoom;
    }
    auto* context = static_cast<Context*>(static_cast<void*>(*handle));
    if (openTicket) {
        ObjHeader* copy = nullptr;
        if (TicketCopy(ObjDefaultAllocator(), static_cast<ObjHeader*>(openTicket), &copy) == kTicketOk) {
            context->openTicket = copy;
        }
    }
    context->protBufferSize = readProtBufferSize(openTicket);
    *outContext = context;
    return 0;
}

// Frees the context's tickets and its handle: 0; null is ignored. It closes no session: the caller
// closes first.
template <class Context>
intptr_t DisposeContext(void* context) {
    if (!context) {
        return 0;
    }
    auto* self = static_cast<Context*>(context);
    for (KRV_TICKET ticket : {self->eventTicket, self->openTicket}) {
        if (ticket) {
            TicketDispose(static_cast<ObjHeader*>(ticket));
        }
    }
    HandleDispose(HandleRecover(context));
    return 0;
}

// Opens a session of openKind into the context's slot: open(address, bindArgument, openKind, &slot,
// context), its result. -50 for a missing context, address or bind argument.
template <class Context, class Session, class Open>
intptr_t OpenSessionSlot(void* context, const PrinterAddress* address, intptr_t bindArgument, uint16_t openKind,
                         Session* Context::*slot, Open&& open) {
    if (!context || !address || bindArgument == 0) {
        return kBadParameter;
    }
    return open(address, static_cast<uint64_t>(bindArgument), openKind, &(static_cast<Context*>(context)->*slot),
                context);
}

// Closes the session of the context's slot by close(&slot): 0, the session closed and gone whatever its
// unbinding answered. -50 for a null context; 15831 while the slot holds no session.
template <class Context, class Session, class Close>
intptr_t CloseSessionSlot(void* context, Session* Context::*slot, Close&& close) {
    if (!context) {
        return kBadParameter;
    }
    Session*& session = static_cast<Context*>(context)->*slot;
    if (!session) {
        return kNoSession;
    }
    close(&session);
    return 0;
}

}  // namespace plugin
