// The log fetch over the log channel: the number of records the log holds, the window, the channel's
// reservation and second binding, the record collection with its retry, and the release of both.
#include "plugin_v2/Xdmr2LogFetch.h"

#include <algorithm>
#include <cstring>

#include "WrapXdmr/XdmrWrap.h"
#include "WrapXdmr/XdmrWrapComposite.h"
#include "WrapXdmr/XdmrWrapOps.h"
#include "platform/bytes.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v2/Xdmr2LogRecords.h"
#include "plugin_v2/Xdmr2Requests.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

// The number of records a log holds.
constexpr uint16_t kAttrLogHeld = 11510;
// The log class, whose channel the reservation opens.
constexpr uint16_t kClassLogs = 2012;
constexpr uint32_t kFetchHandleBytes = 65535;
// The record request's constants and the record count ahead of the records in the caller's handle.
constexpr uint32_t kRecordRequestTwo = 2;
constexpr uint16_t kRecordRequestThree = 3;
constexpr uint32_t kCountBytes = 2;

const XdmrWrapSession* Wrap(const Xdmr2Session* session) {
    // The session begins with the wrapper's session head (asserted with the record).
    return reinterpret_cast<const XdmrWrapSession*>(session);
}

// The u32 value of attribute 11510 in a Get2 answer (per object a u32 handle, a u16 attribute count,
// then {u16 id, u16 length, value}); 0 when it is absent. False for an answer its lengths do not hold.
bool FindHeld(const uint8_t* bytes, uint32_t size, uint32_t* held) {
    *held = 0;
    platform::ByteReader reader(bytes, size);
    while (reader.Remaining() > 0) {
        reader.U32();
        const uint16_t count = reader.U16();
        for (uint16_t i = 0; i < count && !reader.Failed(); ++i) {
            const uint16_t id = reader.U16();
            const uint16_t length = reader.U16();
            const uint8_t* value = reader.Take(length);
            if (value && id == kAttrLogHeld && length >= sizeof(uint32_t)) {
                *held = platform::LoadU32LE(value, 0);
            }
        }
    }
    return !reader.Failed();
}

// Step 1: the records the log holds, read with one Get2; 0, or the request's status.
uint16_t ReadHeld(Xdmr2Session* session, uint32_t logObject, uint32_t* held) {
    *held = 0;
    Handle work = HandleNewClear(0);
    if (!work) {
        return kXdmr2FetchNoMemory;
    }
    uint32_t size = 0;
    int32_t result = xdmr2Get2Paged(session, 1, &logObject, 1, &kAttrLogHeld, work, &size, nullptr);
    if (result == 0 && size != 0 && !FindHeld(*work, size, held)) {
        result = static_cast<int32_t>(plugin::kShortAnswer);
    }
    HandleDispose(work);
    return static_cast<uint16_t>(result);
}

// Puts count and the records' bytes into the caller's handle, resized to length + 2 with its lock state
// kept; 0, or -108 (*dataSize 0) when it cannot be resized.
uint16_t StoreRecords(Handle handle, uint16_t count, const uint8_t* records, uint32_t length, uint32_t* dataSize) {
    *dataSize = 0;
    const uint8_t state = HandleGetState(handle);
    HandleUnlock(handle);
    uint16_t result = kXdmr2FetchNoMemory;
    if (HandleSetSize(handle, length + kCountBytes) == kMemNoError) {
        platform::StoreU16LE(*handle, 0, count);
        if (length != 0) {
            std::memcpy(*handle + kCountBytes, records, length);
        }
        *dataSize = length + kCountBytes;
        result = 0;
    }
    HandleSetState(handle, state);
    return result;
}

// Binds the reservation's address as a second binding; the wrapper's status.
XdmrStatus BindChannel(const XdmrProtocolAddress& reserved, uint64_t* channel) {
    XdmrProtocolAddress address = reserved;
    *channel = 0;
    return xdmrWrapBind(nullptr, &address, nullptr, channel);
}

