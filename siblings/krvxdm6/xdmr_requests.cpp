// The protocol client's requests: each checks its frame, reads its request record, asks the device
// behind the binding and builds the answer in client memory (an arena the caller frees with
// XDMR_FreeMemory).
#include "siblings/krvxdm6/xdmr_sync.h"

#include "devsim/events.h"
#include "devsim/value.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using devsim::Network;
using devsim::Op;
using xdmr::As;
using xdmr::Context;
using xdmr::Sync;

// Keeps the low byte of the class field for XDMR_Reset: 0x0102 becomes 0x02.
constexpr uint16_t kResetKindMask = 0xFF;
constexpr uint16_t kAttrCopies = 2007;
// Compared for equality, not tested as a bit, so a flags value of 3 does not count as having the
// extra.
constexpr uint8_t kSet2HasExtra = 1;
constexpr size_t kExtraPasswordBytes = 4;
// Added to the length of the byte string to get the length a head-cleaning request must state: 10
// bytes need 58.
constexpr uint32_t kMethodBlockOverhead = 48;
constexpr uint16_t kHeadCleaning = 104;
// The two kState values are read from a listing request and the two kListing values are written
// into its answer. kStateEnd and kListingClosed are both 4 but belong to different fields, so one
// must not stand in for the other.
constexpr uint8_t kStateContinue = 3;
constexpr uint8_t kStateEnd = 4;
constexpr uint8_t kListingOpen = 1;
constexpr uint8_t kListingClosed = 4;

// The bytes of a text value, or nothing for a null pointer with a length.
bool TextBytes(const XDMR_TEXT* text, std::string_view& out) {
    // A missing text record is refused, while a record of length 0 with null bytes is a valid
    // empty text.
    if (!text || (text->length > 0 && !text->bytes)) {
        return false;
    }
    // The view borrows the caller's bytes and has no terminating zero, so it must not outlive the
    // request; code that keeps the text copies it.
    out = std::string_view(reinterpret_cast<const char*>(text->bytes), text->length);
    return true;
}

// Job and device controls: the object (and class) in the log, the device's status in the answer's
// code as well.
template <class Apply>
XDMR_STATUS Control(Op op, bool version2Only, uint32_t mode, const XDMR_REPLY_TARGET* target, uint64_t binding,
                    const uint32_t* control, const void* request, void* answer, Apply apply) {
    // The job and device controls differ only in the op and in apply, which carries out the change
    // on the device state and returns its status. They share one request and one answer record, so
    // an operation with another request layout cannot go through here.
    return Sync<XDMR_CONTROL_ANSWER>(
        op, version2Only, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            logged.object = site.object = As<XDMR_CONTROL_REQUEST>(request).object;
            logged.cls = As<XDMR_CONTROL_REQUEST>(request).cls;
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_CONTROL_ANSWER& out) {
            const XDMR_CONTROL_REQUEST& in = As<XDMR_CONTROL_REQUEST>(request);
            const XDMR_STATUS status = apply(context.call.device->state(), in);
            // Events follow only a change that the device state accepted; a refused control raises
            // none.
            if (status == XDMR_OK) {
                devsim::controlEvents(*context.call.device, op, in.object);
            }
            // The object and code are filled in on refusal as well, so the answer record alone
            // tells which object was refused and why.
            out.object = in.object;
            out.deviceCode = status;
            return status;
        });
}

// The operations the devices do not carry out: the frame's checks, then 7.
XDMR_STATUS Unsupported(uint32_t mode, const XDMR_REPLY_TARGET* target, uint64_t binding, const uint32_t* control,
                        const void* request, void* answer) {
    // The answer's size is not known here, so only its first byte is cleared.
    return Sync<uint8_t>(
        Op::Unsupported, false, mode, target, binding, control, request, answer,
        [](devsim::LoggedCall&, devsim::FaultSite&) { return XDMR_STATUS{XDMR_NOT_SUPPORTED}; },
        [](const Context&, uint8_t&) { return XDMR_STATUS{XDMR_NOT_SUPPORTED}; });
}

