// The version-1 plug-in's entry points (least bodies until its session layer exists) and its table.
#include "plugin_v1/Xdmr1Entry.h"

#include "plist/MemHandle.h"

namespace {

Xdmr1Context* Context(void* context) { return static_cast<Xdmr1Context*>(context); }

// The session the dispatchers work on: the administration session, else the bind-only one.
Xdmr1Session* DispatchSession(void* context) {
    Xdmr1Context* self = Context(context);
    return self->session ? self->session : self->bindOnlySession;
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
 * xdmr1CreateContext: a new, zero-filled context in the block of a memory handle; the caller disposes it
 * with xdmr1DisposeContext. -50 for a null out pointer, -108 when memory is exhausted (out stays null).
 */
KRV_STATUS xdmr1CreateContext(void** outContext, KRV_TICKET) {
    if (!outContext) {
        return kXdmr1BadParameter;
    }
    *outContext = nullptr;
    Handle handle = HandleNewClear(sizeof(Xdmr1Context));
    if (!handle) {
        return kXdmr1OutOfMemory;
    }
    *outContext = *handle;
    return 0;
}

/* xdmr1DisposeContext: frees the context's handle; null is ignored. Sessions are closed before. */
KRV_STATUS xdmr1DisposeContext(void* context) {
    if (!context) {
        return 0;
    }
    HandleDispose(HandleRecover(context));
    return 0;
}

/* xdmr1AdminOpen: -50 for a missing argument; otherwise the binding is refused, 10556. */
KRV_STATUS xdmr1AdminOpen(void* context, KRV_TICKET, const PrinterAddress* address, intptr_t bindArgument,
                           void* outValue) {
    if (!context || !address || bindArgument == 0 || !outValue) {
        return kXdmr1BadParameter;
    }
    return kXdmr1BindRefused;
}

/* xdmr1AdminClose: -50 for a null context; 15831 while no session is open. */
KRV_STATUS xdmr1AdminClose(void* context) {
    if (!context) {
        return kXdmr1BadParameter;
    }
    return Context(context)->session ? 0 : kXdmr1NoSession;
}

/* The dispatchers: -50 for a missing argument; 15831 without a session, touching neither ticket. */
KRV_STATUS xdmr1AdminGetInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    if (!context || !request || !answer) {
        return kXdmr1BadParameter;
    }
    return DispatchSession(context) ? 0 : kXdmr1NoSession;
}

KRV_STATUS xdmr1AdminSetInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    return xdmr1AdminGetInfo(context, request, answer);
}

KRV_STATUS xdmr1AdminControlInfo(void* context, KRV_TICKET request, KRV_TICKET answer) {
    return xdmr1AdminGetInfo(context, request, answer);
}

/* The event entries: -50 for a null context; 15831 without a session. */
KRV_STATUS xdmr1AdminSetEventCallBack(void* context, KRV_TICKET) {
    if (!context) {
        return kXdmr1BadParameter;
    }
    return Context(context)->session ? 0 : kXdmr1NoSession;
}

KRV_STATUS xdmr1AdminResetEventCallBack(void* context) { return xdmr1AdminSetEventCallBack(context, nullptr); }

KRV_STATUS xdmr1AdminIdleProc(void* context, IdleCallBackBlock*, KRV_HANDLE) {
    return xdmr1AdminSetEventCallBack(context, nullptr);
}

/* xdmr1OpenBindOnly: -50 for a missing argument; otherwise the binding is refused, 10556. */
KRV_STATUS xdmr1OpenBindOnly(void* context, KRV_TICKET, const PrinterAddress* address, intptr_t bindArgument) {
    if (!context || !address || bindArgument == 0) {
        return kXdmr1BadParameter;
    }
    return kXdmr1BindRefused;
}

/* xdmr1CheckBindOnly: -50 for a missing argument; 0 when the bind-only session is open, else 15831. */
KRV_STATUS xdmr1CheckBindOnly(void* context, void* first, void* second) {
    if (!context || !first || !second) {
        return kXdmr1BadParameter;
    }
    return Context(context)->bindOnlySession ? 0 : kXdmr1NoSession;
}

/* xdmr1CloseBindOnly: -50 for a null context; 15831 while no bind-only session is open. */
KRV_STATUS xdmr1CloseBindOnly(void* context) {
    if (!context) {
        return kXdmr1BadParameter;
    }
    return Context(context)->bindOnlySession ? 0 : kXdmr1NoSession;
}
