// The version-2 session: the binding to one device, the record of the address it was bound with, the
// model name and printer state read at open, the caches later requests fill and the capability masks;
// its open (binding, the two Echo probes, model and state) and its close.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plist/MemHandle.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/CodeLists.h"
#include "plugin_common/OpenProbe.h"

struct Xdmr2JobRecord;
struct Xdmr2DocumentRecord;
struct Xdmr2BinderRecord;

// The model name: a length byte and at most 32 characters.
inline constexpr size_t kXdmr2ModelNameMax = 32;

// The session record, a zero-filled pointer block owned by the plug-in context. Its first two fields
// are read by the wrapper as an XdmrWrapSession.
struct Xdmr2Session {
    plugin::BindAddressRecord* bindRecord;  // owned
    uint64_t binding;                       // the wrapper's binding handle, passed with every request
    uint32_t requestControl[2];             // the request-control pair of every wrapper request; both 0
    uint8_t echoVersion;                    // first byte of the empty Echo's answer; 16 for a protocol device
    Xdmr2JobRecord* jobList;                // the print-job cache, under cacheLock
    Xdmr2DocumentRecord* documentList;
    Xdmr2BinderRecord* binderList;
    Handle calibrationList;                 // the cached calibration list, under cacheLock
    plugin::CacheLock cacheLock;            // the three job lists and the calibration list (CacheLock.h)
    uint8_t printerState;                   // the printer state as last read
    uint8_t stateReason;
    uint8_t online;                         // 1 online, 0 offline
    uint32_t detailCode;                    // 1003: the device stopped answering
    uint8_t modelName[kXdmr2ModelNameMax + 1];  // read at open
    // The capability masks and their loaded bits: atomics, loaded once by whichever thread asks first;
    // zero in the zero-filled record.
    plugin::MaskField jobAttributeMask;
    plugin::MaskField documentAttributeMask;
    plugin::MaskField jobClassAttr65Mask;
    plugin::MaskField jobOperationMask;
    plugin::MaskField trayBinAttributeMask;
    plugin::MaskField stateAttributeMask;
    plugin::MaskField fileBoxAttributeMask;
    plugin::MaskField printerEventMask;
    plugin::MaskField jobEventMask;
    plugin::MaskField componentEventMask;
    plugin::MaskField capabilityLoaded;
};
static_assert(offsetof(Xdmr2Session, bindRecord) == offsetof(XdmrWrapSession, bindAddressRecord) &&
              offsetof(Xdmr2Session, binding) == offsetof(XdmrWrapSession, binding));
static_assert(offsetof(Xdmr2Session, requestControl) == 16 && sizeof(Xdmr2Session::modelName) == 33);

// The session's head as the shared open and the wrapper see it.
plugin::SessionHead* xdmr2SessionHead(Xdmr2Session* session);

// Opens a session of the kind (2 administration, 3 bind only) with the printer address and stores it in
// *slot: binds, and for kind 2 probes the device (the empty Echo, then the question of version-2
// operations, which must be answered "yes") and reads its model name and printer state. 0; -108 out of
// memory; 10556 the binding refused; the wrapper's status of a failed bind or Echo; 15831 the empty
// Echo was not answered as a protocol device does; 15832 the device did not answer "yes"; or the error
// of the model or state read; -50 for a null address or slot, or a slot that holds a session already.
// Every failure leaves nothing behind and *slot as it was. The record's printer address is cleared
// before the open returns: the address is the caller's and lives for the open only.
intptr_t xdmr2OpenSession(const PrinterAddress* address, uint64_t bindArgument, uint16_t openKind,
                          Xdmr2Session** slot, void* pluginContext);
// Closes the session in the slot (nothing for an empty slot): unbinds it and frees its caches, its
// record and itself whatever the unbinding answered (the wrapper has dropped the handle by then), and
// clears the slot. 0, or the unbinding's status when it did not answer 1. The flag is not consulted.
intptr_t xdmr2CloseSession(Xdmr2Session** slot, uint8_t flag);
intptr_t xdmr2CloseSessionEntry(Xdmr2Session** slot);

// The job cache (Xdmr2JobCache.h) and the calibration list (Xdmr2Calibration.h) of the session,
// emptied and freed. 0; -50 for a null session.
int32_t xdmr2ClearJobCache(Xdmr2Session* session);
int32_t xdmr2FreeCalibrationList(Xdmr2Session* session);