// A copy of bytes in a new arena; null (and 0x8009 in status) when it cannot be had.
template <class T>
const T* ArenaCopy(const void* bytes, size_t size, XDMR_STATUS& status) {
    // The size is in bytes, not in elements of T; T only sets the type of the returned pointer. An
    // empty value still asks for an arena, so an allocation fault can hit it too.
    void* block = xdmr::arenaAlloc(size);
    if (!block) {
        // The status is written only on failure, so the caller has to start it at XDMR_OK.
        status = XDMR_NO_MEMORY;
        return nullptr;
    }
    // An empty vector may hand over a null data pointer, which memcpy does not allow even for a
    // size of 0.
    if (size) {
        std::memcpy(block, bytes, size);
    }
    return static_cast<const T*>(block);
}

}  // namespace

// This request runs its steps itself instead of going through Sync. Each failure is kept in status
// rather than returned, so that every path reaches the single log call at the end.
extern "C" XDMR_STATUS XDMR_Echo(uint32_t mode, const XDMR_REPLY_TARGET* target, uint64_t binding,
                                 const uint32_t control[2], const void* request, void* answer) {
    xdmr::SyncCall call;
    XDMR_STATUS status =
        xdmr::beginSync(mode, target, binding, control, request, answer, sizeof(XDMR_ECHO_ANSWER), call);
    devsim::LoggedCall logged;
    logged.op = Op::Echo;
    logged.binding = binding;
    // A call that failed its checks may have no device, and is then logged with -1.
    logged.device = call.device ? call.device->index() : -1;
    // The pointer may be null here. It is read only while status is XDMR_OK, which beginSync does
    // not give for a missing request.
    const auto* echo = static_cast<const XDMR_ECHO_REQUEST*>(request);
    if (status == XDMR_OK && echo->length > 0 && !echo->data) {
        status = XDMR_BAD_ARGUMENT;
    }
    if (status == XDMR_OK) {
        logged.bytes.assign(echo->data, echo->data + echo->length);
        // The device echoes before the rule is fired, so a rule can spoil the reply but does not
        // keep the bytes from reaching the device.
        std::vector<uint8_t> reply = call.device->echo(echo->data, echo->length);
        if (std::optional<devsim::FaultRule> fault = Network::instance().fire(call.device, Op::Echo, {0, 0, 0, binding})) {
            devsim::applyTiming(*fault);
            // A status in the rule takes precedence: replacement bytes in the same rule are then
            // ignored.
            if (fault->statusOverride()) {
                status = *fault->statusOverride();
            } else if (fault->answerBytes()) {
                reply = *fault->answerBytes();
            }
        }
        // An empty reply is a success without an arena; data and length keep the zeros that
        // beginSync wrote.
        if (status == XDMR_OK && !reply.empty()) {
            // The block passes to the caller through the answer, who gives it back with
            // XDMR_FreeMemory.
            auto* bytes = static_cast<uint8_t*>(xdmr::arenaAlloc(reply.size()));
            if (!bytes) {
                status = XDMR_NO_MEMORY;
            } else {
                std::memcpy(bytes, reply.data(), reply.size());
                auto* out = static_cast<XDMR_ECHO_ANSWER*>(answer);
                // Pointer and length are set together, and only once the bytes are in place, so a
                // failed allocation leaves both at zero.
                out->data = bytes;
                out->length = static_cast<uint32_t>(reply.size());
            }
        }
    }
    logged.status = status;
    xdmr::logCall(std::move(logged));
    return status;
}

extern "C" {

XDMR_STATUS XDMR_Get(XDMR_SYNC_ARGS) {
    return Sync<XDMR_ATTRIBUTE_ANSWER>(
        Op::Get, false, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            // The same object goes into the log and the fault site, so a rule for one object can
            // be matched against what the log shows.
            logged.object = site.object = As<XDMR_GET_REQUEST>(request).object;
            site.attribute = As<XDMR_GET_REQUEST>(request).attribute;
            logged.attributes = {site.attribute};
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_ATTRIBUTE_ANSWER& out) {
            const XDMR_GET_REQUEST& in = As<XDMR_GET_REQUEST>(request);
            // Asked first so that a missing object gets its own status; without this check it
            // could not be told from an object that lacks the attribute.
            if (!context.call.device->state().hasObject(in.object)) {
                return XDMR_STATUS{XDMR_NO_SUCH_OBJECT};
            }
            const std::optional<devsim::Value> value = context.call.device->attribute(in.object, in.attribute);
            // An attribute that has no wire form is reported in the same way as one the object
            // does not have.
            const std::optional<std::vector<uint8_t>> image = value ? devsim::WireImage(*value) : std::nullopt;
            if (!image) {
                return XDMR_STATUS{XDMR_UNKNOWN_ATTRIBUTE};
            }
            // ArenaCopy changes this only when it fails, so it has to start as a success.
            XDMR_STATUS status = XDMR_OK;
            out.data = ArenaCopy<uint8_t>(image->data(), image->size(), status);
            out.object = in.object;
            out.attribute = in.attribute;
            out.length = static_cast<uint32_t>(image->size());
            return status;
        });
}

