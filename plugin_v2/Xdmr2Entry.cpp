// The version-2 plug-in's entry points (least bodies until its session layer exists) and its table.
#include "plugin_v2/Xdmr2Entry.h"

#include "plist/MemHandle.h"

namespace {

Xdmr2Context* Context(void* context) { return static_cast<Xdmr2Context*>(context); }

// The session the dispatchers work on: the administration session, else the bind-only one.
Xdmr2Session* DispatchSession(void* context) {
    Xdmr2Context* self = Context(context);
    return self->session ? self->session : self->bindOnlySession;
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
 * xdmr2CreateContext: a new, zero-filled context in the block of a memory handle; the caller disposes it
 * with xdmr2DisposeContext. -50 for a null out pointer, -108 when memory is exhausted (out stays null).
 */
KRV_STATUS xdmr2CreateContext(void** outContext, KRV_TICKET) {
    if (!outContext) {
        return kXdmr2BadParameter;
    }
    *outContext = nullptr;
    Handle handle = HandleNewClear(sizeof(Xdmr2Context));
    if (!handle) {
        return kXdmr2OutOfMemory;
    }
    *outContext = *handle;
    return 0;
}

/* xdmr2DisposeContext: frees the context's handle; null is ignored. Sessions are closed before. */
KRV_STATUS xdmr2DisposeContext(void* context) {
    if (!context) {
        return 0;
    }
    HandleDispose(HandleRecover(context));
    return 0;
}

/* xdmr2AdminOpen: -50 for a missing argument; otherwise the binding is refused, 10556. */
KRV_STATUS xdmr2AdminOpen(void* context, KRV_TICKET, const PrinterAddress* address, intptr_t bindArgument,
                           void* outValue) {
    if (!context || !address || bindArgument == 0 || !outValue) {
        return kXdmr2BadParameter;
    }
    return kXdmr2BindRefused;
}

/* xdmr2AdminClose: -50 for a null context; 15831 while no session is open. */
KRV_STATUS xdmr2AdminClose(void* context) {
    if (!context) {
        return kXdmr2BadParameter;
    }
    return Context(context)->session ? 0 : kXdmr2NoSession;
}

/* The dispatchers: -50 for a missing argument; 15831 without a session, touching neither ticket. */
KRV_STATUS xdmr2AdminGetInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    if (!context || !request || !answer) {
        return kXdmr2BadParameter;
    }
    return DispatchSession(context) ? 0 : kXdmr2NoSession;
}

KRV_STATUS xdmr2AdminSetInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    return xdmr2AdminGetInfo(context, request, answer);
}

KRV_STATUS xdmr2AdminControlInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    return xdmr2AdminGetInfo(context, request, answer);
}

/* The event entries: -50 for a null context; 15831 without a session. */
KRV_STATUS xdmr2AdminSetEventCallBack(void* context, KRV_TICKET) {
    if (!context) {
        return kXdmr2BadParameter;
    }
    return Context(context)->session ? 0 : kXdmr2NoSession;
}

KRV_STATUS xdmr2AdminResetEventCallBack(void* context) { return xdmr2AdminSetEventCallBack(context, nullptr); }

KRV_STATUS xdmr2AdminIdleProc(void* context, IdleCallBackBlock*, KRV_HANDLE) {
    return xdmr2AdminSetEventCallBack(context, nullptr);
}

/* xdmr2OpenBindOnly: -50 for a missing argument; otherwise the binding is refused, 10556. */
KRV_STATUS xdmr2OpenBindOnly(void* context, KRV_TICKET, const PrinterAddress* address, intptr_t bindArgument) {
    if (!context || !address || bindArgument == 0) {
        return kXdmr2BadParameter;
    }
    return kXdmr2BindRefused;
}

/* xdmr2CheckBindOnly: -50 for a missing argument; 0 when the bind-only session is open, else 15831. */
KRV_STATUS xdmr2CheckBindOnly(void* context, void* first, void* second) {
    if (!context || !first || !second) {
        return kXdmr2BadParameter;
    }
    return Context(context)->bindOnlySession ? 0 : kXdmr2NoSession;
}

/* xdmr2CloseBindOnly: -50 for a null context; 15831 while no bind-only session is open. */
KRV_STATUS xdmr2CloseBindOnly(void* context) {
    if (!context) {
        return kXdmr2BadParameter;
    }
    return Context(context)->bindOnlySession ? 0 : kXdmr2NoSession;
}
