// The version-1 single requests that change the device: each fills the request record of one wrapper
// operation, runs it on the session's binding, frees what the wrapper answered and turns its success
// into 0.
#include "plugin_v1/Xdmr1ControlRequests.h"

#include <cstring>

#include "WrapXdmr/XdmrWrapOps.h"
#include "platform/bytes.h"
#include "platform/heap.h"
#include "plugin_common/Fold.h"
#include "plugin_v1/Xdmr1Capabilities.h"
#include "plugin_v1/Xdmr1Requests.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr uint32_t kJobServiceClass = 501;
constexpr uint32_t kExecuteFileOne = 1;
constexpr uint32_t kExecuteFileObject = 0x00C90000;
constexpr uint16_t kUserNameKind = 17;
constexpr uint16_t kNotifyAddressType = 2;
constexpr uint8_t kOption10First = 3;
constexpr uint16_t kMaxLength = 0xFFFF;
constexpr size_t kHeadCleaningHeader = 2;  // {u8 kind, u8 count}

int32_t Widened(XdmrStatus status) {
    return status == kXdmrSuccess ? 0 : static_cast<int32_t>(plugin::WidenStatus(status));
}

using Forwarder = XdmrStatus (*)(uint64_t, const uint32_t*, const void*, void*);

// One control request {u32 object, u32 class or kind} and its answer.
int32_t Control(Xdmr1Session* session, Forwarder forward, uint32_t object, uint32_t second) {
    if (!session) {
        return kXdmr1RequestBadArgument;
    }
    const XDMR_CONTROL_REQUEST request{object, second};
    XDMR_CONTROL_ANSWER answer{};
    return Widened(forward(session->binding, session->requestControl, &request, &answer));
}

// A method of the printer object with the parameter bytes, whose answer (if any) is not read.
int32_t PrinterMethod(Xdmr1Session* session, uint16_t method, const uint8_t* params, uint16_t length) {
    uint8_t answer[kXdmr1StoredJobBlockMax];
    uint32_t answerSize = sizeof(answer);
    return xdmr1ExecuteMethod(session, kXdmr1ControlPrinter, method, params, &length, answer, &answerSize);
}

// The 16-bit address type of the session's bound protocol address.
uint16_t AddressType(const Xdmr1Session* session) {
    return session->bindRecord ? platform::LoadU16LE(session->bindRecord->protocolAddress.bytes, 0) : 0;
}

// One entry's head {u32 file handle, u16 kind}.
bool EntryHead(GlueSink& sink, uint32_t fileHandle, uint16_t kind) {
    return sink.Put(fileHandle, 4) && sink.Put(kind, 2);
}

// A heap block freed with the value.
class Block {
public:
    explicit Block(size_t size) : bytes_(static_cast<uint8_t*>(platform::HeapAllocZeroed(size))) {}
    ~Block() { platform::HeapFree(bytes_); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    uint8_t* get() const { return bytes_; }

private:
    uint8_t* bytes_;
};

}  // namespace

int32_t xdmr1SetAttribute(Xdmr1Session* session, uint32_t object, uint16_t attribute, const uint8_t* value,
                          uint32_t length) {
    if (!session || !value || length == 0 || length > kMaxLength) {
        return kXdmr1RequestBadArgument;
    }
    XdmrWrapSetRequest request{};
    request.object = object;
    request.attribute = attribute;
    request.value = value;
    request.length = static_cast<uint16_t>(length);
    XdmrWrapAttributeAnswer answer{};
    const XdmrStatus status = xdmrWrapSet(session->binding, session->requestControl, &request, &answer);
    xdmrWrapFree(answer.block);
    return Widened(status);
}

int32_t xdmr1CancelJob(Xdmr1Session* session, uint32_t job) { return Control(session, xdmrWrapCancelJob, job, 0); }

int32_t xdmr1DeleteJob(Xdmr1Session* session, uint32_t job) { return Control(session, xdmrWrapDelete, job, 0); }

int32_t xdmr1PauseJob(Xdmr1Session* session, uint32_t job) { return Control(session, xdmrWrapPauseJob, job, 0); }

int32_t xdmr1ResumeJob(Xdmr1Session* session, uint32_t job) { return Control(session, xdmrWrapResumeJob, job, 0); }

int32_t xdmr1PromoteJob(Xdmr1Session* session, uint32_t job) {
    return Control(session, xdmrWrapPromoteJob, job, kJobServiceClass);
}

int32_t xdmr1InterruptJob(Xdmr1Session* session, uint32_t job) {
    return Control(session, xdmrWrapInterruptJob, job, 0);
}

