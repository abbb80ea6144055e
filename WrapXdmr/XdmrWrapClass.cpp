// The wrapper's session object over the transport stand-in and the protocol client. The object and its
// array live in system-library blocks; the exit handler destroys a stopped object at process exit.
#include "WrapXdmr/XdmrWrapClass.h"

#include "KRVSRVC/PrinterAddressLayout.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/sync.h"
#include "siblings/krvrsc6/krvrsc6.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kTransportMode = 1;
// The clientStatus of a new object and of one whose running client was terminated. Bind and
// CheckAddressKind return it as it stands, so they answer 6 until Initialize runs.
constexpr uint16_t kClientNotReady = kXdmrNotStarted;
constexpr uint32_t kEndpointRemote = 1;
constexpr uint32_t kIpxEndpointHookValue = 300;
constexpr size_t kOtherIdSourceOffset = 10;  // the u64 of kind 50689 in the printer address
constexpr uint64_t kFirstArrayCapacity = 4;

// Which protocol address a kind becomes.
enum class Build { Ip, Ipx, LocalPort, Ieee1394Job, Ieee1394, Other };

struct KindRow {
    uint16_t kind;
    uint32_t family;
    Build build;
};

// The family selects the transport entry whose active flag CheckAddressKind tests, the build
// selects the layout xdmrBuildProtocolAddress writes. Each family used here must also be in
// kFamilies, because CheckAddressKind uses the result of EntryOf without a null test.
constexpr std::array<KindRow, 8> kKinds = {{
    {KRV_ADDR_IP_LPR, kTransportIp, Build::Ip},
    {KRV_ADDR_IP, kTransportIp, Build::Ip},
    {KRV_ADDR_IPX, kTransportIpx, Build::Ipx},
    {KRV_ADDR_IPX_ALT, kTransportIpx, Build::Ipx},
    {KRV_ADDR_LOCAL_PORT, kTransportLocalPort, Build::LocalPort},
    {KRV_ADDR_IEEE1394_JOB, kTransportIeee1394, Build::Ieee1394Job},
    {KRV_ADDR_IEEE1394, kTransportIeee1394, Build::Ieee1394},
    {kAddressKindOther, kTransportOther, Build::Other},
}};

// The entries in the order of the object's fields, and the orders of start and stop.
constexpr std::array<uint32_t, kTransportCount> kFamilies = {kTransportIp, kTransportIpx, kTransportLocalPort,
                                                              kTransportOther, kTransportIeee1394};
// Both orders may name only families of kFamilies, since the loops over them use the entry
// unchecked.
constexpr std::array<uint32_t, kTransportCount> kStartOrder = {kTransportIp, kTransportIpx, kTransportLocalPort,
                                                                kTransportIeee1394, kTransportOther};
constexpr std::array<uint32_t, kTransportCount> kStopOrder = {kTransportOther, kTransportLocalPort,
                                                               kTransportIeee1394, kTransportIpx, kTransportIp};

// The bind parameters by protocol address: network bindings wait 10 s and retry once more when asked,
// local ones wait 20 s, kind 50689 neither waits nor pauses.
struct ParameterRow {
    uint16_t type;
    uint32_t timeoutMs;
    bool retryDoubles;
    uint32_t intervalMs;
};

constexpr std::array<ParameterRow, 3> kBuiltParameters = {{
    {XDMR_ADDR_IP, 10000, true, 500},
    {XDMR_ADDR_IPX, 10000, true, 500},
    {XDMR_ADDR_OTHER, 0, false, 0},
}};
// The fallback for built types without a row above: port, USB and both IEEE 1394 types. Its type 0
// is not compared with anything.
constexpr ParameterRow kBuiltLocalParameters{0, 20000, false, 500};

// For a protocol address the caller supplies ready-made. A type without a row here makes
// xdmrGivenAddressParameters return false, and Bind then answers 11.
constexpr std::array<ParameterRow, 6> kGivenParameters = {{
    {XDMR_ADDR_IP_RESERVED, 10000, true, 500},
    {XDMR_ADDR_IPX_RESERVED, 10000, true, 500},
    {XDMR_ADDR_PORT, 20000, false, 500},
    {XDMR_ADDR_USB, 20000, false, 500},
    {XDMR_ADDR_IEEE1394_JOB, 20000, false, 500},
    {XDMR_ADDR_IEEE1394, 20000, false, 500},
}};