XDMR_STATUS XDMR_Set(XDMR_SYNC_ARGS) {
    return Sync<XDMR_ATTRIBUTE_ANSWER>(
        Op::Set, false, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            const XDMR_SET_REQUEST& in = As<XDMR_SET_REQUEST>(request);
            logged.object = site.object = in.object;
            site.attribute = in.attribute;
            logged.attributes = {in.attribute};
            std::string_view text;
            // This check also covers the second lambda, which reads in.value without testing it
            // again.
            if (!TextBytes(in.value, text)) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            logged.bytes.assign(text.begin(), text.end());
            // The stated length must be 16 plus the bytes of the text: a 5-byte text needs 21. A
            // mismatch answers XDMR_UNKNOWN_ATTRIBUTE, not XDMR_BAD_ARGUMENT, and comes after the
            // text was logged.
            return in.length == 16u + in.value->length ? XDMR_STATUS{XDMR_OK} : XDMR_STATUS{XDMR_UNKNOWN_ATTRIBUTE};
        },
        [&](const Context& context, XDMR_ATTRIBUTE_ANSWER& out) {
            const XDMR_SET_REQUEST& in = As<XDMR_SET_REQUEST>(request);
            std::string_view text;
            // The result can be ignored because the first lambda has already refused a text that
            // fails here. The view is built again since the earlier one was local to that lambda.
            TextBytes(in.value, text);
            out.object = in.object;
            out.attribute = in.attribute;
            // Plain Set has no extra to pass and ends with false, where Set2 hands over its extra
            // and true; that is the whole difference in how the two reach setText.
            return XDMR_STATUS{
                context.call.device->state().setText(in.object, in.attribute, in.value->charset, text, {}, false)};
        });
}

XDMR_STATUS XDMR_Set2(XDMR_SYNC_ARGS) {
    return Sync<XDMR_ATTRIBUTE_ANSWER>(
        Op::Set2, true, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            const XDMR_SET2_REQUEST& in = As<XDMR_SET2_REQUEST>(request);
            logged.object = site.object = in.object;
            site.attribute = in.attribute;
            logged.attributes = {in.attribute};
            std::string_view text;
            // An extra length with a null pointer is refused whatever the flags say, so the bytes
            // can be read below without another test.
            if (!TextBytes(in.value, text) || (in.extraLength > 0 && !in.extra)) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            logged.bytes.assign(text.begin(), text.end());
            // The extra does not count towards the stated length: a 5-byte text with a 4-byte
            // extra still needs 21.
            return in.length == 16u + in.value->length ? XDMR_STATUS{XDMR_OK} : XDMR_STATUS{XDMR_UNKNOWN_ATTRIBUTE};
        },
        [&](const Context& context, XDMR_ATTRIBUTE_ANSWER& out) {
            const XDMR_SET2_REQUEST& in = As<XDMR_SET2_REQUEST>(request);
            std::string_view text;
            TextBytes(in.value, text);
            std::optional<uint32_t> extra;
            // Flag and length must both match. Otherwise the extra stays empty and the call goes
            // on, which setText can tell apart from an extra whose value is 0.
            if (in.flags == kSet2HasExtra && in.extraLength == kExtraPasswordBytes) {
                // The bytes are read low byte first: 78 56 34 12 in hex gives 0x12345678. Each is
                // widened to unsigned before its shift, since shifting a promoted signed int by 24
                // could reach the sign bit.
                extra = static_cast<uint32_t>(in.extra[0]) | static_cast<uint32_t>(in.extra[1]) << 8 |
                        static_cast<uint32_t>(in.extra[2]) << 16 | static_cast<uint32_t>(in.extra[3]) << 24;
            }
            out.object = in.object;
            out.attribute = in.attribute;
            return XDMR_STATUS{
                context.call.device->state().setText(in.object, in.attribute, in.value->charset, text, extra, true)};
        });
}