int32_t xdmr1DisablePrinter(Xdmr1Session* session) {
    return Control(session, xdmrWrapDisable, kXdmr1ControlDevice, 0);
}

int32_t xdmr1EnablePrinter(Xdmr1Session* session) { return Control(session, xdmrWrapEnable, kXdmr1ControlDevice, 0); }

int32_t xdmr1ResetDevice(Xdmr1Session* session, uint8_t kind) {
    return Control(session, xdmrWrapReset, kXdmr1ControlPrinter, kind);
}

int32_t xdmr1ExecuteTestPrint(Xdmr1Session* session, uint8_t parameter) {
    if (!session) {
        return kXdmr1RequestBadArgument;
    }
    return PrinterMethod(session, kXdmr1MethodTestPrint, &parameter, 1);
}

int32_t xdmr1ExecuteHeadCleaning(Xdmr1Session* session, uint8_t kind, uint8_t count, const uint8_t* codes) {
    if (!session || (!codes && count != 0)) {
        return kXdmr1RequestBadArgument;
    }
    const size_t length = kHeadCleaningHeader + count;
    Block block(length);
    if (!block.get()) {
        return kXdmr1RequestNoRoom;
    }
    block.get()[0] = kind;
    block.get()[1] = count;
    if (count != 0) {
        std::memcpy(block.get() + kHeadCleaningHeader, codes, count);
    }
    return PrinterMethod(session, kXdmr1MethodHeadCleaning, block.get(), static_cast<uint16_t>(length));
}

int32_t xdmr1CheckUserPassword(Xdmr1Session* session, uint32_t user, uint32_t password, uint8_t* known,
                               uint8_t* accepted) {
    if (known) {
        *known = 0;
    }
    if (accepted) {
        *accepted = 0;
    }
    if (!session || !known || !accepted) {
        return kXdmr1RequestBadArgument;
    }
    XDMR_PASSWORD_REQUEST request{user, password};
    XDMR_PASSWORD_ANSWER answer{};
    const XdmrStatus status = xdmrWrapCheckUserPassword(session->binding, session->requestControl, &request, &answer);
    if (status == kXdmrSuccess) {
        *known = answer.known;
        *accepted = answer.accepted;
    }
    // The request's copy of the password goes with the call.
    volatile uint32_t* held = &request.password;
    *held = 0;
    return Widened(status);
}

uint32_t xdmr1PackDateWord(const platform::LocalTime& utc) {
    return uint32_t{utc.year} << 20 | uint32_t{utc.month} << 16 | uint32_t{utc.day} << 11 |
           uint32_t{utc.dayOfWeek} << 8;
}

uint32_t xdmr1PackTimeWord(const platform::LocalTime& utc) {
    return uint32_t{utc.hour} << 24 | uint32_t{utc.minute} << 16 | uint32_t{utc.second} * 1000u;
}

bool xdmr1BuildNotifyParameter(uint16_t addressType, GlueSink& sink) {
    if (addressType != kNotifyAddressType) {
        // Any other address, the all-zero one of type 7 included, counts as no address.
        return sink.Put(0, 1);
    }
    static constexpr uint8_t kFourZeros[4] = {};
    return sink.Put(1, 1) && sink.Put(0, 2) && sink.Put(1, 4) && sink.Put(9, 2) && sink.Put(2, 2) &&
           sink.Put(6, 1) && sink.PutBytes(kFourZeros, sizeof(kFourZeros)) && sink.Put(0, 2) && sink.Put(0, 4);
}

bool xdmr1BuildStoredJobBlock(Xdmr1Session* session, uint32_t fileHandle, const uint8_t* pascalUser,
                              const platform::LocalTime* local, GlueSink& sink, uint16_t* entries) {
    *entries = 0;
    bool ok = true;
    const auto entry = [&](uint16_t kind, auto&& payload) {
        ok = ok && EntryHead(sink, fileHandle, kind) && payload();
        if (ok) {
            ++*entries;
        }
    };
    if (pascalUser) {
        entry(kXdmr1StoredEntryUser, [&] {
            return sink.Put(kUserNameKind, 2) && GlueBytes(sink, pascalUser + 1, pascalUser[0]);
        });
    }
    platform::LocalTime utc{};
    // A local time that names no date the system can turn into universal time is left out.
    if (local && platform::LocalToUtc(*local, &utc)) {
        entry(kXdmr1StoredEntryDateTime,
              [&] { return sink.Put(xdmr1PackDateWord(utc), 4) && sink.Put(xdmr1PackTimeWord(utc), 4); });
    }
    const bool option64 = xdmr1HasStoreOption(session, kXdmr1StoreOption64);
    const bool option128 = xdmr1HasStoreOption(session, kXdmr1StoreOption128);
    const bool option256 = xdmr1HasStoreOption(session, kXdmr1StoreOption256);
    if (option64 && option128 && option256) {
        entry(kXdmr1StoredEntryNotify, [&] { return xdmr1BuildNotifyParameter(AddressType(session), sink); });
    }
    if (option128) {
        entry(kXdmr1StoredEntryOption10,
              [&] { return sink.Put(kOption10First, 1) && sink.Put(0, 1) && sink.Put(0, 1); });
    }
    if (option256) {
        entry(kXdmr1StoredEntryOption8, [&] { return sink.Put(0, 1); });
    }
    return ok;
}