// The retry count is 2 only when the row allows doubling and retry is nonzero, else 1. The IP row
// with retry 1 gives 10000 ms, 2 and 500 ms; a USB address with the same retry gives 20000 ms, 1
// and 500 ms.
BindParameters ParametersOf(const ParameterRow& row, uint32_t retry, bool fromPrinterAddress) {
    BindParameters params{};
    params.timeoutMs = row.timeoutMs;
    params.retries = static_cast<uint8_t>(row.retryDoubles && retry != 0 ? 2 : 1);
    params.intervalMs = row.intervalMs;
    params.fromPrinterAddress = fromPrinterAddress ? 1 : 0;
    return params;
}

const KindRow* KindOf(uint16_t kind) {
    for (const KindRow& row : kKinds) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

// Copies the port name: the printer address's 20-character field only, up to its first NUL.
void CopyPortName(const PrinterAddress& address, uint8_t* protocol) {
    // No terminating NUL is copied, so the target must already be zeroed, as
    // xdmrBuildProtocolAddress does before it calls this.
    const std::string_view name = addressPortName(address);
    std::memcpy(protocol + XDMR_ADDRESS_PORT_NAME_OFFSET, name.data(), name.size());
}

bool IsUsbName(const PrinterAddress& address) { return platform::AsciiStartsNoCase(addressPortName(address), "USB"); }

// The process's object, guarded by one lock for making and destroying it.
struct Instance {
    platform::RecursiveMutex lock;
    // Atomic so that Existing and ExitHandler can read it without taking the lock.
    std::atomic<XdmrWrapClass*> object{nullptr};
};

Instance& TheInstance() {
    static Instance instance;
    return instance;
}

// Gives back memory and lock only: handles still in the array are not unbound. The object's own
// block goes last because its fields are read until then.
void FreeObject(XdmrWrapClass* object) {
    if (object->lock != 0) {
        RscDeleteLock(object->lock);
    }
    if (object->boundHandles.items) {
        RscFree(object->boundHandles.items);
    }
    RscFree(object);
}

// At process exit: only a stopped object goes, since a process that ends without stopping the library
// may still run client threads that use it.
void ExitHandler() {
    XdmrWrapClass* object = TheInstance().object.load();
    // State 0 covers an object that was terminated and one that was made but never initialized.
    if (object && object->state == 0) {
        TheInstance().object.store(nullptr);
        FreeObject(object);
    }
}

// TheInstance is called before atexit so that the static is constructed first. Exit work runs in
// reverse order, so ExitHandler still finds the instance alive; registered the other way round, it
// would read a destroyed one.
const bool kExitHandlerRegistered = (TheInstance(), std::atexit(ExitHandler) == 0);

TransportEntry* EntryOf(XdmrWrapClass& object, uint32_t family) {
    for (TransportEntry& entry : object.transports) {
        if (entry.family == family) {
            return &entry;
        }
    }
    return nullptr;
}

// Appends a handle; false when the array cannot grow.
bool AppendHandle(XdmrHandleArray& array, uint64_t handle) {
    // Capacity grows 4, 8, 16 and so on. The new block is obtained before the old one is freed, so
    // a failed allocation leaves the array and its handles as they were.
    if (array.count == array.capacity) {
        const uint64_t capacity = array.capacity == 0 ? kFirstArrayCapacity : array.capacity * 2;
        auto* items = static_cast<uint64_t*>(RscAlloc(1, static_cast<uint32_t>(capacity * sizeof(uint64_t))));
        if (!items) {
            return false;
        }
        if (array.count != 0) {
            std::memcpy(items, array.items, array.count * sizeof(uint64_t));
        }
        if (array.items) {
            RscFree(array.items);
        }
        array.items = items;
        array.capacity = capacity;
    }
    array.items[array.count++] = handle;
    return true;
}

// Removes the entry at index (the later ones move up); an emptied array gives its block back.
void RemoveHandleAt(XdmrHandleArray& array, uint64_t index) {
    // The index must be below count, since the subtraction is unsigned. With 3 entries and index
    // 0, two entries (16 bytes) move down; with index 2 nothing moves.
    std::memmove(array.items + index, array.items + index + 1, (array.count - index - 1) * sizeof(uint64_t));
    if (--array.count == 0) {
        RscFree(array.items);
        // Clears the freed pointer and the capacity together, so the next AppendHandle starts
        // again with a fresh block of 4.
        array = XdmrHandleArray{};
    }
}

}  // namespace

