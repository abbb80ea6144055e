// The frame every device operation of the wrapper shares: the started session object, one synchronous
// client request with a reply target prepared for it, and the client's answer memory given back when
// the operation ends.
#pragma once

#include <cstdint>

#include "WrapXdmr/XdmrStatus.h"
#include "WrapXdmr/XdmrWrap.h"
#include "WrapXdmr/XdmrWrapClass.h"
#include "siblings/krvxdm6/xdmr.h"

// The session object while the wrapper is started; null before the first start and after a stop.
inline XdmrWrapClass* xdmrWrapStarted() {
    XdmrWrapClass* object = xdmrWrapObject();
    return object && __atomic_load_n(&object->state, __ATOMIC_ACQUIRE) == 1 ? object : nullptr;
}

// One synchronous client request on the binding (mode 1), with a reply target prepared for it: the
// client's status, or the preparation's when the binding or control pair is missing.
inline XdmrStatus xdmrWrapCallClient(XdmrWrapClass& object, XDMR_SYNC_FUNCTION function, uint64_t binding,
                                     const uint32_t* control, const void* request, void* answer) {
    XdmrReplyTarget target{};
    const XdmrStatus prepared = object.PrepareReplyTarget(binding, control, &target);
    if (prepared != kXdmrSuccess) {
        return prepared;
    }
    return function(XDMR_MODE_SYNC, &target, binding, control, request, answer);
}

// Gives the client's answer memory (the answer's data pointer, read when the scope ends) back,
// whatever the path.
template <class T>
class XdmrClientMemory {
public:
    explicit XdmrClientMemory(T* const& data) : data_(data) {}
    ~XdmrClientMemory() { XDMR_FreeMemory(data_); }
    XdmrClientMemory(const XdmrClientMemory&) = delete;
    XdmrClientMemory& operator=(const XdmrClientMemory&) = delete;

private:
    T* const& data_;
};
