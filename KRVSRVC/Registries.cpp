// The registries of search-key lists, printer lists and printer addresses: storage, lookup and the
// element blocks. Lists and addresses are unique blocks (their addresses are never reused), keys and
// entries live on the global heap, the index on the run-time heap; an empty registry holds no block.
#include "KRVSRVC/Registries.h"

#include <cstring>
#include <new>
#include <string>
#include <limits>

#include "KRVSRVC/HandleIndex.h"
#include "KRVSRVC/PrinterAddressLayout.h"
#include "platform/bytes.h"
#include "platform/heap.h"
#include "plist/Lock.h"

namespace {

// A search-key list or a printer list: the element blocks it owns, in order. The list itself is a unique
// block, so its address, which is its handle, is never handed out again once it is destroyed.
struct HandleList {
    void** elements;
    uint32_t count;
    uint32_t capacity;
};
static_assert(sizeof(HandleList) <= platform::kUniqueBlockSize);
static_assert(KRV_PRINTER_ADDRESS_SIZE <= platform::kUniqueBlockSize);

// Appends a block to a list's element storage, growing it; false (list unchanged) when it cannot grow.
bool ListAppendBlock(HandleList* list, void* block) {
    if (list->count == list->capacity) {
        constexpr uint32_t kMaxCapacity = std::numeric_limits<uint32_t>::max() / 2;
        if (list->capacity >= kMaxCapacity) {
            return false;
        }
        const uint32_t capacity = list->capacity == 0 ? 4 : list->capacity * 2;
        void* grown = platform::HeapResize(list->elements, capacity * sizeof(void*));
        if (!grown) {
            return false;
        }
        list->elements = static_cast<void**>(grown);
        list->capacity = capacity;
    }
    list->elements[list->count++] = block;
    return true;
}

// One registry of lists: their handles indexed in registration order, under its own lock.
class ListRegistry {
public:
    ListRegistry() = default;
    ~ListRegistry() { DestroyAll(); }
    ListRegistry(const ListRegistry&) = delete;
    ListRegistry& operator=(const ListRegistry&) = delete;

    LockBase* Lock() { return &lock_; }

    // The registered list whose address is handle, or null. The caller holds the lock; the handle itself
    // is only compared, never read through, until it is found.
    HandleList* Find(const void* handle) const {
        return index_.Contains(handle) ? static_cast<HandleList*>(const_cast<void*>(handle)) : nullptr;
    }

    void* CreateAndRegister() {
        auto* list = static_cast<HandleList*>(platform::UniqueBlockAlloc());
        if (!list) {
            return nullptr;
        }
        ScopedLock guard(&lock_);
        if (!index_.Add(list)) {
            platform::UniqueBlockFree(list);
            return nullptr;
        }
        return list;
    }

    // Frees the list's element blocks from the last to the first, unregisters it, then frees its storage
    // and the list itself.
    void Destroy(const void* handle) {
        ScopedLock guard(&lock_);
        HandleList* list = Find(handle);
        if (!list) {
            return;
        }
        for (uint32_t i = list->count; i > 0; --i) {
            platform::GlobalBlockFree(list->elements[i - 1]);
        }
        index_.Remove(list);
        platform::HeapFree(list->elements);
        platform::UniqueBlockFree(list);
    }

    // Destroys the lists oldest first.
    void DestroyAll() {
        ScopedLock guard(&lock_);
        while (!index_.Empty()) {
            Destroy(index_.Oldest());
        }
    }

private:
    CriticalSectionLock lock_;
    HandleIndex index_;
};

constexpr size_t kListRegistryCount = 4;

// Built in the order of ListRegistryId (ANSI keys, wide keys, ANSI printers, wide printers) and so
// destroyed in the reverse order at unload.
ListRegistry& Lists(ListRegistryId id) {
    static ListRegistry registries[kListRegistryCount];
    return registries[static_cast<size_t>(id)];
}

// The one registry of printer addresses: their handles indexed in registration order, under its own
// lock. Every address block is a unique block, so a disposed address is never handed out again.
class AddressRegistry {
public:
    AddressRegistry() = default;
    ~AddressRegistry() { FreeAll(); }
    AddressRegistry(const AddressRegistry&) = delete;
    AddressRegistry& operator=(const AddressRegistry&) = delete;

    bool Add(PrinterAddress* address) {
        ScopedLock guard(&lock_);
        return index_.Add(address);
    }