// Looks up the kind, writes the fields of its layout, then the type, and finally picks the bind
// parameters by that type. For an unknown kind it returns false with out and params untouched.
bool xdmrBuildProtocolAddress(const PrinterAddress& address, uint32_t retry, XdmrProtocolAddress& out,
                              BindParameters& params) {
    const KindRow* row = KindOf(addressKind(address));
    if (!row) {
        return false;
    }
    // Each layout below writes only its own fields, so the rest, including the bytes after a port
    // name, must start as zero.
    out = XdmrProtocolAddress{};
    uint8_t* bytes = out.bytes;
    const uint8_t* source = addressBytes(address);
    uint16_t type = 0;
    switch (row->build) {
    case Build::Ip:
        type = XDMR_ADDR_IP;
        std::memcpy(bytes + XDMR_ADDRESS_IPV4_OFFSET, source + kAddressIpv4Offset, kAddressIpv4Size);
        // The port is the constant kProtocolPort; no port is read from the printer address.
        platform::StoreU16LE(bytes, XDMR_ADDRESS_IP_PORT_OFFSET, kProtocolPort);
        break;
    case Build::Ipx:
        type = XDMR_ADDR_IPX;
        std::memcpy(bytes + XDMR_ADDRESS_IPX_NODE_OFFSET, source + kAddressIpxNodeOffset, kAddressIpxNodeSize);
        std::memcpy(bytes + XDMR_ADDRESS_IPX_NETWORK_OFFSET, source + kAddressIpxNetworkOffset, 4);
        platform::StoreU16LE(bytes, XDMR_ADDRESS_IPX_SOCKET_OFFSET, kIpxProtocolSocket);
        break;
    case Build::LocalPort:
        // A local port's type depends on its name alone, ignoring case: "usb001" becomes a USB
        // address, "LPT1" a plain port address.
        if (IsUsbName(address)) {
            type = XDMR_ADDR_USB;
            bytes[XDMR_ADDRESS_PORT_MARK_OFFSET] = 1;
            CopyPortName(address, bytes);
            // Written after the name copy, so the byte is 0x20 whatever the name's length.
            bytes[XDMR_ADDRESS_USB_END_OFFSET] = 0x20;
        } else {
            type = XDMR_ADDR_PORT;
            bytes[XDMR_ADDRESS_PORT_MARK_OFFSET] = 0x20;
            CopyPortName(address, bytes);
        }
        break;
    case Build::Ieee1394Job:
    case Build::Ieee1394:
        // The two IEEE 1394 kinds share one layout and differ only in the type.
        type = row->build == Build::Ieee1394Job ? XDMR_ADDR_IEEE1394_JOB : XDMR_ADDR_IEEE1394;
        bytes[XDMR_ADDRESS_PORT_MARK_OFFSET] = 0x20;
        CopyPortName(address, bytes);
        break;
    case Build::Other:
        type = XDMR_ADDR_OTHER;
        platform::StoreU32LE(bytes, XDMR_ADDRESS_OTHER_WORD_OFFSET, 0);
        std::memcpy(bytes + XDMR_ADDRESS_OTHER_ID_OFFSET, source + kOtherIdSourceOffset, 8);
        break;
    }
    platform::StoreU16LE(bytes, XDMR_ADDRESS_TYPE_OFFSET, type);
    // The local row is set first and replaced when the type has a row of its own. XDMR_ADDR_USB
    // matches none and keeps 20000 ms; XDMR_ADDR_OTHER ends with a timeout and interval of 0 and a
    // retry count of 1.
    params = ParametersOf(kBuiltLocalParameters, retry, true);
    for (const ParameterRow& parameterRow : kBuiltParameters) {
        if (parameterRow.type == type) {
            params = ParametersOf(parameterRow, retry, true);
        }
    }
    return true;
}

// Reads only the type from the address and leaves params unchanged when it returns false.
bool xdmrGivenAddressParameters(const XdmrProtocolAddress& address, uint32_t retry, BindParameters& params) {
    const uint16_t type = platform::LoadU16LE(address.bytes, XDMR_ADDRESS_TYPE_OFFSET);
    for (const ParameterRow& row : kGivenParameters) {
        if (row.type == type) {
            params = ParametersOf(row, retry, false);
            return true;
        }
    }
    return false;
}