XDMR_STATUS XDMR_ExecuteMethod(XDMR_SYNC_ARGS) {
    // The first lambda unpacks the request into these two and the second passes them to the
    // device. Without parameters they stay empty and 0.
    std::vector<uint8_t> params;
    uint8_t kind = 0;
    return Sync<XDMR_METHOD_ANSWER>(
        Op::ExecuteMethod, false, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            const XDMR_METHOD_REQUEST& in = As<XDMR_METHOD_REQUEST>(request);
            logged.object = site.object = in.object;
            logged.method = site.method = in.method;
            // The object and method are already logged at this point, so a refused request can
            // still be identified in the log.
            if (in.length > 0 && !in.params) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            // Only this method carries a structured block; with a null pointer it falls past both
            // branches and runs without parameters.
            if (in.method == kHeadCleaning && in.params) {
                // The head-cleaning block: a kind and a byte string, sent with length 48 + its length.
                const auto* block = static_cast<const XDMR_METHOD_BLOCK*>(in.params);
                // The outer length has to agree with the block's own before the bytes are copied:
                // a 10-byte string must come with a length of 58. A block with a length but no
                // bytes is refused too.
                if (in.length != kMethodBlockOverhead + block->length || (block->length > 0 && !block->bytes)) {
                    return XDMR_STATUS{XDMR_BAD_ARGUMENT};
                }
                kind = block->kind;
                params.assign(block->bytes, block->bytes + block->length);
            } else if (in.params) {
                // For the other methods the parameters are plain bytes, passed on and logged
                // without being interpreted.
                const auto* bytes = static_cast<const uint8_t*>(in.params);
                params.assign(bytes, bytes + in.length);
            }
            // For head cleaning this is the inner byte string alone, with its kind logged as the
            // class, not the block as the caller laid it out.
            logged.bytes = params;
            logged.cls = kind;
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_METHOD_ANSWER& out) {
            const XDMR_METHOD_REQUEST& in = As<XDMR_METHOD_REQUEST>(request);
            devsim::MethodResult result = context.call.device->state().execute(in.object, in.method, params, kind);
            // The method has already run on the device when a rule replaces its bytes. The status
            // and result code remain the device's, so replacement bytes for a failed method are
            // dropped below.
            if (context.fault && context.fault->answerBytes()) {
                result.bytes = *context.fault->answerBytes();
            }
            if (result.status != XDMR_OK) {
                return XDMR_STATUS{result.status};
            }
            XDMR_STATUS status = XDMR_OK;
            // A method without result bytes succeeds without an arena, so the caller has to go by
            // length before reading result.
            if (!result.bytes.empty()) {
                out.result = ArenaCopy<uint8_t>(result.bytes.data(), result.bytes.size(), status);
            }
            out.object = in.object;
            out.method = in.method;
            out.resultCode = result.resultCode;
            out.length = static_cast<uint32_t>(result.bytes.size());
            return status;
        });
}

