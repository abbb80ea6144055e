// Holds one reference to a value object for the length of a scope and releases it at the end.
#pragma once

#include "plist/ObjRuntime.h"

struct ObjRef {
    explicit ObjRef(ObjHeader* obj) : obj(obj) {}
    ~ObjRef() { ObjRelease(obj); }
    ObjRef(const ObjRef&) = delete;
    ObjRef& operator=(const ObjRef&) = delete;
    ObjHeader* obj;
};