XdmrWrapClass* XdmrWrapClass::GetInstance() {
    Instance& instance = TheInstance();
    // Held from the check to the store, so two threads calling at once get the same object.
    instance.lock.Lock();
    XdmrWrapClass* object = instance.object.load();
    if (!object) {
        object = static_cast<XdmrWrapClass*>(RscAlloc(1, sizeof(XdmrWrapClass)));
        if (object) {
            // No constructor runs on this raw block; zeroing it is what gives state 0, an empty
            // handle array, no lock and inactive transports.
            std::memset(static_cast<void*>(object), 0, sizeof(XdmrWrapClass));
            for (size_t i = 0; i < kTransportCount; ++i) {
                object->transports[i].family = kFamilies[i];
            }
            object->clientStatus = kClientNotReady;
            // An object without its lock could not keep its threads apart: it counts as not made.
            if (RscCreateLock(&object->lock) < 0 || object->lock == 0) {
                RscFree(object);
                object = nullptr;
            }
        }
        // After a failure this stores null, so the next call tries to make the object again.
        instance.object.store(object);
    }
    instance.lock.Unlock();
    return object;
}

XdmrWrapClass* XdmrWrapClass::Existing() { return TheInstance().object.load(); }

void XdmrWrapClass::DestroyInstance() {
    Instance& instance = TheInstance();
    instance.lock.Lock();
    // The pointer is taken out before the memory is freed, so Existing no longer hands it out.
    // Unbinding handles, ending the client and stopping transports is the work of Terminate, which
    // has to come before this.
    XdmrWrapClass* object = instance.object.exchange(nullptr);
    if (object) {
        FreeObject(object);
    }
    instance.lock.Unlock();
}

XdmrStatus XdmrWrapClass::Initialize() {
    XdmrLock();
    // State becomes 1 even when the client fails to start, so a repeated call returns the stored
    // status without a new attempt. Only after Terminate does Initialize start things again.
    if (state != 1) {
        for (const uint32_t family : kStartOrder) {
            TransportEntry* entry = EntryOf(*this, family);
            // A transport that fails does not fail the start. Its entry is marked inactive, and
            // CheckAddressKind then answers 2 for its address kinds while the others stay usable.
            if (AuTransInitialize(kTransportMode, entry) < 0) {
                entry->active = 0;
            }
        }
        uint64_t handle = 0;
        clientStatus = XDMR_Initialize(XDMR_VERSION, XDMR_FLAGS, &handle);
        clientHandle = handle;
        state = 1;
    }
    // Copied under the lock, because a Terminate on another thread may change clientStatus once it
    // is released.
    const XdmrStatus status = clientStatus;
    XdmrUnlock();
    return status;
}

void XdmrWrapClass::StopTransports() {
    // Terminate calls this with the lock already held, so the lock must let its own thread enter
    // again.
    XdmrLock();
    for (const uint32_t family : kStopOrder) {
        TransportEntry* entry = EntryOf(*this, family);
        if (entry->active != 0) {
            AuTransShutdown(kTransportMode, entry);
            entry->active = 0;
        }
    }
    XdmrUnlock();
}

XdmrStatus XdmrWrapClass::Terminate() {
    XdmrLock();
    if (state != 0) {
        // Cleared first, so xdmrWrapStarted gives no object to operations that begin during the
        // shutdown. Handles are then unbound while the client still runs, and the client ends
        // before its transports stop.
        state = 0;
        while (boundHandles.count != 0) {
            // Taking the last entry each time means nothing has to be moved; removing the final
            // one also frees the array's block.
            const uint64_t last = boundHandles.count - 1;
            XDMR_Unbind(boundHandles.items[last]);
            RemoveHandleAt(boundHandles, last);
        }
        // A client that never started has no session to end; its failure status stays until the
        // next Initialize.
        if (clientStatus == kXdmrSuccess) {
            XDMR_Terminate(clientHandle);
            clientStatus = kClientNotReady;
        }
        StopTransports();
    }
    XdmrUnlock();
    return kXdmrSuccess;
}

