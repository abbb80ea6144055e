// Start and stop of the protocol stack: the wrapper's session object, the transports and the client.
#include "WrapXdmr/ProtocolXDMRLibrary.h"

#include "WrapXdmr/XdmrWrap.h"
#include "WrapXdmr/XdmrWrapClass.h"
#include "WrapXdmr/XdmrWrapUtil.h"

intptr_t xdmrLibInitialize() {
    xdmrLogSwitch();
    XdmrWrapClass* object = XdmrWrapClass::GetInstance();
    if (!object) {
        return -1;
    }
    if (object->Initialize() == kXdmrSuccess) {
        return xdmrWrapInit(object);
    }
    // The client did not start: the transports this start began stop again before the object goes, and
    // every holder forgets it, so the next start makes a new one.
    object->StopTransports();
    xdmrWrapForget();
    XdmrWrapClass::DestroyInstance();
    return -1;
}

intptr_t xdmrLibTerminate() {
    XdmrWrapClass* object = XdmrWrapClass::Existing();
    if (!object) {
        return -1;
    }
    return object->Terminate() == kXdmrSuccess ? 0 : -1;
}