int32_t xdmr1PrintStoredJob(Xdmr1Session* session, uint32_t fileHandle, const uint8_t* pascalUser,
                            const platform::LocalTime* local) {
    if (!session) {
        return kXdmr1RequestBadArgument;
    }
    Block block(kXdmr1StoredJobBlockMax);
    if (!block.get()) {
        return kXdmr1RequestNoRoom;
    }
    GlueSink sink = GlueSink::Into(block.get(), kXdmr1StoredJobBlockMax);
    uint16_t entries = 0;
    if (!xdmr1BuildStoredJobBlock(session, fileHandle, pascalUser, local, sink, &entries)) {
        return kXdmr1RequestNoRoom;
    }
    // {u32 file handle, u32 1, u32 0x00C90000, u16 entry count}: the request of an operation the
    // version-1 wrapper does not carry, so neither it nor the block leaves the plug-in.
    uint8_t request[14] = {};
    platform::StoreU32LE(request, 0, fileHandle);
    platform::StoreU32LE(request, 4, kExecuteFileOne);
    platform::StoreU32LE(request, 8, kExecuteFileObject);
    platform::StoreU16LE(request, 12, entries);
    return Widened(xdmrWrapExecuteFile());
}

int32_t xdmr1ExecuteFile(Xdmr1Session* session, uint32_t fileHandle, uint8_t selector, const uint8_t* params,
                         uint16_t length) {
    if (!session || (!params && length != 0)) {
        return kXdmr1RequestBadArgument;
    }
    const size_t size = size_t{13} + length + 2;
    Block block(size);
    if (!block.get()) {
        return kXdmr1RequestNoRoom;
    }
    GlueSink sink = GlueSink::Into(block.get(), size);
    const bool built = sink.Put(fileHandle, 4) && sink.Put(kExecuteFileOne, 4) && sink.Put(kExecuteFileObject, 4) &&
                       sink.Put(selector, 1) && (length == 0 || sink.PutBytes(params, length)) && sink.Put(length, 2);
    if (!built) {
        return kXdmr1RequestNoRoom;
    }
    return Widened(xdmrWrapExecuteFile());
}

int32_t xdmr1Echo(Xdmr1Session* session, uint8_t* buffer, uint32_t* size, uint8_t* first) {
    if (!session || !size || !first) {
        return kXdmr1RequestBadArgument;
    }
    XdmrWrapEchoRequest request{};
    if (buffer && *size != 0) {
        request.data = buffer;
        request.length = *size;
    }
    XdmrWrapEchoAnswer answer{};
    const XdmrStatus status = xdmrWrapEcho(session->binding, session->requestControl, &request, &answer);
    if (status == kXdmrSuccess) {
        uint32_t copied = 0;
        if (buffer && *size != 0) {
            std::memset(buffer, 0, *size);
        }
        if (answer.data && answer.length != 0) {
            copied = buffer ? (answer.length < *size ? answer.length : *size) : 0;
            if (copied != 0) {
                std::memcpy(buffer, answer.data, copied);
            }
        } else {
            *first = answer.first;
        }
        *size = copied;
    }
    xdmrWrapFree(answer.data);
    return Widened(status);
}

int32_t xdmr1AcquireRecords(Xdmr1Session* session, uint32_t, Handle handle, uint32_t* totalSize) {
    if (!session || !handle || !totalSize) {
        return kXdmr1RequestBadArgument;
    }
    *totalSize = 0;
    XdmrStatus status = kXdmrMoreRecords;
    while (status == kXdmrMoreRecords) {
        // The older protocol's retrieval carries no records through this wrapper: it answers 6.
        status = xdmrWrapAcquireRecords();
    }
    return Widened(status);
}