XDMR_STATUS XDMR_ListAttributes(XDMR_SYNC_ARGS) {
    return Sync<XDMR_LIST_ATTRIBUTES_ANSWER>(
        Op::ListAttributes, false, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            const XDMR_LIST_ATTRIBUTES_REQUEST& in = As<XDMR_LIST_ATTRIBUTES_REQUEST>(request);
            logged.object = site.object = in.object;
            logged.continuation = in.continuation;
            logged.state = in.state;
            logged.maxSize = in.maxSize;
            // Checked before the ids are read, both for the log here and for the span that the
            // second lambda builds from them.
            if (in.idCount > 0 && !in.ids) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            logged.attributes.assign(in.ids, in.ids + in.idCount);
            // The first requested id names the read, so a fault can be narrowed to one attribute.
            if (in.idCount > 0) {
                site.attribute = in.ids[0];
            }
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_LIST_ATTRIBUTES_ANSWER& out) {
            const XDMR_LIST_ATTRIBUTES_REQUEST& in = As<XDMR_LIST_ATTRIBUTES_REQUEST>(request);
            out.object = in.object;
            // Ending a listing reads nothing from the device: neither the object nor the
            // continuation value is checked, and the answer is simply closed.
            if (in.state == kStateEnd) {
                out.state = kListingClosed;
                return XDMR_STATUS{XDMR_OK};
            }
            // The full list is read again for each request. No place is kept here between calls,
            // so the continuation value alone says where to go on and counts on the device giving
            // the list in the same order.
            std::vector<std::pair<uint16_t, devsim::Value>> found;
            const XDMR_STATUS status = context.call.device->state().listAttributes(
                in.object, std::span<const uint16_t>(in.ids, in.idCount), found);
            if (status != XDMR_OK) {
                return status;
            }
            // The continuation value is the position of the next attribute plus one; the first request
            // starts at the front.
            const size_t first = in.state == kStateContinue ? in.continuation - 1u : 0u;
            // A position at or past the end is refused too, so a continued listing has at least
            // one attribute left to give.
            if (in.state == kStateContinue && (in.continuation == 0 || first >= found.size())) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            const bool ignoreMax = context.fault && context.fault->ignoresMaxSize();
            size_t end = first;
            size_t wire = 0;
            while (end < found.size()) {
                const size_t size = devsim::AttributeWireSize(found[end].first, found[end].second);
                // An attribute that lands exactly on the limit still fits. With three attributes
                // of 40 bytes and a limit of 100, two are taken and wire stops at 80.
                if (!ignoreMax && wire + size > in.maxSize) {
                    break;
                }
                wire += size;
                ++end;
            }
            // Without this an answer could come back empty with the same continuation value, and a
            // caller looping until the listing closes would never move on.
            if (end == first) {
                return XDMR_STATUS{XDMR_TOO_LARGE};
            }
            std::vector<devsim::IdValue> values;
            for (size_t i = first; i < end; ++i) {
                // The entries point into found rather than copying its values, so found must stay
                // unchanged until the tree has been written.
                values.push_back({found[i].first, &found[i].second});
            }
            // The client tree is measured separately from wire: this size is for the arena, while
            // wire is what the limit was tested against and what the answer states.
            const size_t bytes = devsim::ClientTreeBytes(values);
            void* block = xdmr::arenaAlloc(bytes);
            if (!block) {
                return XDMR_STATUS{XDMR_NO_MEMORY};
            }
            out.values = devsim::WriteClientTree(block, values);
            out.attributeCount = static_cast<uint16_t>(values.size());
            out.dataLength = static_cast<uint32_t>(xdmr::stated(context.fault, devsim::Field::DataLength, wire));
            // Stopping after three of five attributes gives more, a continuation of 4 and an open
            // listing; the next request then starts at index 3. After the last attribute the
            // continuation is 0 and the listing is closed.
            const bool more = end < found.size();
            out.continuation = more ? static_cast<uint16_t>(end + 1) : 0;
            out.state = more ? kListingOpen : kListingClosed;
            return more ? XDMR_STATUS{XDMR_MORE} : XDMR_STATUS{XDMR_OK};
        });
}

XDMR_STATUS XDMR_Reserve(XDMR_SYNC_ARGS) {
    return Sync<XDMR_RESERVE_ANSWER>(
        Op::Reserve, true, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            logged.cls = As<XDMR_RESERVE_REQUEST>(request).cls;
            logged.state = As<XDMR_RESERVE_REQUEST>(request).transportKind;
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_RESERVE_ANSWER& out) {
            const XDMR_RESERVE_REQUEST& in = As<XDMR_RESERVE_REQUEST>(request);
            // The class is tested here and not in the first lambda, so a request with a wrong
            // class has already been logged with the class it asked for.
            if (in.cls != devsim::kClassReservation) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            // The device writes the reserved address and the reservation straight into the answer
            // record.
            const XDMR_STATUS status = context.call.device->reserve(in.transportKind, context.call.address.bytes,
                                                                    out.address.bytes, out.reservation);
            // The log takes its address from the answer, since the request does not name one. It
            // is copied whatever the status, so on a refusal it shows what the answer record
            // holds.
            std::memcpy(context.logged.address.data(), out.address.bytes, sizeof(out.address.bytes));
            return status;
        });
}

XDMR_STATUS XDMR_Unreserve(XDMR_SYNC_ARGS) {
    return Sync<uint64_t>(
        Op::Unreserve, true, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite&) {
            // Here the request carries the address, so it can be logged before the device is
            // asked, and a refused call shows it as well.
            std::memcpy(logged.address.data(), As<XDMR_UNRESERVE_REQUEST>(request).address.bytes, 32);
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, uint64_t&) {
            // The device's status is the whole result; the 8-byte answer is not filled in by this
            // step.
            return XDMR_STATUS{context.call.device->state().unreserve(As<XDMR_UNRESERVE_REQUEST>(request).address.bytes)};
        });
}