    bool Contains(const PrinterAddress* address) {
        ScopedLock guard(&lock_);
        return index_.Contains(address);
    }

    bool Copy(const PrinterAddress* address, PrinterAddress* out) {
        ScopedLock guard(&lock_);
        if (!index_.Contains(address)) {
            return false;
        }
        std::memcpy(out, address, sizeof(PrinterAddress));
        return true;
    }

    bool RemoveAndFree(const PrinterAddress* address) {
        ScopedLock guard(&lock_);
        if (!index_.Remove(address)) {
            return false;
        }
        platform::UniqueBlockFree(const_cast<PrinterAddress*>(address));
        return true;
    }

    // Frees the addresses newest first.
    void FreeAll() {
        ScopedLock guard(&lock_);
        while (!index_.Empty()) {
            RemoveAndFree(static_cast<const PrinterAddress*>(index_.Newest()));
        }
    }

private:
    CriticalSectionLock lock_;
    HandleIndex index_;
};

AddressRegistry& Addresses() {
    static AddressRegistry registry;
    return registry;
}

// The registries that hold keys and printer entries of each text form.
template <typename CharT>
constexpr ListRegistryId kKeyRegistry = sizeof(CharT) == 1 ? ListRegistryId::kSearchKeysAnsi
                                                           : ListRegistryId::kSearchKeysWide;
template <typename CharT>
constexpr ListRegistryId kPrinterRegistry = sizeof(CharT) == 1 ? ListRegistryId::kPrintersAnsi
                                                               : ListRegistryId::kPrintersWide;

// A zero-filled global-heap block of headSize bytes followed by text and its NUL; null when the size
// cannot be had.
template <typename CharT>
uint8_t* NewTextBlock(size_t headSize, const CharT* text, size_t length) {
    constexpr size_t kMax = std::numeric_limits<size_t>::max();
    if (length >= (kMax - headSize) / sizeof(CharT)) {
        return nullptr;
    }
    const size_t textBytes = (length + 1) * sizeof(CharT);
    auto* block = static_cast<uint8_t*>(platform::GlobalBlockAlloc(headSize + textBytes));
    if (block) {
        std::memcpy(block + headSize, text, length * sizeof(CharT));
    }
    return block;
}

template <typename CharT>
ListAppendResult AppendKey(const void* handle, const CharT* key) {
    ListRegistry& registry = Lists(kKeyRegistry<CharT>);
    ScopedLock guard(registry.Lock());
    HandleList* list = registry.Find(handle);
    if (!list) {
        return ListAppendResult::kNotRegistered;
    }
    uint8_t* block = NewTextBlock(0, key, std::char_traits<CharT>::length(key));
    if (!block) {
        return ListAppendResult::kNoMemory;
    }
    if (!ListAppendBlock(list, block)) {
        platform::GlobalBlockFree(block);
        return ListAppendResult::kNoMemory;
    }
    return ListAppendResult::kAppended;
}

template <typename CharT>
bool AddEntry(const void* handle, const CharT* name, const PrinterAddress* address) {
    if (!name || !address) {
        return false;
    }
    ListRegistry& registry = Lists(kPrinterRegistry<CharT>);
    ScopedLock guard(registry.Lock());
    HandleList* list = registry.Find(handle);
    if (!list) {
        return false;
    }
    uint8_t* block = NewTextBlock(kEntryHeadSize, name, std::char_traits<CharT>::length(name));
    if (!block) {
        return false;
    }
    platform::StoreU64LE(block, kEntryNamePointerOffset, reinterpret_cast<uintptr_t>(block + kEntryHeadSize));
    std::memcpy(block + kEntryAddressOffset, address, kAddressSize);
    if (!ListAppendBlock(list, block)) {
        platform::GlobalBlockFree(block);
        return false;
    }
    return true;
}

// What a copy-out reader fills in; ok is false when the text could not be copied.
template <typename CharT>
struct TextCopy {
    size_t headSize;
    std::basic_string<CharT>* text;
    PrinterAddress* address;
    bool ok;
};

template <typename CharT>
void CopyTextElement(const void* block, void* context) {
    auto* copy = static_cast<TextCopy<CharT>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(block);
    if (copy->address) {
        std::memcpy(copy->address, bytes + kEntryAddressOffset, kAddressSize);
    }
    if (copy->text) {
        try {
            copy->text->assign(reinterpret_cast<const CharT*>(bytes + copy->headSize));
        } catch (const std::bad_alloc&) {
            copy->ok = false;
        }
    }
}

template <typename CharT>
bool CopyElement(ListRegistryId id, size_t headSize, const void* list, uint32_t index,
                 std::basic_string<CharT>* text, PrinterAddress* address) {
    TextCopy<CharT> copy{headSize, text, address, true};
    return listReadElement(id, list, index, &CopyTextElement<CharT>, &copy) && copy.ok;
}

}  // namespace

