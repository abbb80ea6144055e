// The exports that create, fill and dispose search-key lists, count and dispose printer lists, and dispose
// printer addresses. Each checks the initialisation count, then its arguments, then its handle against
// the registry of its form.
#include <cstdint>

#include "KRVSRVC/Frame.h"
#include "KRVSRVC/Registries.h"
#include "KRVSRVC/Status.h"
#include "krvsrvc/krvsrvc.h"

namespace {

intptr_t CreateKeyList(ListRegistryId id, KRV_SEARCHKEYLIST* outList) {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    if (!outList) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    *outList = listCreateAndRegister(id);
    return *outList ? KRV_OK : KRV_ERR_NO_MEMORY;
}

template <typename CharT>
intptr_t AppendKey(KRV_SEARCHKEYLIST list, const CharT* key) {
    if (!krvIsInitialized()) {
        return KRV_ERR_NOT_INITIALIZED;
    }
    if (!list || !key || key[0] == 0) {
        return KRV_ERR_BAD_ARGUMENT;
    }
    switch (searchKeyListAppend(list, key)) {
        case ListAppendResult::kAppended:
            return KRV_OK;
        case ListAppendResult::kNotRegistered:
            return KRV_ERR_BAD_ARGUMENT;
        case ListAppendResult::kNoMemory:
            break;
    }
    return KRV_ERR_NO_MEMORY;
}

void DisposeList(ListRegistryId id, void* list) {
    if (!krvIsInitialized() || !list) {
        return;
    }
    listDestroy(id, list);
}

uint32_t CountEntries(ListRegistryId id, KRV_PRINTERLIST list) {
    if (!krvIsInitialized() || !list) {
        return 0;
    }
    return listElementCount(id, list);
}

}  // namespace

extern "C" {

/*
 * KRV_SearchKeyListCreate / W: creates an empty search-key list of the ANSI (wide) form and registers it.
 * 0 and *outList = the list, which the host gives back with the matching Dispose; 10553 for a null
 * outList; 10554 and *outList = null when no memory is left; -1 before KRV_Initialize.
 */
KRV_STATUS KRV_SearchKeyListCreate(KRV_SEARCHKEYLIST* outList) noexcept {
    return krvMapStatus(CreateKeyList(ListRegistryId::kSearchKeysAnsi, outList));
}

KRV_STATUS KRV_SearchKeyListCreateW(KRV_SEARCHKEYLIST* outList) noexcept {
    return krvMapStatus(CreateKeyList(ListRegistryId::kSearchKeysWide, outList));
}

/*
 * KRV_SearchKeyListAppend / W: appends a copy of key to a list made by the create export of the same form.
 * 0; 10553 for a null list, a null or empty key, or a list not registered in that form; 10554 when the
 * copy cannot be made (the list is unchanged); -1 before KRV_Initialize.
 */
KRV_STATUS KRV_SearchKeyListAppend(KRV_SEARCHKEYLIST list, const char* key) noexcept {
    return krvMapStatus(AppendKey(list, key));
}

KRV_STATUS KRV_SearchKeyListAppendW(KRV_SEARCHKEYLIST list, const KRV_WCHAR* key) noexcept {
    return krvMapStatus(AppendKey(list, key));
}

/*
 * KRV_SearchKeyListDispose / W: frees a registered list of that form with its keys. A null or
 * unregistered list, or a call before KRV_Initialize, has no effect.
 */
void KRV_SearchKeyListDispose(KRV_SEARCHKEYLIST list) noexcept {
    DisposeList(ListRegistryId::kSearchKeysAnsi, list);
}

void KRV_SearchKeyListDisposeW(KRV_SEARCHKEYLIST list) noexcept {
    DisposeList(ListRegistryId::kSearchKeysWide, list);
}

/*
 * KRV_PrinterListGetCount / W: the number of entries of a registered printer list of that form; 0 for a
 * null or unregistered list and before KRV_Initialize.
 */
uint32_t KRV_PrinterListGetCount(KRV_PRINTERLIST list) noexcept {
    return CountEntries(ListRegistryId::kPrintersAnsi, list);
}

uint32_t KRV_PrinterListGetCountW(KRV_PRINTERLIST list) noexcept {
    return CountEntries(ListRegistryId::kPrintersWide, list);
}

/*
 * KRV_PrinterListDispose / W: frees a registered printer list of that form with its entries. Addresses
 * read from it stay valid: they are registered copies of their own. A null or unregistered list, or a
 * call before KRV_Initialize, has no effect.
 */
void KRV_PrinterListDispose(KRV_PRINTERLIST list) noexcept {
    DisposeList(ListRegistryId::kPrintersAnsi, list);
}

void KRV_PrinterListDisposeW(KRV_PRINTERLIST list) noexcept {
    DisposeList(ListRegistryId::kPrintersWide, list);
}

/*
 * KRV_PrinterAddressDispose: removes a registered address (from either form of the search exports) and
 * frees it. A null or unregistered address, or a call before KRV_Initialize, has no effect.
 */
void KRV_PrinterAddressDispose(PrinterAddress* address) noexcept {
    if (!krvIsInitialized() || !address) {
        return;
    }
    addressRegistryRemoveAndFree(address);
}

}  // extern "C"
