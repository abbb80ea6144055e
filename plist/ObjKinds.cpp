// Dispatch of the run time to the kinds. Until the kinds have payloads of their own, every kind is a
// bare header: nothing to free, and distinct objects are never equal.
#include "plist/ObjKinds.h"

const ObjClassRow kObjClassTable[9] = {
    {kObjTypeArray, sizeof(ObjHeader)}, {kObjTypeData, sizeof(ObjHeader)},   {kObjTypeDict, sizeof(ObjHeader)},
    {kObjTypeTree, sizeof(ObjHeader)},  {kObjTypeBool, sizeof(ObjHeader)},   {kObjTypeNumber, sizeof(ObjHeader)},
    {kObjTypeXml, sizeof(ObjHeader)},   {kObjTypeString, sizeof(ObjHeader)}, {kObjTypeBare, sizeof(ObjHeader)},
};

void ObjKindDeallocate(ObjHeader*) {}

bool ObjKindEqual(const ObjHeader*, const ObjHeader*) { return false; }
