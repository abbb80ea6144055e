// What both plug-ins do to open a session: the bound-address record, the binding of the printer
// address, the two Echo probes that tell a device's protocol generation, and the one way back that
// unbinds what was bound and frees the record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WrapXdmr/XdmrWrapClass.h"
#include "WrapXdmr/XdmrWrapOps.h"
#include "krvsrvc/krvsrvc.h"

namespace plugin {

inline constexpr intptr_t kOutOfMemory = -108;
inline constexpr intptr_t kBindRefused = 10556;
inline constexpr intptr_t kEchoNotProtocol = 15831;
// The first byte of a device's answer to the empty Echo when it speaks the protocol.
inline constexpr uint8_t kEchoProtocolByte = 16;

// Session kinds of an open.
inline constexpr uint16_t kOpenAdministration = 2;
inline constexpr uint16_t kOpenBindOnly = 3;

// The record of the address a session was bound with (a zero-filled block owned by the session). The
// wrapper reads the bound protocol address type at 32; the event sinks find the plug-in context at 16.
struct BindAddressRecord {
    // The address given to the open: the caller's copy, valid during the open only, so it is cleared
    // when the open returns and never read afterwards.
    const PrinterAddress* printerAddress;
    uint64_t bindArgument;  // stored, not interpreted
    void* pluginContext;    // the plug-in context that owns the session
    uint16_t openKind;      // 2 administration, 3 bind only
    uint8_t reserved[6];    // zero; the protocol addresses start at 32
    XdmrProtocolAddress protocolAddress;  // written by the binding; its type word decides event handling
    XdmrProtocolAddress boundAddress;     // the binding's second copy, the notify address of subscriptions
};
static_assert(offsetof(BindAddressRecord, printerAddress) == 0 && offsetof(BindAddressRecord, bindArgument) == 8 &&
              offsetof(BindAddressRecord, pluginContext) == 16 && offsetof(BindAddressRecord, openKind) == 24 &&
              offsetof(BindAddressRecord, protocolAddress) == kBindRecordAddressTypeOffset &&
              offsetof(BindAddressRecord, boundAddress) == 64 && sizeof(BindAddressRecord) == 96);

// The head that both plug-ins' session records begin with, laid out as the wrapper reads it
// (XdmrWrapSession): the bound-address record and the binding handle.
struct SessionHead {
    BindAddressRecord* bindRecord;
    uint64_t binding;
};
static_assert(sizeof(SessionHead) == sizeof(XdmrWrapSession) &&
              offsetof(SessionHead, bindRecord) == offsetof(XdmrWrapSession, bindAddressRecord) &&
              offsetof(SessionHead, binding) == offsetof(XdmrWrapSession, binding));

// The arguments of an open, as the plug-in table's open entries receive them.
struct OpenArguments {
    const PrinterAddress* printerAddress;
    uint64_t bindArgument;
    void* pluginContext;
    uint16_t openKind;
};

// What the probes learnt: the first byte of the empty Echo's answer, and whether the device answered
// the question of version-2 operations with "yes". Each plug-in decides what that means for it.
struct ProbeAnswer {
    uint8_t echoByte = 0;
    bool answeredYes = false;
};

// The protocol address type of a session's binding (the u16 at 32 of its record); 0 without a record.
uint16_t BoundAddressType(const SessionHead& head);

// Makes the session's record and binds its printer address. For a bind-only open that is all; for an
// administration open the device is then probed: the empty Echo (its failure status, or 15831 when the
// first byte of its answer is not 16) and the 27-byte question, whose answer is cut to 27 bytes and
// compared with "yes" as zero-terminated texts, so "yes" followed by more text does not match. 0 with
// the head filled and *probe set; otherwise -108 (no record), 10556 (the binding refused: status 2),
// the wrapper's status of a failed bind or Echo widened with its sign, or 15831, and on every failure
// the head is as it was given (what was bound is unbound, the record freed), *probe keeping the Echo
// byte when one arrived.
intptr_t OpenAndProbe(SessionHead* head, const OpenArguments& arguments, const uint32_t control[2],
                      ProbeAnswer* probe);

// The way back of an open that failed after OpenAndProbe, and of a close: unbinds the binding when
// there is one and frees the record, whatever the unbinding answered (the wrapper drops the handle from
// its list before it asks the client, and no callback of the binding starts after the unbinding has
// returned). 0 when the unbinding answered 1 or nothing was bound, else its status widened with its sign.
// The head is cleared.
intptr_t ReleaseHead(SessionHead* head);

}  // namespace plugin
