// The wrapper's operations for the plug-ins: binding and unbinding devices on the session object that the
// protocol start hands over.
#pragma once

#include <cstdint>

#include "WrapXdmr/XdmrStatus.h"
#include "WrapXdmr/XdmrWrapClass.h"
#include "krvsrvc/krvsrvc.h"

// Takes the started session object for the operations: 0, or -1 for a null object.
intptr_t xdmrWrapInit(XdmrWrapClass* object);
// Drops the object (after a failed start destroyed it): the operations answer 6 again.
void xdmrWrapForget();
// The object the operations use; null before a start.
XdmrWrapClass* xdmrWrapObject();

// Binds a printer address with the retry flag set. On success the 32-byte protocol address is copied to
// boundCopy (when both are given); on failure a handle the client returned anyway is unbound and cleared.
// 6 when the wrapper is not started.
XdmrStatus xdmrWrapBind(const PrinterAddress* address, XdmrProtocolAddress* protocolAddress, void* boundCopy,
                        uint64_t* binding);
// Unbinds a handle bound through xdmrWrapBind: the client's status, 11 when it is not bound, 6 when the
// wrapper is not started.
XdmrStatus xdmrWrapUnbind(uint64_t binding);
