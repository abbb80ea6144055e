// Data order, and deep release and copy of the containers built from tickets (which hold two references
// on each element: the container's and the one its builder handed over).
#include "plist/ValueUtil.h"

#include <cstring>

#include "plist/DataObject.h"
#include "plist/Lock.h"

int32_t DataCompare(const ObjHeader* a, const ObjHeader* b) {
    ScopedLock guard(&ObjLock());
    if (ObjGetTypeIdUnlocked(a) != kObjTypeData || ObjGetTypeIdUnlocked(b) != kObjTypeData) {
        return 0;
    }
    const uint32_t lengthA = DataGetLength(a);
    const uint32_t lengthB = DataGetLength(b);
    if (lengthA != lengthB) {
        return lengthA > lengthB ? 1 : -1;
    }
    const uint8_t* bytesA = DataGetBytePtr(a);
    const uint8_t* bytesB = DataGetBytePtr(b);
    if (!bytesA || !bytesB) {
        return 0;  // both empty
    }
    const int result = std::memcmp(bytesA, bytesB, lengthA);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}
