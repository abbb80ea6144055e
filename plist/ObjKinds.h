// What the run time dispatches to the kinds: the class table, deallocation of a payload, equality. The
// Kind functions are the kinds' own, called only from here with ObjLock held.
#pragma once

#include "plist/ObjRuntime.h"

// Nine rows: the eight kinds and the payload-less kind 17.
extern const ObjClassRow kObjClassTable[9];

// Frees what the object's payload owns (never the object's own memory); called under ObjLock.
void ObjKindDeallocate(ObjHeader* obj);
// Equality of two distinct objects with the same type id, by kind; called under ObjLock.
bool ObjKindEqual(const ObjHeader* a, const ObjHeader* b);

void StrKindDeallocate(ObjHeader* obj);
void DataKindDeallocate(ObjHeader* obj);
bool NumKindEqual(const ObjHeader* a, const ObjHeader* b);
