// Data objects: byte blocks copied in at creation, or made mutable for a writer to fill.
#include "plist/DataObject.h"

#include <cstring>

#include "platform/heap.h"
#include "plist/Lock.h"
#include "plist/ObjKinds.h"

namespace {

// Makes and reads objects that own a block of bytes on the run-time heap. The creators go through
// MakeData, which builds the object and its block together or returns null; DataCreateAdopting
// asks it for an empty object and attaches the caller's block. The readers check the type id under
// ObjLock before touching the layout, while DataKindDeallocate does neither and frees the block.
DataObject* AsData(const ObjHeader* obj) {
    return obj && obj->typeId == kObjTypeData ? reinterpret_cast<DataObject*>(const_cast<ObjHeader*>(obj)) : nullptr;
}

// A data object of length bytes, copied from bytes when given; called under ObjLock.
ObjHeader* MakeData(ObjAllocator allocator, const uint8_t* bytes, uint32_t length, bool immutable) {
    ObjHeader* obj = ObjCreate(allocator, kObjTypeData, 0);
    if (!obj) {
        return nullptr;
    }
    auto* data = reinterpret_cast<DataObject*>(obj);
    data->immutable = immutable ? 1 : 0;
    // A length of 0 skips the block, and nothing here sets bytes, length or capacity then, so the
    // object must come zeroed from ObjCreate.
    if (length > 0) {
        data->bytes = static_cast<uint8_t*>(platform::HeapAllocZeroed(length));
        if (!data->bytes) {
            ObjDiscard(obj);
            return nullptr;
        }
        if (bytes) {
            std::memcpy(data->bytes, bytes, length);
        }
        data->length = length;
        data->capacity = length;
    }
    return obj;
}

}  // namespace

ObjHeader* DataCreate(ObjAllocator allocator, const uint8_t* bytes, uint32_t length) {
    if (!bytes && length > 0) {
        return nullptr;
    }
    ScopedLock guard(&ObjLock());
    return MakeData(allocator, bytes, length, true);
}

ObjHeader* DataCreateCopy(ObjAllocator allocator, const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    const DataObject* source = AsData(obj);
    if (!source) {
        return nullptr;
    }
    // The lock taken above covers both reading the source fields and copying the block. The copy
    // is immutable even when the source is mutable.
    return MakeData(allocator, source->bytes, source->length, true);
}

ObjHeader* DataCreateMutable(ObjAllocator allocator, uint32_t size) {
    ScopedLock guard(&ObjLock());
    return MakeData(allocator, nullptr, size, false);
}

ObjHeader* DataCreateAdopting(ObjAllocator allocator, uint8_t* bytes, uint32_t length, uint32_t capacity) {
    if (!bytes || length == 0 || capacity < length) {
        return nullptr;
    }
    ScopedLock guard(&ObjLock());
    // Length 0 makes an object without a block, so the assignments below overwrite no allocation.
    // Until they run, a failure leaves the block with the caller.
    ObjHeader* obj = MakeData(allocator, nullptr, 0, false);
    if (!obj) {
        return nullptr;
    }
    auto* data = reinterpret_cast<DataObject*>(obj);
    data->bytes = bytes;
    data->length = length;
    data->capacity = capacity;
    return obj;
}

uint32_t DataGetLength(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    const DataObject* data = AsData(obj);
    return data ? data->length : 0;
}

const uint8_t* DataGetBytePtr(const ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    const DataObject* data = AsData(obj);
    return data ? data->bytes : nullptr;
}

uint8_t* DataGetMutableBytePtr(ObjHeader* obj) {
    ScopedLock guard(&ObjLock());
    DataObject* data = AsData(obj);
    return data ? data->bytes : nullptr;
}

void DataKindDeallocate(ObjHeader* obj) {
    auto* data = reinterpret_cast<DataObject*>(obj);
    // An adopted block is freed here too, which is why it must come from the same heap.
    platform::HeapFree(data->bytes);
    data->bytes = nullptr;
    data->length = 0;
    data->capacity = 0;
}