XdmrStatus XdmrWrapClass::CheckAddressKind(const PrinterAddress* address) {
    if (!address) {
        return kXdmrBadArgument;
    }
    if (clientStatus != kXdmrSuccess) {
        return clientStatus;
    }
    const KindRow* row = KindOf(addressKind(*address));
    if (!row) {
        return kXdmrBadArgument;
    }
    // A known kind whose transport is not running gives 2, which sets it apart from an unknown
    // kind, answered with 11.
    return EntryOf(*this, row->family)->active != 0 ? kXdmrSuccess : kXdmrTransportNotActive;
}

XdmrStatus XdmrWrapClass::Bind(const PrinterAddress* address, XdmrProtocolAddress* protocolAddress, void* further,
                               uint64_t* handle, uint32_t retry) {
    if (!handle) {
        return kXdmrBadArgument;
    }
    XdmrLock();
    *handle = 0;
    XdmrStatus status = clientStatus;
    BindParameters params{};
    if (status == kXdmrSuccess) {
        // With all three pointers given, the protocol address is built from the printer address
        // and overwrites protocolAddress. If address or further is null, protocolAddress is taken
        // as the caller filled it. The further pointer is only tested here; xdmrWrapBind does the
        // copying into it.
        if (address && protocolAddress && further) {
            status = CheckAddressKind(address);
            if (status == kXdmrSuccess && !xdmrBuildProtocolAddress(*address, retry, *protocolAddress, params)) {
                status = kXdmrBadArgument;
            }
        } else if (!protocolAddress || !xdmrGivenAddressParameters(*protocolAddress, retry, params)) {
            status = kXdmrBadArgument;
        }
    }
    if (status == kXdmrSuccess) {
        status = XDMR_Bind(clientHandle, protocolAddress, 0, &params, handle);
        // The handle is recorded whatever the status, so that Unbind or Terminate can release it
        // later. One that cannot be recorded is unbound at once, since neither would find it, and
        // the caller gets 6 and a zero handle.
        if (*handle != 0 && !AppendHandle(boundHandles, *handle)) {
            XDMR_Unbind(*handle);
            *handle = 0;
            status = kXdmrNotStarted;
        }
    }
    XdmrUnlock();
    return status;
}

XdmrStatus XdmrWrapClass::Unbind(uint64_t handle) {
    XdmrLock();
    XdmrStatus status = kXdmrBadArgument;
    for (uint64_t i = 0; i < boundHandles.count; ++i) {
        if (boundHandles.items[i] == handle) {
            // The entry goes before the client answers, so a handle whose unbinding fails is
            // forgotten too: a second call gives 11, and Terminate does not try it again. The loop
            // must end here because the removal shifts the entries and may free the array.
            RemoveHandleAt(boundHandles, i);
            status = XDMR_Unbind(handle);
            break;
        }
    }
    XdmrUnlock();
    return status;
}

void XdmrWrapClass::XdmrLock() {
    // Logged before the wait, so this line in a trace does not yet mean that the thread holds the
    // lock.
    XDMR_LOG(0, kXdmrLogTrace, ">>>>> XdmrLock");
    if (lock != 0) {
        RscLock(lock);
    }
}

void XdmrWrapClass::XdmrUnlock() {
    XDMR_LOG(0, kXdmrLogTrace, "<<<<< XdmrUnlock");
    if (lock != 0) {
        RscUnlock(lock);
    }
}

// Takes no lock and checks control only for null, without reading it.
XdmrStatus XdmrWrapClass::PrepareReplyTarget(uint64_t handle, const uint32_t* control, XdmrReplyTarget* target) {
    if (handle == 0 || !control || !target) {
        return kXdmrBadArgument;
    }
    *target = XdmrReplyTarget{};
    target->kind = XDMR_REPLY_TARGET_KIND;
    XDMR_ADDRESS endpoint{};
    // The lookup serves only to detect an IPX endpoint, which needs the hook call. If it fails,
    // the hook is skipped and the target still counts as prepared.
    if (XDMR_GetEPAddress(handle, kEndpointRemote, &endpoint) == XDMR_OK &&
        platform::LoadU16LE(endpoint.bytes, XDMR_ADDRESS_TYPE_OFFSET) == XDMR_ADDR_IPX) {
        RscIpxEndpointHook(kIpxEndpointHookValue);
    }
    return kXdmrSuccess;
}
