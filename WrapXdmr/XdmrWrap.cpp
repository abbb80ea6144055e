// The wrapper's binding operations for the plug-ins, over the session object of the last start.
#include "WrapXdmr/XdmrWrap.h"

#include <atomic>
#include <cstring>

namespace {

// Not owned and not kept alive here. Each operation loads the pointer once and works on that copy,
// so a concurrent xdmrWrapForget cannot turn it null between the check and the call.
std::atomic<XdmrWrapClass*> gObject{nullptr};

}  // namespace

intptr_t xdmrWrapInit(XdmrWrapClass* object) {
    if (!object) {
        return -1;
    }
    gObject.store(object);
    return 0;
}

void xdmrWrapForget() { gObject.store(nullptr); }

XdmrWrapClass* xdmrWrapObject() { return gObject.load(); }

XdmrStatus xdmrWrapBind(const PrinterAddress* address, XdmrProtocolAddress* protocolAddress, void* boundCopy,
                        uint64_t* binding) {
    XdmrWrapClass* object = gObject.load();
    if (!object) {
        return kXdmrNotStarted;
    }
    const XdmrStatus status = object->Bind(address, protocolAddress, boundCopy, binding, 1);
    if (status == kXdmrSuccess) {
        if (protocolAddress && boundCopy) {
            std::memcpy(boundCopy, protocolAddress, sizeof(XdmrProtocolAddress));
        }
    } else if (binding && *binding != 0) {
        // Bind records a nonzero handle even when the client's status is a failure, so Unbind
        // finds it in the object's array, drops the entry and releases it at the client.
        object->Unbind(*binding);
        *binding = 0;
    }
    return status;
}

XdmrStatus xdmrWrapUnbind(uint64_t binding) {
    XdmrWrapClass* object = gObject.load();
    if (!object) {
        return kXdmrNotStarted;
    }
    return object->Unbind(binding);
}
