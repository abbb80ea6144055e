// Dispatch of the run time to the kinds: class table, deallocation and equality.
#include "plist/ObjKinds.h"

#include "plist/DataObject.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"

const ObjClassRow kObjClassTable[9] = {
    {kObjTypeArray, sizeof(ObjHeader)}, {kObjTypeData, sizeof(DataObject)},     {kObjTypeDict, sizeof(ObjHeader)},
    {kObjTypeTree, sizeof(ObjHeader)},  {kObjTypeBool, sizeof(ObjHeader)},      {kObjTypeNumber, sizeof(NumberObject)},
    {kObjTypeXml, sizeof(ObjHeader)},   {kObjTypeString, sizeof(StringObject)}, {kObjTypeBare, sizeof(ObjHeader)},
};

void ObjKindDeallocate(ObjHeader* obj) {
    switch (obj->typeId) {
    case kObjTypeData: DataKindDeallocate(obj); break;
    case kObjTypeString: StrKindDeallocate(obj); break;
    default: break;  // the other kinds own nothing yet
    }
}

bool ObjKindEqual(const ObjHeader* a, const ObjHeader* b) {
    switch (a->typeId) {
    case kObjTypeData:
    case kObjTypeString: return ObjBytesEqualUnchecked(a, b);
    case kObjTypeNumber: return NumKindEqual(a, b);
    default: return false;  // the other kinds are equal only to themselves
    }
}
