// Dispatch of the run time to the kinds (class table, deallocation, equality) and the table of constant
// strings, which maps a text to the one constant string object of that text.
#include "plist/ObjKinds.h"

#include <cstring>

#include "platform/heap.h"
#include "plist/ArrayObject.h"
#include "plist/DataObject.h"
#include "plist/DictObject.h"
#include "plist/ObjPool.h"
#include "plist/Lock.h"
#include "plist/NumberObject.h"
#include "plist/StringObject.h"
#include "plist/TreeNode.h"
#include "plist/XmlNode.h"

const ObjClassRow kObjClassTable[9] = {
    {kObjTypeArray, sizeof(ArrayObject)}, {kObjTypeData, sizeof(DataObject)},     {kObjTypeDict, sizeof(DictObject)},
    {kObjTypeTree, sizeof(TreeNode)},     {kObjTypeBool, sizeof(ObjHeader)},      {kObjTypeNumber, sizeof(NumberObject)},
    {kObjTypeXml, sizeof(XmlNode)},       {kObjTypeString, sizeof(StringObject)}, {kObjTypeBare, sizeof(ObjHeader)},
};

void ObjKindDeallocate(ObjHeader* obj) {
    switch (obj->typeId) {
    case kObjTypeArray: ArrayKindDeallocate(obj); break;
    case kObjTypeData: DataKindDeallocate(obj); break;
    case kObjTypeDict: DictKindDeallocate(obj); break;
    case kObjTypeTree: TreeKindDeallocate(obj); break;
    case kObjTypeXml: XmlKindDeallocate(obj); break;
    case kObjTypeString: StrKindDeallocate(obj); break;
    default: break;  // booleans and the bare kind own nothing
    }
}

bool ObjKindEqual(const ObjHeader* a, const ObjHeader* b) {
    switch (a->typeId) {
    case kObjTypeArray: return ArrayKindEqual(a, b);
    case kObjTypeData:
    case kObjTypeString: return ObjBytesEqualUnchecked(a, b);
    case kObjTypeDict: return DictKindEqual(a, b);
    case kObjTypeNumber: return NumKindEqual(a, b);
    default: return false;  // booleans, tree nodes and XML nodes are equal only to themselves
    }
}

void* ObjReserveSlot(void* storage, uint32_t* slots, uint32_t count, uint32_t capacity, size_t entrySize) {
    if (count < *slots) {
        return storage;
    }
    uint32_t grown = *slots < 4 ? 4 : (*slots > kObjMaxSlots / 2 ? kObjMaxSlots : *slots * 2);
    if (capacity != 0 && grown > capacity) {
        grown = capacity;
    }
    void* resized = platform::HeapResize(storage, size_t{grown} * entrySize);
    if (resized) {
        *slots = grown;
    }
    return resized;
}

namespace {

// The constant string of the text in the table, found by its bytes, so that a text already there costs no
// allocation; null when the table has none. Under ObjLock.
ObjHeader* FindConstString(const ObjHeader* table, const char* text) {
    const size_t length = std::strlen(text);
    const auto* dict = reinterpret_cast<const DictObject*>(table);
    for (uint32_t i = 0; i < dict->count; ++i) {
        const auto* string = reinterpret_cast<const StringObject*>(dict->pairs[i].value);
        if (string->length == length && (length == 0 || std::memcmp(string->bytes, text, length) == 0)) {
            return dict->pairs[i].value;
        }
    }
    return nullptr;
}

// The constants last looked up, by the address of the text they were asked with: the system asks for the
// same literals again and again. A hit is checked against the text's bytes, so a buffer that was reused
// for another text is only a miss. Under ObjLock.
class ConstStringCache {
public:
    ObjHeader* Find(const char* text) const {
        const Entry& entry = entries_[SlotOf(text)];
        if (entry.text != text || !entry.string) {
            return nullptr;
        }
        const auto* string = reinterpret_cast<const StringObject*>(entry.string);
        const size_t length = string->length;
        if ((length != 0 && std::memcmp(string->bytes, text, length) != 0) || text[length] != '\0') {
            return nullptr;
        }
        return entry.string;
    }
    void Keep(const char* text, ObjHeader* string) { entries_[SlotOf(text)] = {text, string}; }

private:
    static constexpr size_t kEntries = 64;
    static size_t SlotOf(const char* text) {
        const auto address = reinterpret_cast<uintptr_t>(text);
        return (address ^ (address >> 6) ^ (address >> 12)) % kEntries;
    }
    struct Entry {
        const char* text;
        ObjHeader* string;
    };
    Entry entries_[kEntries] = {};
};

ConstStringCache gConstStringCache;

}  // namespace

ObjHeader* ObjConstString(const char* text) {
    if (!text) {
        return nullptr;
    }
    ScopedLock guard(&ObjLock());
    // Constants live for the rest of the process in blocks of their own, so that no chunk of short-lived
    // objects is kept alive by one.
    const ObjPoolBypass ownBlocks;
    // The table lives for the rest of the process; it is constant, so it never counts as a live object.
    static ObjHeader* table = nullptr;
    if (!table) {
        table = DictCreateMutable(ObjDefaultAllocator(), 0, &kObjDictKeyCallbacks, &kObjDictValueCallbacks);
        if (!table) {
            return nullptr;
        }
        ObjSetConstant(table);
    }
    if (ObjHeader* cached = gConstStringCache.Find(text)) {
        return cached;
    }
    if (ObjHeader* stored = FindConstString(table, text)) {
        gConstStringCache.Keep(text, stored);
        return stored;
    }
    ObjHeader* fresh = StrCreateWithCString(ObjDefaultAllocator(), text, StrSystemEncoding());
    if (!fresh) {
        return nullptr;
    }
    if (!DictAddValue(table, fresh, fresh)) {
        ObjRelease(fresh);
        return nullptr;
    }
    ObjSetConstant(fresh);
    gConstStringCache.Keep(text, fresh);
    // The table's two references and the creation one are moot now: a constant object is never freed.
    return fresh;
}
