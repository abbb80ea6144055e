/*
 * krvsrvc.h: the public C interface of the printer-communication core.
 * The 59 KRV_ exports, the printer address record, the plug-in interface table and the API result codes.
 */
#ifndef KRVSRVC_KRVSRVC_H
#define KRVSRVC_KRVSRVC_H

#include <stddef.h>
#include <stdint.h>

#if !defined(_WIN32) && !defined(__cplusplus)
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The exports never throw; C++ callers see that in their declarations. */
#ifdef __cplusplus
#define KRV_NOEXCEPT noexcept
#else
#define KRV_NOEXCEPT
#endif

#if defined(_WIN32)
#define KRV_API
#else
#define KRV_API __attribute__((visibility("default")))
#endif

/* A 16-bit UTF-16 code unit on both targets, so that records hold two bytes per wide character. */
#if defined(_WIN32)
typedef wchar_t KRV_WCHAR;
#else
typedef char16_t KRV_WCHAR;
#endif

/* Pointer-sized signed status of the status-returning exports; 0 is success. */
typedef intptr_t KRV_STATUS;

/* Administration-session and job handles: 0x10000000 + n and 0x20000000 + n, n in 0..0xFFFF. */
typedef uintptr_t KRV_HANDLE;

/* Objects handed out by the library; only values received from these exports may be passed back. */
typedef void* KRV_TICKET;
typedef void* KRV_ARRAY;
typedef void* KRV_SEARCHKEYLIST;
typedef void* KRV_PRINTERLIST;

/* API result codes. */
enum {
    KRV_OK = 0,
    KRV_ERR_NOT_INITIALIZED = -1,       /* also: the caller's data buffer is too small */
    KRV_ERR_JOB_REFUSED = 10501,        /* the transport refused the job connection; detail code 1011 */
    KRV_ERR_NO_MODULE_LIST = 10551,
    KRV_ERR_SEARCH_TYPE = 10552,        /* unrecognised search type, or a port that gives no address */
    KRV_ERR_BAD_ARGUMENT = 10553,
    KRV_ERR_NO_MEMORY = 10554,          /* also: no free handle number */
    KRV_ERR_NETWARE_NAME = 10557,
    KRV_ERR_NO_SESSION = 15831,
    KRV_ERR_PROTOCOL_12 = 15834,
    KRV_ERR_MISSING_ARGUMENT_V2 = 15850,
    KRV_ERR_NO_MEMORY_V2 = 15851,
    KRV_ERR_FILE_LIST_REFUSED = 15852,
    KRV_ERR_COMMUNICATION = 16115,
    KRV_ERR_INTERNAL_9781 = -9781,
    KRV_ERR_OPEN_FAILED = -23
};

/* Detail code returned by KRV_JobOpen beside KRV_ERR_JOB_REFUSED. */
#define KRV_DETAIL_JOB_REFUSED 1011u

/* Address kinds (PrinterAddress.kind). */
enum {
    KRV_ADDR_IP_LPR = 6,
    KRV_ADDR_IP = 17,
    KRV_ADDR_IEEE1394_JOB = 257,
    KRV_ADDR_IEEE1394 = 258,
    KRV_ADDR_LOCAL_PORT = 270,
    KRV_ADDR_IPX = 1000,
    KRV_ADDR_IPX_ALT = 1256
};

/* Transport families (PrinterAddress.family). */
enum {
    KRV_FAMILY_IPV4 = 2,
    KRV_FAMILY_IPX = 6,
    KRV_FAMILY_LOCAL_PORT = 0x9707,
    KRV_FAMILY_IEEE1394 = 0x9777
};

/*
 * A printer address: 54 bytes, little-endian unless noted.
 *   offset 0  u16 kind, offset 2 u16 family, then by kind:
 *   IP (17, 6):        offset 4 u16 port (network order), offset 6 IPv4 address (network order)
 *   IPX (1000, 1256):  offset 4 u32 network number, offset 8 six node bytes, offset 14 u16 socket
 *   ports (270, 258, 257): offset 4 u16 value (32; 16 in a job connection), offset 6 port name (20 chars)
 * Every byte not named is 0.
 */
typedef struct PrinterAddress {
    uint16_t kind;
    uint16_t family;
    uint8_t data[50];
} PrinterAddress;

#define KRV_PRINTER_ADDRESS_SIZE 54

#ifdef __cplusplus
static_assert(sizeof(PrinterAddress) == KRV_PRINTER_ADDRESS_SIZE, "PrinterAddress is 54 bytes");
static_assert(offsetof(PrinterAddress, kind) == 0, "kind at offset 0");
static_assert(offsetof(PrinterAddress, family) == 2, "family at offset 2");
static_assert(offsetof(PrinterAddress, data) == 4, "kind data at offset 4");
#else
_Static_assert(sizeof(PrinterAddress) == KRV_PRINTER_ADDRESS_SIZE, "PrinterAddress is 54 bytes");
_Static_assert(offsetof(PrinterAddress, data) == 4, "kind data at offset 4");
#endif