XDMR_STATUS XDMR_DeleteFiles(XDMR_SYNC_ARGS) {
    return Sync<XDMR_DELETE_FILES_ANSWER>(
        Op::DeleteFiles, true, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite&) {
            const XDMR_DELETE_FILES_REQUEST& in = As<XDMR_DELETE_FILES_REQUEST>(request);
            // Checked before the ids are read, since both the log and the span passed to the
            // device rely on the pointer.
            if (in.count > 0 && !in.ids) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            logged.handles.assign(in.ids, in.ids + in.count);
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_DELETE_FILES_ANSWER& out) {
            const XDMR_DELETE_FILES_REQUEST& in = As<XDMR_DELETE_FILES_REQUEST>(request);
            const std::vector<uint32_t> results =
                context.call.device->state().deleteFiles(in.password, std::span<const uint32_t>(in.ids, in.count));
            XDMR_STATUS status = XDMR_OK;
            // With no results there is no arena, and the answer carries just zero counts and a
            // zero length.
            if (!results.empty()) {
                out.results = ArenaCopy<uint32_t>(results.data(), results.size() * 4, status);
            }
            // Only this count can be misstated by a fault; the failed count and the length below
            // come from the real results.
            out.resultCount = static_cast<uint16_t>(xdmr::stated(context.fault, devsim::Field::Count, results.size()));
            // A result of 1 is a success and anything else a failure: results 1, 9, 1 give 1
            // failed and a length of 12. The call itself still returns XDMR_OK, so a caller has to
            // look at failed to learn of refused files.
            out.failed = static_cast<uint16_t>(std::count_if(results.begin(), results.end(), [](uint32_t r) { return r != 1; }));
            out.length = static_cast<uint32_t>(results.size() * 4);
            return status;
        });
}

XDMR_STATUS XDMR_ReplaceFiles(XDMR_SYNC_ARGS) {
    return Sync<XDMR_REPLACE_FILES_ANSWER>(
        Op::ReplaceFiles, true, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            const XDMR_REPLACE_FILES_REQUEST& in = As<XDMR_REPLACE_FILES_REQUEST>(request);
            if (in.count > 0 && !in.ids) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            logged.object = site.object = in.box;
            logged.handles.assign(in.ids, in.ids + in.count);
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_REPLACE_FILES_ANSWER& out) {
            const XDMR_REPLACE_FILES_REQUEST& in = As<XDMR_REPLACE_FILES_REQUEST>(request);
            // Unlike DeleteFiles, this passes the box and two passwords along with the ids; the
            // results are read in the same way, 1 for success.
            const std::vector<uint32_t> results = context.call.device->state().replaceFiles(
                in.box, in.password1, in.password2, std::span<const uint32_t>(in.ids, in.count));
            XDMR_STATUS status = XDMR_OK;
            if (!results.empty()) {
                out.results = ArenaCopy<uint32_t>(results.data(), results.size() * 4, status);
            }
            // The box is returned even when the copy of the results could not be made.
            out.box = in.box;
            // The count is the real one here; a fault on the count field does not alter it as it
            // does for DeleteFiles.
            out.resultCount = static_cast<uint16_t>(results.size());
            out.failed = static_cast<uint16_t>(std::count_if(results.begin(), results.end(), [](uint32_t r) { return r != 1; }));
            out.length = static_cast<uint32_t>(results.size() * 4);
            return status;
        });
}

// As in the other controls up to XDMR_Enable, the class in the request is logged but plays no part
// in the change; only the object is used.
XDMR_STATUS XDMR_CancelJob(XDMR_SYNC_ARGS) {
    return Control(Op::CancelJob, false, mode, target, binding, control, request, answer,
                   [](devsim::DeviceState& state, const XDMR_CONTROL_REQUEST& in) { return state.cancelJob(in.object); });
}

XDMR_STATUS XDMR_Delete(XDMR_SYNC_ARGS) {
    return Control(Op::Delete, false, mode, target, binding, control, request, answer,
                   [](devsim::DeviceState& state, const XDMR_CONTROL_REQUEST& in) {
                       // The object is taken as a stored job; a running job is stopped through
                       // XDMR_CancelJob instead.
                       return state.deleteStoredJob(in.object);
                   });
}

