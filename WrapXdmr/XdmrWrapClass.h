// The wrapper's one session object: it starts and stops the transports and the protocol client, turns
// printer addresses into protocol addresses and binds them, keeps the list of bound handles, and
// unbinds them all at shutdown. Start, stop, bind and unbind run under its lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WrapXdmr/XdmrStatus.h"
#include "krvsrvc/krvsrvc.h"
#include "siblings/krvtrn6/krvtrn6.h"
#include "siblings/krvxdm6/xdmr.h"

// The protocol address a binding is made with (32 bytes; layouts by type in xdmr.h).
using XdmrProtocolAddress = XDMR_ADDRESS;
// The parameters handed to the client's bind (16 bytes).
using BindParameters = XDMR_BIND_PARAMS;
// The reply target every request carries (32 bytes).
using XdmrReplyTarget = XDMR_REPLY_TARGET;

static_assert(sizeof(XdmrProtocolAddress) == 32);
static_assert(XDMR_ADDRESS_IPV4_OFFSET + 4 <= XDMR_ADDRESS_IP_PORT_OFFSET && XDMR_ADDRESS_IP_PORT_OFFSET + 2 <= 32);
static_assert(XDMR_ADDRESS_IPX_NODE_OFFSET + 6 == XDMR_ADDRESS_IPX_NETWORK_OFFSET);
static_assert(XDMR_ADDRESS_IPX_NETWORK_OFFSET + 4 == XDMR_ADDRESS_IPX_SOCKET_OFFSET);
static_assert(XDMR_ADDRESS_IPX_SOCKET_OFFSET + 2 <= 32);
static_assert(XDMR_ADDRESS_PORT_NAME_OFFSET + 20 < 32, "a 20-character port name keeps its terminator");
static_assert(XDMR_ADDRESS_USB_END_OFFSET < 32);
static_assert(XDMR_ADDRESS_OTHER_ID_OFFSET + 8 <= 32);
static_assert(sizeof(BindParameters) == 16);
static_assert(sizeof(XdmrReplyTarget) == 32);

// The transport families, in the order of the object's entries.
inline constexpr uint32_t kTransportIp = 2;
inline constexpr uint32_t kTransportIpx = 6;
inline constexpr uint32_t kTransportLocalPort = 0x9707;
inline constexpr uint32_t kTransportOther = 0x9A21;
inline constexpr uint32_t kTransportIeee1394 = 0x9777;
inline constexpr size_t kTransportCount = 5;

// The address kind only the binding reads, carried by the transport 0x9A21.
inline constexpr uint16_t kAddressKindOther = 50689;

// The growable array of bound handles, in the order of binding.
struct XdmrHandleArray {
    uint64_t* items;
    uint64_t count;
    uint64_t capacity;
};

struct XdmrWrapClass {
    uint32_t state;
    TransportEntry transports[kTransportCount];
    uint16_t clientStatus;
    uint64_t clientHandle;
    XdmrHandleArray boundHandles;
    uint64_t lock;
    uint64_t reserved;

    // The object, created on first use (96 zero bytes, the families filled in, the client not yet
    // started, a lock of the system library); null when memory is exhausted.
    static XdmrWrapClass* GetInstance();
    // The object when there is one, without creating it.
    static XdmrWrapClass* Existing();
    // Destroys the object (lock, array, block) and forgets it, so that the next GetInstance makes a new one.
    static void DestroyInstance();

    // Starts the transports and the client unless started already; returns the client's status.
    XdmrStatus Initialize();
    // Unbinds every handle (last first), stops the client and the active transports; returns 1.
    XdmrStatus Terminate();
    // Stops every active transport in the order 0x9A21, local port, IEEE 1394, IPX, IP.
    void StopTransports();
    // 1 when the transport of the address's kind is active, 2 when not, 11 for a null address or a kind
    // the wrapper does not bind, or the client's status when it is not ready.
    XdmrStatus CheckAddressKind(const PrinterAddress* address);
    // Binds a printer address (built into protocolAddress; needs `further`), or without one the given
    // protocol address. The handle is appended to the bound handles when the client gave one.
    XdmrStatus Bind(const PrinterAddress* address, XdmrProtocolAddress* protocolAddress, void* further,
                    uint64_t* handle, uint32_t retry);
    // Unbinds a bound handle: the client's status, or 11 when the handle is not bound here.
    XdmrStatus Unbind(uint64_t handle);
    void XdmrLock();
    void XdmrUnlock();
    // Fills a reply target for a request on the binding (kind 10, no callback); tells the system library
    // when the binding's endpoint is an IPX one. 1, or 11 for a missing handle, control pair or target.
    XdmrStatus PrepareReplyTarget(uint64_t handle, const uint32_t* control, XdmrReplyTarget* target);
};

static_assert(sizeof(XdmrWrapClass) == 96, "the session object is 96 bytes");
static_assert(offsetof(XdmrWrapClass, transports) == 4);
static_assert(offsetof(XdmrWrapClass, clientStatus) == 44);
static_assert(offsetof(XdmrWrapClass, clientHandle) == 48);
static_assert(offsetof(XdmrWrapClass, boundHandles) == 56);
static_assert(offsetof(XdmrWrapClass, lock) == 80);

// Builds the protocol address of a printer address whose kind the wrapper binds, and chooses its bind
// parameters; false for another kind. Exposed for the table tests.
bool xdmrBuildProtocolAddress(const PrinterAddress& address, uint32_t retry, XdmrProtocolAddress& out,
                              BindParameters& params);
// The bind parameters of a given protocol address (types 1, 4, 6, 15, 16, 17); false for another type.
bool xdmrGivenAddressParameters(const XdmrProtocolAddress& address, uint32_t retry, BindParameters& params);
