// The entry points of the version-2 protocol plug-in, its interface table and its per-handle context.
#pragma once

#include <atomic>
#include <cstdint>

#include "krvsrvc/krvsrvc.h"
#include "plist/ObjRuntime.h"
#include "plugin_common/Fold.h"
#include "plugin_common/IdleFrame.h"

struct Xdmr2Session;

// The plug-in's state for one administration handle; it lives in the block of a zero-filled memory
// Handle, and the context pointer handed out is that block. Ticks are the millisecond tick divided by
// 16, kept in 64 bits so that no timer wraps. eventFlags, pendingEvents and the two log write pointers
// are written by the event sink on the protocol client's thread: they are atomics (zero in the
// zero-filled block). The other event fields belong to the idle gate's holder.
struct Xdmr2Context {
    KRV_TICKET openTicket;            // the context's own copy of the open ticket; null without one
    Xdmr2Session* session;            // the administration session (kind 2)
    Xdmr2Session* bindOnlySession;    // the bind-only session (kind 3)
    std::atomic<uint32_t> eventFlags;     // events requested (1, 2, 4, 0x100, 0x200) and subscribed (8, 32, 0x400)
    std::atomic<uint32_t> pendingEvents;  // set by the event sink, taken by the idle procedure
    uint64_t registerTick;            // the last subscription
    uint64_t jobPollTick;             // the last job-list poll
    uint64_t componentPollTick;       // the last component-state poll
    uint64_t jobPollInterval;         // ticks
    uint64_t componentPollInterval;   // ticks
    uint64_t jobLogPollInterval;      // ticks
    uint64_t serviceLogPollInterval;  // ticks
    uint64_t jobLogPollTick;          // the last job-log write-pointer poll
    uint64_t serviceLogPollTick;      // the last service-call-log write-pointer poll
    uint32_t protBufferSize;          // Quellan.ProtBufferSize of the open ticket; 0 when absent or not a number
    KRV_TICKET eventTicket;           // the context's own copy of the event-request ticket
    std::atomic<uint32_t> jobLogWritePointer;      // the job-log write pointer last seen
    std::atomic<uint32_t> serviceLogWritePointer;  // the service-call-log write pointer last seen
    plugin::IdleGate idleGate;        // one idle pass, set or reset on the context at a time
};

constexpr KRV_STATUS kXdmr2BindRefused = 10556;
constexpr KRV_STATUS kXdmr2NoSession = 15831;
// The device did not answer "yes" to the question of version-2 operations.
constexpr KRV_STATUS kXdmr2NotVersion2 = 15832;
constexpr KRV_STATUS kXdmr2BadParameter = -50;
constexpr KRV_STATUS kXdmr2OutOfMemory = -108;

// The benign-result test and the folding every version-2 handler applies before it returns: -9589 and
// the benign protocol results (low 16 bits 0-11, 13-19, 21-33) become 0, 12 becomes 15834.
inline bool xdmr2IsBenignResult(intptr_t code) { return plugin::IsBenignResult(code); }
inline intptr_t xdmr2NormalizeResult(intptr_t code) { return plugin::FoldResult(code); }

KRV_STATUS xdmr2CreateContext(void** outContext, KRV_TICKET openTicket);
KRV_STATUS xdmr2DisposeContext(void* context);
KRV_STATUS xdmr2AdminOpen(void* context, KRV_TICKET openTicket, const PrinterAddress* address,
                           intptr_t bindArgument, void* outValue);
KRV_STATUS xdmr2AdminClose(void* context);
KRV_STATUS xdmr2AdminGetInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr2AdminSetInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr2AdminControlInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr2AdminSetEventCallBack(void* context, KRV_TICKET eventRequest);
KRV_STATUS xdmr2AdminResetEventCallBack(void* context);
KRV_STATUS xdmr2AdminIdleProc(void* context, IdleCallBackBlock* block, KRV_HANDLE handle);
KRV_STATUS xdmr2OpenBindOnly(void* context, KRV_TICKET openTicket, const PrinterAddress* address,
                              intptr_t bindArgument);
KRV_STATUS xdmr2CheckBindOnly(void* context, void* first, void* second);
KRV_STATUS xdmr2CloseBindOnly(void* context);

// Writes 16 bytes as a data item, or a Pascal string as a text item, inside the class item classKey of
// the answer: the ticket's status, or 15851 when the data or string object cannot be made (nothing is
// written then).
intptr_t xdmr2SetClassTime(ObjHeader* answer, ObjHeader* classKey, ObjHeader* key, const uint8_t bytes[16]);
intptr_t xdmr2SetClassPString(ObjHeader* answer, ObjHeader* classKey, ObjHeader* key, const uint8_t* pascal);

// The version-2 interface table: version word 2, then the 13 entries in slot order.
extern const ProtocolPlugInTable xdmr2PlugInTable;