XDMR_STATUS XDMR_PauseJob(XDMR_SYNC_ARGS) {
    return Control(Op::PauseJob, false, mode, target, binding, control, request, answer,
                   [](devsim::DeviceState& state, const XDMR_CONTROL_REQUEST& in) { return state.pauseJob(in.object); });
}

XDMR_STATUS XDMR_ResumeJob(XDMR_SYNC_ARGS) {
    return Control(Op::ResumeJob, false, mode, target, binding, control, request, answer,
                   [](devsim::DeviceState& state, const XDMR_CONTROL_REQUEST& in) { return state.resumeJob(in.object); });
}

XDMR_STATUS XDMR_PromoteJob(XDMR_SYNC_ARGS) {
    return Control(Op::PromoteJob, false, mode, target, binding, control, request, answer,
                   [](devsim::DeviceState& state, const XDMR_CONTROL_REQUEST& in) { return state.promoteJob(in.object); });
}

XDMR_STATUS XDMR_InterruptJob(XDMR_SYNC_ARGS) {
    return Control(Op::InterruptJob, false, mode, target, binding, control, request, answer,
                   [](devsim::DeviceState& state, const XDMR_CONTROL_REQUEST& in) {
                       return state.interruptJob(in.object);
                   });
}

// Disable and Enable are the same state change with opposite flags, so a change to how setOnline
// treats an object affects both.
XDMR_STATUS XDMR_Disable(XDMR_SYNC_ARGS) {
    return Control(Op::Disable, false, mode, target, binding, control, request, answer,
                   [](devsim::DeviceState& state, const XDMR_CONTROL_REQUEST& in) { return state.setOnline(in.object, false); });
}

XDMR_STATUS XDMR_Enable(XDMR_SYNC_ARGS) {
    return Control(Op::Enable, false, mode, target, binding, control, request, answer,
                   [](devsim::DeviceState& state, const XDMR_CONTROL_REQUEST& in) { return state.setOnline(in.object, true); });
}

XDMR_STATUS XDMR_Reset(XDMR_SYNC_ARGS) {
    return Control(Op::Reset, false, mode, target, binding, control, request, answer,
                   [](devsim::DeviceState& state, const XDMR_CONTROL_REQUEST& in) {
                       // The one control that acts on the class: its low byte selects the reset,
                       // and higher bits are dropped, though the log keeps the full value.
                       return state.reset(in.object, static_cast<uint8_t>(in.cls & kResetKindMask));
                   });
}

XDMR_STATUS XDMR_CheckUserPassword(XDMR_SYNC_ARGS) {
    return Sync<XDMR_PASSWORD_ANSWER>(
        Op::CheckUserPassword, false, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            logged.object = site.object = As<XDMR_PASSWORD_REQUEST>(request).subject;
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_PASSWORD_ANSWER& out) {
            const XDMR_PASSWORD_REQUEST& in = As<XDMR_PASSWORD_REQUEST>(request);
            // Both start as false, so the answer denies the user unless the device state says
            // otherwise.
            bool known = false;
            bool accepted = false;
            context.call.device->state().checkUserPassword(in.subject, in.password, known, accepted);
            out.known = known;
            out.accepted = accepted;
            // A wrong password is not an error of the call: the status is XDMR_OK either way and
            // the caller has to read known and accepted.
            return XDMR_STATUS{XDMR_OK};
        });
}

XDMR_STATUS XDMR_CheckFileBoxPassword(XDMR_SYNC_ARGS) {
    return Sync<XDMR_PASSWORD_ANSWER>(
        Op::CheckFileBoxPassword, true, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            logged.object = site.object = As<XDMR_PASSWORD_REQUEST>(request).subject;
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_PASSWORD_ANSWER& out) {
            const XDMR_PASSWORD_REQUEST& in = As<XDMR_PASSWORD_REQUEST>(request);
            // For a box the single result goes into known, and accepted is not written, so the two
            // password checks cannot be read in the same way.
            out.known = context.call.device->state().checkBoxPassword(in.subject, in.password);
            return XDMR_STATUS{XDMR_OK};
        });
}

