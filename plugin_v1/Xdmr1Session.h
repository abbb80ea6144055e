// The version-1 session: the binding to one device, the record of the address it was bound with, what
// the open read of the device, and the caches and capability masks that later requests fill; its open
// with the two Echo probes and the hand-over to version 2, and its close.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "plist/MemHandle.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/OpenProbe.h"

struct Xdmr1JobRecord;
struct Xdmr1DocumentRecord;
struct Xdmr1BinderRecord;

// Pascal buffers: a length byte and at most 32 or 255 characters.
inline constexpr size_t kXdmr1PanelMessageMax = 32;
inline constexpr size_t kXdmr1ModelNameMax = 255;

// The session record, a zero-filled pointer block owned by the plug-in context. Its first two fields
// are read by the wrapper as an XdmrWrapSession.
struct Xdmr1Session {
    plugin::BindAddressRecord* bindRecord;  // owned
    uint64_t binding;                       // the wrapper's binding handle, passed with every request
    uint32_t requestControl[2];             // the request-control pair of every wrapper request; both 0
    uint8_t echoVersion;                    // first byte of the empty Echo's answer; 16 for version 1
    Xdmr1JobRecord* jobList;                // the print-job cache
    Xdmr1DocumentRecord* documentList;
    Xdmr1BinderRecord* binderList;
    Xdmr1JobRecord* storeJobList;           // the store-job cache
    Xdmr1DocumentRecord* storeDocumentList;
    Xdmr1BinderRecord* storeBinderList;
    Handle calibrationList;
    Handle fileBoxList;
    uint8_t stateByte1;                     // the component state as last read
    uint8_t stateByte2;
    uint8_t online;                         // 1 online, 0 offline
    uint32_t stateWord1;
    uint32_t statusCode;
    uint32_t stateWord2;
    uint32_t detailCode;                    // 1003: the device stopped answering
    uint8_t panelMessage[kXdmr1PanelMessageMax + 1];
    uint8_t panelMessage2[kXdmr1PanelMessageMax + 1];
    uint8_t modelName[kXdmr1ModelNameMax + 1];  // read at open
    std::atomic<uint16_t> monitorFunctions; // the Quellan.FuncForMonitor bits, read when store-job events are subscribed
    uint16_t reducedMode;                   // 2: no document or binder attributes, no progress events
    // The capability masks and their loaded bits (Xdmr1Capabilities.h): atomics, loaded once by
    // whichever thread asks first; zero in the zero-filled record.
    plugin::MaskField jobAttributeMask;
    plugin::MaskField storeOptionMask;
    plugin::MaskField documentAttributeMask;
    plugin::MaskField jobOperationMask;
    plugin::MaskField storeJobOperationMask;
    plugin::MaskField trayBinAttributeMask;
    plugin::MaskField stateAttributeMask;
    plugin::MaskField printerEventMask;
    plugin::MaskField jobEventMask;
    plugin::MaskField componentEventMask;
    plugin::MaskField capabilityLoaded;
    plugin::CacheLock cacheLock;            // the job and stored-job lists and the component state (CacheLock.h)
};
static_assert(offsetof(Xdmr1Session, bindRecord) == offsetof(XdmrWrapSession, bindAddressRecord) &&
              offsetof(Xdmr1Session, binding) == offsetof(XdmrWrapSession, binding));

// reducedMode of a device of the reduced model family on a protocol address of type 7.
inline constexpr uint16_t kXdmr1ReducedMode = 2;
// The protocol address type that reduced mode needs.
inline constexpr uint16_t kXdmr1ReducedAddressType = 7;

// The session's head as the shared open and the wrapper see it.
plugin::SessionHead* xdmr1SessionHead(Xdmr1Session* session);

// Opens a session of the kind (2 administration, 3 bind only) with the printer address and stores it in
// *slot: binds, and for kind 2 probes the device, reads its model name and component state and applies
// the open's model rule. 0; -108 out of memory; 10556 the binding refused; the wrapper's status of a
// failed bind or Echo; 15831 the device did not answer the empty Echo as a version-1 device does; 15832
// the device supports version-2 operations (it is left unbound); or the error of the model or state
// read; -50 for a null address or slot, or a slot that holds a session already. Every failure leaves
// nothing behind and *slot as it was. The record's printer address is
// cleared before the open returns: the address is the caller's and lives for the open only.
intptr_t xdmr1OpenSession(const PrinterAddress* address, uint64_t bindArgument, uint16_t openKind,
                          Xdmr1Session** slot, void* pluginContext);
// Closes the session in the slot (nothing for an empty slot): unbinds it and frees its caches, its
// record and itself whatever the unbinding answered, and clears the slot. 0, or the unbinding's status
// when it did not answer 1. The flag is not consulted.
intptr_t xdmr1CloseSession(Xdmr1Session** slot, uint8_t flag);
intptr_t xdmr1CloseSessionEntry(Xdmr1Session** slot);

// The open's model rule: reduced mode for the reduced model family on protocol address type 7.
void xdmr1ApplyOpenModelRules(Xdmr1Session* session);