/* The host's event callback: called with its user data and an event ticket that it must not keep. */
typedef KRV_STATUS (*KRV_AdminEventCallBack)(void* userData, KRV_TICKET eventTicket);

/* Handed to a plug-in's idle procedure: three words 0, then the function that delivers an event ticket. */
typedef struct IdleCallBackBlock {
    uintptr_t reserved[3];
    KRV_STATUS (*dispatch)(KRV_HANDLE handle, KRV_TICKET eventTicket);
} IdleCallBackBlock;

/* The interface of a protocol plug-in: a version word (1 or 2) and 13 entry points in this order. */
typedef struct ProtocolPlugInTable {
    intptr_t version;
    KRV_STATUS (*createContext)(void** outContext, KRV_TICKET openTicket);
    KRV_STATUS (*disposeContext)(void* context);
    KRV_STATUS (*openSession)(void* context, KRV_TICKET openTicket, const PrinterAddress* address,
                              intptr_t bindArgument, void* outValue);
    KRV_STATUS (*closeSession)(void* context);
    KRV_STATUS (*getInfo)(void* context, KRV_TICKET request, KRV_TICKET answer);
    KRV_STATUS (*setInfo)(void* context, KRV_TICKET request, KRV_TICKET answer);
    KRV_STATUS (*control)(void* context, KRV_TICKET request, KRV_TICKET answer);
    KRV_STATUS (*setEventCallBack)(void* context, KRV_TICKET eventRequest);
    KRV_STATUS (*resetEventCallBack)(void* context);
    KRV_STATUS (*idleProc)(void* context, IdleCallBackBlock* block, KRV_HANDLE handle);
    KRV_STATUS (*openSecondSession)(void* context, KRV_TICKET openTicket, const PrinterAddress* address,
                                    intptr_t bindArgument);
    KRV_STATUS (*checkSecondSession)(void* context, void* first, void* second);
    KRV_STATUS (*closeSecondSession)(void* context);
} ProtocolPlugInTable;

/* ---- Start and stop ---- */

/* The library's version word, 0x310, in every state. */
KRV_API uint32_t KRV_GetVersion(void) KRV_NOEXCEPT;
/* Starts the library on the first call and counts every call; 0, -1, or the protocol start's failure code. */
KRV_API KRV_STATUS KRV_Initialize(void) KRV_NOEXCEPT;
/* Counts down; the call that reaches 0 closes every session, job, list and address and stops the library. */
KRV_API void KRV_Terminate(void) KRV_NOEXCEPT;

/* ---- Module list (not available: the answers say so) ---- */

KRV_API KRV_STATUS KRV_IOMListCreate(void) KRV_NOEXCEPT;
KRV_API uint32_t KRV_IOMListGetCount(void) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_IOMListGetName(void) KRV_NOEXCEPT;
KRV_API void KRV_IOMListDispose(void) KRV_NOEXCEPT;

/* ---- Print jobs ---- */

KRV_API KRV_STATUS KRV_JobOpen(KRV_HANDLE* outHandle, const PrinterAddress* address, void* reserved,
                               uint32_t* outDetail) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_JobSend(KRV_HANDLE handle, const void* data, uint32_t* length) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_JobClose(KRV_HANDLE handle, uint8_t abort) KRV_NOEXCEPT;

/* ---- Administration ---- */

KRV_API KRV_STATUS KRV_AdminOpen(KRV_HANDLE* outHandle, const PrinterAddress* address, KRV_TICKET openTicket) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_AdminGetInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET answer) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_AdminSetInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET answer) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_AdminControlInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET answer) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_AdminSetEventCallBack(KRV_HANDLE handle, KRV_TICKET eventRequest,
                                             KRV_AdminEventCallBack callBack, void* userData) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_AdminResetEventCallBack(KRV_HANDLE handle) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_AdminIdleProc(KRV_HANDLE handle) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_AdminClose(KRV_HANDLE handle) KRV_NOEXCEPT;

/* ---- Printer search (ANSI and wide twins) ---- */

KRV_API KRV_STATUS KRV_SearchKeyListCreate(KRV_SEARCHKEYLIST* outList) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_SearchKeyListCreateW(KRV_SEARCHKEYLIST* outList) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_SearchKeyListAppend(KRV_SEARCHKEYLIST list, const char* key) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_SearchKeyListAppendW(KRV_SEARCHKEYLIST list, const KRV_WCHAR* key) KRV_NOEXCEPT;
KRV_API void KRV_SearchKeyListDispose(KRV_SEARCHKEYLIST list) KRV_NOEXCEPT;
KRV_API void KRV_SearchKeyListDisposeW(KRV_SEARCHKEYLIST list) KRV_NOEXCEPT;