XDMR_STATUS XDMR_ChangeFileBoxPassword(XDMR_SYNC_ARGS) {
    return Sync<XDMR_CONTROL_ANSWER>(
        Op::ChangeFileBoxPassword, true, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            logged.object = site.object = As<XDMR_CHANGE_PASSWORD_REQUEST>(request).box;
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_CONTROL_ANSWER& out) {
            const XDMR_CHANGE_PASSWORD_REQUEST& in = As<XDMR_CHANGE_PASSWORD_REQUEST>(request);
            // This answers with the controls' record but does not go through Control: its request
            // has another layout, and no control events are raised for the change.
            const XDMR_STATUS status = context.call.device->state().changeBoxPassword(in.box, in.current, in.next, in.confirm);
            out.object = in.box;
            out.deviceCode = status;
            return status;
        });
}

XDMR_STATUS XDMR_ExecuteFile2(XDMR_SYNC_ARGS) {
    // Stays 0 when the parameters name no usable copy count; the device state is then passed that
    // 0.
    uint16_t copies = 0;
    return Sync<XDMR_EXECUTE_FILE2_ANSWER>(
        Op::ExecuteFile2, true, mode, target, binding, control, request, answer,
        [&](devsim::LoggedCall& logged, devsim::FaultSite& site) {
            const XDMR_EXECUTE_FILE2_REQUEST& in = As<XDMR_EXECUTE_FILE2_REQUEST>(request);
            logged.object = site.object = in.storedJob;
            // The parameter list is optional, so a null pointer is no error; a list that claims
            // entries without having them is.
            if (const XDMR_PARAM_LIST* list = in.params) {
                if (list->count > 0 && !list->entries) {
                    return XDMR_STATUS{XDMR_BAD_ARGUMENT};
                }
                for (uint16_t i = 0; i < list->count; ++i) {
                    const XDMR_PARAM_ENTRY& entry = list->entries[i];
                    // Entries for other attributes, or with another length or no value, are
                    // skipped without an error. If several match, the last one counts.
                    if (entry.attribute == kAttrCopies && entry.length == 2 && entry.value) {
                        const auto* bytes = static_cast<const uint8_t*>(entry.value);
                        // The count is read low byte first: the bytes 3 and 1 give 259.
                        copies = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
                    }
                }
            }
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, XDMR_EXECUTE_FILE2_ANSWER& out) {
            // The number of the new print job is written by the device state directly into the
            // answer.
            return XDMR_STATUS{context.call.device->state().executeFile(
                As<XDMR_EXECUTE_FILE2_REQUEST>(request).storedJob, copies, out.newPrintJob)};
        });
}

// This and the stubs below share one op, so the log records them alike and does not show which of
// them was called. An operation that gains support needs an op of its own and a typed answer, as
// Unsupported treats the answer as a single byte.
XDMR_STATUS XDMR_AddUser(XDMR_SYNC_ARGS) { return Unsupported(mode, target, binding, control, request, answer); }
XDMR_STATUS XDMR_Continue(XDMR_SYNC_ARGS) { return Unsupported(mode, target, binding, control, request, answer); }
XDMR_STATUS XDMR_CopyFile(XDMR_SYNC_ARGS) { return Unsupported(mode, target, binding, control, request, answer); }
XDMR_STATUS XDMR_CreateFile(XDMR_SYNC_ARGS) { return Unsupported(mode, target, binding, control, request, answer); }
XDMR_STATUS XDMR_DeleteFile(XDMR_SYNC_ARGS) { return Unsupported(mode, target, binding, control, request, answer); }
XDMR_STATUS XDMR_DeleteUser(XDMR_SYNC_ARGS) { return Unsupported(mode, target, binding, control, request, answer); }
XDMR_STATUS XDMR_GetFromFileBox(XDMR_SYNC_ARGS) { return Unsupported(mode, target, binding, control, request, answer); }
XDMR_STATUS XDMR_MoveFile(XDMR_SYNC_ARGS) { return Unsupported(mode, target, binding, control, request, answer); }
XDMR_STATUS XDMR_ResumeJobWithPassword(XDMR_SYNC_ARGS) {
    return Unsupported(mode, target, binding, control, request, answer);
}
XDMR_STATUS XDMR_SetToFileBox(XDMR_SYNC_ARGS) { return Unsupported(mode, target, binding, control, request, answer); }

}  // extern "C"
