// The entry points of the version-1 protocol plug-in, its interface table and its per-handle context.
#pragma once

#include <atomic>
#include <cstdint>

#include "krvsrvc/krvsrvc.h"
#include "plugin_common/Fold.h"
#include "plugin_common/IdleFrame.h"

struct Xdmr1Session;

// The plug-in's state for one administration handle; it lives in the block of a zero-filled memory
// Handle, and the context pointer handed out is that block. Ticks are the millisecond tick divided by
// 16, kept in 64 bits so that no timer wraps. The event sink runs on the client's callback thread: it
// ORs into pendingEvents and reads eventFlags and storeBoxNumber, all atomics; the rest of the event
// state belongs to the host thread inside idleGate.
struct Xdmr1Context {
    KRV_TICKET openTicket;            // the context's own copy of the open ticket; null without one
    Xdmr1Session* session;            // the administration session (kind 2)
    Xdmr1Session* bindOnlySession;    // the bind-only session (kind 3)
    std::atomic<uint32_t> eventFlags;     // events requested (1, 2, 4) and subscribed at the device (8, 16, 32)
    std::atomic<uint32_t> pendingEvents;  // set by the event sink, taken by the idle procedure
    uint64_t registerTick;            // the last (re-)registration of events
    uint64_t jobPollTick;             // the last job-list (or store-job-list) poll
    uint64_t componentPollTick;       // the last component-state poll
    uint64_t jobPollInterval;         // ticks
    uint64_t componentPollInterval;   // ticks
    uint64_t reregisterInterval;      // ticks
    uint32_t eventAvailableSec;       // how long a subscription is available at the device, seconds
    uint32_t protBufferSize;          // Quellan.ProtBufferSize of the open ticket; 0 when absent or not a number
    KRV_TICKET eventTicket;           // the context's own copy of the event-request ticket
    // The box whose stored-job events the sink takes: Quellan.FileBoxNumber of the ticket's
    // Quellan.StoreJobList, copied when the ticket is set (0 without), so the sink never reads the ticket.
    std::atomic<uint32_t> storeBoxNumber;
    plugin::IdleGate idleGate;        // one idle pass, set or reset on the context at a time
};

constexpr KRV_STATUS kXdmr1BindRefused = 10556;
constexpr KRV_STATUS kXdmr1NoSession = 15831;
constexpr KRV_STATUS kXdmr1Version2Supported = 15832;
constexpr KRV_STATUS kXdmr1BadParameter = -50;
constexpr KRV_STATUS kXdmr1OutOfMemory = -108;

// The benign-result test and the folding every version-1 handler applies before it returns: -9589 and
// the benign protocol results (low 16 bits 0-11, 13-19, 21-33) become 0, 12 becomes 15834.
inline bool xdmr1IsBenignResult(intptr_t code) { return plugin::IsBenignResult(code); }
inline intptr_t xdmr1FoldResult(intptr_t code) { return plugin::FoldResult(code); }

KRV_STATUS xdmr1CreateContext(void** outContext, KRV_TICKET openTicket);
KRV_STATUS xdmr1DisposeContext(void* context);
KRV_STATUS xdmr1AdminOpen(void* context, KRV_TICKET openTicket, const PrinterAddress* address,
                           intptr_t bindArgument, void* outValue);
KRV_STATUS xdmr1AdminClose(void* context);
KRV_STATUS xdmr1AdminSetInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr1AdminControlInfo(void* context, KRV_TICKET request, KRV_TICKET answer);
KRV_STATUS xdmr1AdminSetEventCallBack(void* context, KRV_TICKET eventRequest);
KRV_STATUS xdmr1AdminResetEventCallBack(void* context);
KRV_STATUS xdmr1AdminIdleProc(void* context, IdleCallBackBlock* block, KRV_HANDLE handle);
KRV_STATUS xdmr1OpenBindOnly(void* context, KRV_TICKET openTicket, const PrinterAddress* address,
                              intptr_t bindArgument);
KRV_STATUS xdmr1CheckBindOnly(void* context, void* first, void* second);
KRV_STATUS xdmr1CloseBindOnly(void* context);

// The version-1 interface table: version word 1, then the 13 entries in slot order.
extern const ProtocolPlugInTable xdmr1PlugInTable;