void registriesConstruct() {
    for (size_t i = 0; i < kListRegistryCount; ++i) {
        Lists(static_cast<ListRegistryId>(i));
    }
    Addresses();
}

void registriesDestroyAllLists() {
    listDestroyAll(ListRegistryId::kSearchKeysAnsi);
    listDestroyAll(ListRegistryId::kSearchKeysWide);
    listDestroyAll(ListRegistryId::kPrintersAnsi);
    listDestroyAll(ListRegistryId::kPrintersWide);
}

void* listCreateAndRegister(ListRegistryId id) { return Lists(id).CreateAndRegister(); }

void listDestroy(ListRegistryId id, const void* list) { Lists(id).Destroy(list); }

void listDestroyAll(ListRegistryId id) { Lists(id).DestroyAll(); }

uint32_t listElementCount(ListRegistryId id, const void* list) {
    ListRegistry& registry = Lists(id);
    ScopedLock guard(registry.Lock());
    const HandleList* found = registry.Find(list);
    return found ? found->count : 0;
}

bool listReadElement(ListRegistryId id, const void* list, uint32_t index, ListElementReader read,
                     void* context) {
    if (!read) {
        return false;
    }
    ListRegistry& registry = Lists(id);
    ScopedLock guard(registry.Lock());
    const HandleList* found = registry.Find(list);
    if (!found || index >= found->count) {
        return false;
    }
    read(found->elements[index], context);
    return true;
}

ListAppendResult searchKeyListAppend(const void* list, const char* key) { return AppendKey(list, key); }

ListAppendResult searchKeyListAppend(const void* list, const KRV_WCHAR* key) { return AppendKey(list, key); }

bool searchKeyCopy(const void* list, uint32_t index, std::string* out) {
    return out && CopyElement<char>(ListRegistryId::kSearchKeysAnsi, 0, list, index, out, nullptr);
}

bool searchKeyCopy(const void* list, uint32_t index, WideString* out) {
    return out && CopyElement<KRV_WCHAR>(ListRegistryId::kSearchKeysWide, 0, list, index, out, nullptr);
}

bool printerListAddEntry(const void* list, const char* name, const PrinterAddress* address) {
    return AddEntry(list, name, address);
}

bool printerListAddEntry(const void* list, const KRV_WCHAR* name, const PrinterAddress* address) {
    return AddEntry(list, name, address);
}

bool printerListCopyEntry(const void* list, uint32_t index, std::string* outName,
                          PrinterAddress* outAddress) {
    return CopyElement<char>(ListRegistryId::kPrintersAnsi, kEntryHeadSize, list, index, outName, outAddress);
}

bool printerListCopyEntry(const void* list, uint32_t index, WideString* outName, PrinterAddress* outAddress) {
    return CopyElement<KRV_WCHAR>(ListRegistryId::kPrintersWide, kEntryHeadSize, list, index, outName,
                                  outAddress);
}

bool addressRegistryAdd(PrinterAddress* address) { return Addresses().Add(address); }

PrinterAddress* addressRegistryAddCopy(const PrinterAddress& address) {
    auto* block = static_cast<PrinterAddress*>(platform::UniqueBlockAlloc());
    if (!block) {
        return nullptr;
    }
    std::memcpy(block, &address, kAddressSize);
    if (!Addresses().Add(block)) {
        platform::UniqueBlockFree(block);
        return nullptr;
    }
    return block;
}

bool addressRegistryContains(const PrinterAddress* address) { return Addresses().Contains(address); }

bool addressRegistryCopy(const PrinterAddress* address, PrinterAddress* out) {
    return out && Addresses().Copy(address, out);
}

bool addressRegistryRemoveAndFree(const PrinterAddress* address) {
    return Addresses().RemoveAndFree(address);
}

void addressRegistryFreeAll() { Addresses().FreeAll(); }
