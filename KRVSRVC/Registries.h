// The registries of search-key lists, printer lists (ANSI and wide) and printer addresses. A handle of
// these kinds is the object's own address, never reused in the process; it is used only once found in
// its registry, and each lookup and the work that follows it run under one holding of that registry's
// recursive lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "krvsrvc/krvsrvc.h"

using WideString = std::basic_string<KRV_WCHAR>;

// The four list registries. ANSI and wide lists live in separate registries, so a list of one form is
// never accepted where the other is asked for.
enum class ListRegistryId : uint8_t { kSearchKeysAnsi, kSearchKeysWide, kPrintersAnsi, kPrintersWide };

// A printer-list entry is one global-heap block: this 64-byte head, then the name's text with its NUL.
constexpr size_t kEntryNamePointerOffset = 0;  // u64: the address of the name, which starts at the head's end
constexpr size_t kEntryAddressOffset = 8;      // the PrinterAddress
constexpr size_t kEntryHeadSize = 64;          // the two bytes after the address are 0
static_assert(kEntryAddressOffset + KRV_PRINTER_ADDRESS_SIZE + 2 == kEntryHeadSize);

// Builds the four list registries and then the address registry; unload destroys them in the reverse
// order, each freeing what it still holds.
void registriesConstruct();
// Destroys every search-key list (ANSI, then wide), then every printer list (ANSI, then wide).
void registriesDestroyAllLists();

// ---- Lists ----

// Creates an empty list and registers it, newest last; null when memory is exhausted.
void* listCreateAndRegister(ListRegistryId id);
// Frees a registered list with every element block; an unregistered or null list is left alone.
void listDestroy(ListRegistryId id, const void* list);
// Destroys every list of the registry, first registered first.
void listDestroyAll(ListRegistryId id);
// The number of elements of a registered list; 0 when the list is not registered.
uint32_t listElementCount(ListRegistryId id, const void* list);

// Calls read(block, context) with element block i of a registered list while the registry's lock is held,
// so that a concurrent disposal cannot free the block under the reader. The reader copies what it needs
// and keeps no pointer into the block. False (read not called) when the list is not registered or i is
// not below the count.
using ListElementReader = void (*)(const void* block, void* context);
bool listReadElement(ListRegistryId id, const void* list, uint32_t index, ListElementReader read,
                     void* context);

enum class ListAppendResult : uint8_t { kAppended, kNotRegistered, kNoMemory };

// Appends a copy of key (with its NUL) to a registered search-key list of the key's form. The caller has
// refused null and empty keys. The list is unchanged unless the result is kAppended.
ListAppendResult searchKeyListAppend(const void* list, const char* key);
ListAppendResult searchKeyListAppend(const void* list, const KRV_WCHAR* key);

// Copies key i of a registered search-key list into out; false when the list is not registered, i is
// not below the count, or the copy cannot be made.
bool searchKeyCopy(const void* list, uint32_t index, std::string* out);
bool searchKeyCopy(const void* list, uint32_t index, WideString* out);

// Adds an entry (a copy of name and address in one new block) to a registered printer list of the name's
// form. False, and the list unchanged, when the list is not registered, name or address is null, or no
// memory is left.
bool printerListAddEntry(const void* list, const char* name, const PrinterAddress* address);
bool printerListAddEntry(const void* list, const KRV_WCHAR* name, const PrinterAddress* address);

// Copies the name and address of entry i of a registered printer list; null outputs are skipped. False
// when the list is not registered, i is not below the count, or the name cannot be copied.
bool printerListCopyEntry(const void* list, uint32_t index, std::string* outName, PrinterAddress* outAddress);
bool printerListCopyEntry(const void* list, uint32_t index, WideString* outName, PrinterAddress* outAddress);

// ---- Printer addresses ----

// Registers an address block made by platform::UniqueBlockAlloc, newest last. False when it is null,
// already registered (it is not added twice) or the registry cannot grow; the caller keeps the block then.
bool addressRegistryAdd(PrinterAddress* address);
// Makes a zero-filled copy of address in a unique block (an address no later copy gets, so a disposed
// address is never mistaken for a newer one) and registers it; the registry owns the copy.
// Null when memory is exhausted (nothing is kept).
PrinterAddress* addressRegistryAddCopy(const PrinterAddress& address);
// True when the address is registered.
bool addressRegistryContains(const PrinterAddress* address);
// Copies a registered address into out under the registry's lock, so that a later step works on its own
// copy even when the host disposes the address meanwhile; false when it is not registered.
bool addressRegistryCopy(const PrinterAddress* address, PrinterAddress* out);
// Removes a registered address and frees its block; false (nothing done) when it is not registered.
bool addressRegistryRemoveAndFree(const PrinterAddress* address);
// Frees every address still registered, newest first.
void addressRegistryFreeAll();