// Steps 4 and 5 on a reservation: the second binding, the collection and its retry. A collection that
// the device accepted leaves the binding unbound (the wrapper unbinds it), so each retry binds the
// reservation's address anew; a bind that fails ends the loop with its status. The channel binding
// still held, if any, is left in *channel for the caller to unbind.
uint16_t Collect(Xdmr2Session* session, const XdmrProtocolAddress& reserved, uint32_t logObject, uint32_t first,
                 uint32_t number, Handle handle, uint32_t* dataSize, uint64_t* channel) {
    XdmrStatus status = BindChannel(reserved, channel);
    if (status != kXdmrSuccess) {
        return status;
    }
    XdmrWrapAcquireRecords2Request request{};
    request.log = logObject;
    request.two = kRecordRequestTwo;
    request.first = first;
    request.number = number;
    request.three = kRecordRequestThree;
    for (;;) {
        XdmrWrapCountedAnswer answer{};
        status = xdmrWrapAcquireRecords2(&reserved, *channel, session->requestControl, &request, &answer);
        if (status == kXdmrSuccess) {
            const uint16_t stored =
                StoreRecords(handle, answer.count, answer.read, answer.read ? answer.length : 0, dataSize);
            xdmrWrapFree(answer.block);
            return stored;
        }
        xdmrWrapFree(answer.block);
        if (status != kXdmrBadArgument || request.number <= 1) {
            return status;
        }
        ++request.first;
        --request.number;
        xdmrWrapUnbind(*channel);  // 11 when the collection unbound it already
        status = BindChannel(reserved, channel);
        if (status != kXdmrSuccess) {
            return status;
        }
    }
}

template <class Record, class Read>
uint16_t FetchLog(Xdmr2Session* session, uint32_t logObject, uint32_t endRecord, uint32_t requiredCount,
                  Record** head, Read&& read) {
    if (head) {
        *head = nullptr;
    }
    if (!session || !head) {
        return kXdmr2FetchMissing;
    }
    Handle handle = HandleNewClear(kFetchHandleBytes);
    if (!handle) {
        return kXdmr2FetchNoHandle;
    }
    uint32_t size = 0;
    uint16_t status = xdmr2FetchLogRecords(session, logObject, endRecord, requiredCount, handle, &size);
    if (status == 0) {
        status = static_cast<uint16_t>(read(*handle, size, head));
    }
    HandleDispose(handle);
    return status;
}

}  // namespace

uint16_t xdmr2FetchLogRecords(Xdmr2Session* session, uint32_t logObject, uint32_t endRecord, uint32_t requiredCount,
                              Handle handle, uint32_t* dataSize) {
    if (!session || !handle || !dataSize || endRecord == 0 || requiredCount == 0) {
        return kXdmr2FetchBadArgument;
    }
    *dataSize = 0;
    uint32_t held = 0;
    const uint16_t read = ReadHeld(session, logObject, &held);
    if (read != 0) {
        return read;
    }
    const uint32_t wanted = std::min(held, requiredCount);
    const uint32_t first = endRecord >= wanted ? endRecord - wanted + 1 : 1;
    const uint32_t number = endRecord >= wanted ? wanted : endRecord;
    // Nothing to collect: the answer is an empty list, and the channel is not opened for it (a
    // collection of no record would only wait out its time and fail).
    if (number == 0) {
        return StoreRecords(handle, 0, nullptr, 0, dataSize);
    }

    XdmrWrapReserveRequest reserve{kClassLogs, 0, kClassLogs, 0};
    XdmrWrapReserveAnswer reservation{};
    const XdmrStatus reserved = xdmrWrapReserve(Wrap(session), session->requestControl, &reserve, &reservation);
    if (reserved != kXdmrSuccess) {
        return reserved;
    }
    uint64_t channel = 0;
    const uint16_t result =
        Collect(session, reservation.address, logObject, first, number, handle, dataSize, &channel);
    if (channel != 0) {
        xdmrWrapUnbind(channel);  // 11 when the collection unbound it already
    }
    XDMR_UNRESERVE_REQUEST release{reservation.address};
    uint32_t released[2] = {};
    xdmrWrapUnreserve(session->binding, session->requestControl, &release, released);
    return result;
}

uint16_t xdmr2FetchJobLog(Xdmr2Session* session, uint32_t endRecord, uint32_t requiredCount, Xdmr2JobLogRecord** head) {
    return FetchLog(session, kXdmr2JobLogObject, endRecord, requiredCount, head, xdmr2ReadJobLogRecords);
}

uint16_t xdmr2FetchServiceCallLog(Xdmr2Session* session, uint32_t endRecord, uint32_t requiredCount,
                                  Xdmr2ServiceLogRecord** head) {
    return FetchLog(session, kXdmr2ServiceLogObject, endRecord, requiredCount, head, xdmr2ReadServiceLogRecords);
}