/* parameters: three u32 (time-out in ms, target flag, target address), read by the network search types. */
KRV_API KRV_STATUS KRV_PrinterListCreate(const char* searchType, const uint32_t* parameters,
                                         KRV_SEARCHKEYLIST keys, KRV_PRINTERLIST* outList) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_PrinterListCreateW(const KRV_WCHAR* searchType, const uint32_t* parameters,
                                          KRV_SEARCHKEYLIST keys, KRV_PRINTERLIST* outList) KRV_NOEXCEPT;
KRV_API uint32_t KRV_PrinterListGetCount(KRV_PRINTERLIST list) KRV_NOEXCEPT;
KRV_API uint32_t KRV_PrinterListGetCountW(KRV_PRINTERLIST list) KRV_NOEXCEPT;
/* nameBuffer carries no size: it must hold 1025 characters. */
KRV_API KRV_STATUS KRV_PrinterListGetAddress(KRV_PRINTERLIST list, uint32_t index, char* nameBuffer,
                                             PrinterAddress** outAddress) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_PrinterListGetAddressW(KRV_PRINTERLIST list, uint32_t index, KRV_WCHAR* nameBuffer,
                                              PrinterAddress** outAddress) KRV_NOEXCEPT;
KRV_API void KRV_PrinterListDispose(KRV_PRINTERLIST list) KRV_NOEXCEPT;
KRV_API void KRV_PrinterListDisposeW(KRV_PRINTERLIST list) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_PrinterAddressCreate(void* reserved1, const char* printerName, void* reserved2,
                                            void* reserved3, PrinterAddress** outAddress) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_PrinterAddressCreateW(void* reserved1, const KRV_WCHAR* printerName, void* reserved2,
                                             void* reserved3, PrinterAddress** outAddress) KRV_NOEXCEPT;
KRV_API void KRV_PrinterAddressDispose(PrinterAddress* address) KRV_NOEXCEPT;

/* ---- Tickets and arrays (work in every initialisation state) ---- */

KRV_API KRV_STATUS KRV_TicketCreate(KRV_TICKET* outTicket) KRV_NOEXCEPT;
KRV_API void KRV_TicketDispose(KRV_TICKET ticket) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketSetAttribute(KRV_TICKET ticket, const char* key, uint32_t typeCode) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketSetCString(KRV_TICKET ticket, const char* key, const char* value) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketSetSInt32(KRV_TICKET ticket, const char* key, int32_t value) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketSetData(KRV_TICKET ticket, const char* key, const void* bytes, uint32_t length) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketSetSInt32Array(KRV_TICKET ticket, const char* key, const int32_t* values,
                                            uint32_t count) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketGetCString(KRV_TICKET ticket, const char* key, char* buffer, uint32_t size) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketGetSInt32(KRV_TICKET ticket, const char* key, int32_t* outValue) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketGetBoolean(KRV_TICKET ticket, const char* key, uint8_t* outValue) KRV_NOEXCEPT;
/* size: in, the buffer's size; out, the size of the data. */
KRV_API KRV_STATUS KRV_TicketGetData(KRV_TICKET ticket, const char* key, void* buffer, int32_t* size) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketGetArray(KRV_TICKET ticket, const char* key, KRV_ARRAY* outArray) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketSet2ClassAttribute(KRV_TICKET ticket, const char* classKey, const char* key,
                                                uint32_t typeCode) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketGet2ClassCString(KRV_TICKET ticket, const char* classKey, const char* key,
                                              char* buffer, uint32_t size) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketGet2ClassSInt32(KRV_TICKET ticket, const char* classKey, const char* key,
                                             int32_t* outValue) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketGet2ClassBoolean(KRV_TICKET ticket, const char* classKey, const char* key,
                                              uint8_t* outValue) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketGet2ClassData(KRV_TICKET ticket, const char* classKey, const char* key,
                                           void* buffer, int32_t* size) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_TicketGet2ClassArray(KRV_TICKET ticket, const char* classKey, const char* key,
                                            KRV_ARRAY* outArray) KRV_NOEXCEPT;
KRV_API uint32_t KRV_ArrayGetCount(KRV_ARRAY array) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_ArrayGetCString(KRV_ARRAY array, uint32_t index, char* buffer, uint32_t size) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_ArrayGetSInt32(KRV_ARRAY array, uint32_t index, int32_t* outValue) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_ArrayGetBoolean(KRV_ARRAY array, uint32_t index, uint8_t* outValue) KRV_NOEXCEPT;
KRV_API KRV_STATUS KRV_ArrayGetData(KRV_ARRAY array, uint32_t index, void* buffer, int32_t* size) KRV_NOEXCEPT;
KRV_API void KRV_ArrayDispose(KRV_ARRAY array) KRV_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* KRVSRVC_KRVSRVC_H */
