// The protocol client's paged lists: each checks its frame, reads its request, asks the device for the
// list, cuts the page the request's maxSize (or packet size) allows (devsim keeps the open listings) and
// builds the answer in client memory: u32 handles, a list attribute's wire bytes, value nodes, or values
// tagged with their objects.
#include "siblings/krvxdm6/xdmr_client.h"

#include "devsim/listing.h"
#include "devsim/value.h"

#include <cstring>
#include <vector>

namespace {

using devsim::Network;
using devsim::Op;

constexpr size_t kHandleBytes = 4;

// What a list body receives: the frame's call, the fired fault (if any), the log line and the paging
// request the header made.
struct Context {
    // References into the running Paged call: a Context is valid for the length of the body call
    // and must not be kept.
    const xdmr::SyncCall& call;
    const std::optional<devsim::FaultRule>& fault;
    // A copy of its own, with the fault's paging flags already set; PageEntries derives its
    // closing request from it.
    devsim::PageRequest page;
};

// The one data pointer of each answer.
const void* DataOf(const XDMR_LIST_ANSWER& answer) { return answer.data; }
// Paged frees a refused answer through this overload set, so a new answer type needs one here that
// names its arena pointer.
const void* DataOf(const XDMR_LIST_JOBS_ANSWER& answer) { return answer.handles; }
const void* DataOf(const XDMR_LIST_OBJECTS_ANSWER& answer) { return answer.handles; }
const void* DataOf(const XDMR_LIST_EX_ANSWER& answer) { return answer.items; }
const void* DataOf(const XDMR_GET_LIST_ELEMENT_ANSWER& answer) { return answer.elements; }
const void* DataOf(const XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER& answer) { return answer.values; }

// The size a page may take: the header's maxSize, or the packet size ListObjectAttributes names.
template <class Request>
uint16_t PageSizeOf(const Request& in) {
    return in.maxSize;
}
// For this request the plain function wins over the template, so packetSize takes the place of
// maxSize in paging and in the log line.
uint16_t PageSizeOf(const XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST& in) { return in.packetSize; }

// The frame of every paged request: the checks of beginSync, the version-2 check, the request's header
// and fields into the log line and the fault site, the fault's timing and status, then the body. The
// answer is cleared on every failure; 1 and the op's "more" status carry data.
template <class Answer, class Request, class Decode, class Body>
XDMR_STATUS Paged(Op op, bool version2Only, uint16_t more, uint32_t mode, const XDMR_REPLY_TARGET* target,
                  uint64_t binding, const uint32_t* control, const void* request, void* answer, Decode decode,
                  Body body) {
    xdmr::SyncCall call;
    XDMR_STATUS status = xdmr::beginSync(mode, target, binding, control, request, answer, sizeof(Answer), call);
    devsim::LoggedCall logged;
    logged.op = op;
    logged.binding = binding;
    // On a refusal call.device may be null, so the log line falls back to index -1; the later uses
    // of it stand behind a status check.
    logged.device = call.device ? call.device->index() : -1;
    devsim::FaultSite site{0, 0, 0, binding};
    devsim::PageRequest page;
    if (status == XDMR_OK) {
        const Request& in = *static_cast<const Request*>(request);
        logged.continuation = page.continuation = in.continuation;
        logged.state = page.state = static_cast<uint8_t>(in.state);
        logged.maxSize = page.maxSize = PageSizeOf(in);
        page.binding = binding;
        page.op = op;
        // decode copies the op's own fields into the log line and the fault site and may refuse
        // the request, as ListEx does for a null attribute pointer. After a refusal here no fault
        // rule is fired.
        status = decode(in, logged, site);
    }
    // Tested after decode, so the log line already carries the request's fields, and a request
    // that decode refuses reports that status instead of this one.
    if (status == XDMR_OK && version2Only && call.device->version() < 2) {
        status = XDMR_NOT_SUPPORTED;
    }
    if (status == XDMR_OK) {
        const std::optional<devsim::FaultRule> fault = Network::instance().fire(call.device, op, site);
        if (fault) {
            devsim::applyTiming(*fault);
            // An override other than XDMR_OK skips the body: no page is cut and an open listing
            // does not move on. The reported status further down differs: it replaces the result
            // after the page has been cut.
            if (fault->statusOverride()) {
                status = *fault->statusOverride();
            }
            page.ignoreMaxSize = fault->ignoresMaxSize();
            page.alwaysMore = fault->saysAlwaysMore();
        }
        if (status == XDMR_OK) {
            const Request& in = *static_cast<const Request*>(request);
            status = body(Context{call, fault, page}, in, *static_cast<Answer*>(answer));
            if ((status == XDMR_OK || status == more) && fault && fault->reportedStatus()) {
                status = *fault->reportedStatus();
            }
        }
    }
    // XDMR_OK and more are the two statuses that keep their answer. more differs by op, XDMR_MORE
    // or XDMR_MORE_RECORDS, so a body has to page with the same value its Paged call names, or a
    // good page would be discarded here.
    if (answer && status != XDMR_OK && status != more) {
        // A reported status that carries no data gives back what the page attached.
        XDMR_FreeMemory(DataOf(*static_cast<Answer*>(answer)));
        // Has to follow the free: it wipes the answer's pointer to the arena, and the block would
        // leak the other way round.
        std::memset(answer, 0, sizeof(Answer));
    }
    logged.status = status;
    xdmr::logCall(std::move(logged));
    return status;
}

// One answered page: the status, the page's counts and the data in an arena (null without entries or
// under the noData fault).
struct Answered {
    XDMR_STATUS status = XDMR_OK;
    devsim::Page page;
    const void* data = nullptr;
    uint32_t length = 0;
    // Entries in the whole list, whereas count covers this page: a page of 10 entries cut as [4,
    // 8) has total 10 and count 4.
    uint16_t total = 0;
    uint16_t count = 0;
};

// Pages entries of these wire sizes. fill(first, end, bytes) lays entries [first, end) into an arena of
// `bytes` bytes it allocates itself and returns it with its length, or null when no arena can be had;
// the listing is then closed again and the status is 0x8009. countLies: the count fault applies (the
// handle lists, whose count a reader can check against the length).
template <class Fill>
Answered PageEntries(const Context& context, const std::vector<size_t>& sizes, uint16_t more, bool countLies,
                     Fill fill) {
    Answered out;
    out.page = context.call.device->listings().page(context.page, sizes, more);
    out.status = out.page.status;
    // A failed page and one that ended the listing go back with no data and zero counts; the
    // callers copy these into their answers the same way.
    if ((out.status != XDMR_OK && out.status != more) || out.page.ended) {
        return out;
    }
    out.total = static_cast<uint16_t>(sizes.size());
    const size_t count = out.page.end - out.page.first;
    // The noData fault still reports total and count while data stays null and length 0, which
    // gives an answer that names entries without carrying them.
    const bool noData = context.fault && context.fault->givesNoData();
    if (count > 0 && !noData) {
        uint32_t length = 0;
        out.data = fill(out.page.first, out.page.end, length);
        if (!out.data) {
            // A non-zero continuation means the listing is still open for a next page. The caller
            // gets an error and no continuation, so it could not end the listing itself; the same
            // request is sent once more here with the end state and that continuation.
            if (out.page.continuation != 0) {
                devsim::PageRequest close = context.page;
                close.state = devsim::kPageStateEnd;
                close.continuation = out.page.continuation;
                context.call.device->listings().page(close, sizes, more);
            }
            out = Answered{};
            out.status = XDMR_NO_MEMORY;
            return out;
        }
        out.length = length;
    }
    // Without countLies the true count is stated; value pages take their fault on DataLength
    // instead, inside their fill function.
    out.count = static_cast<uint16_t>(countLies ? xdmr::stated(context.fault, devsim::Field::Count, count) : count);
    return out;
}

// A page of object handles, u32 each.
Answered PageHandles(const Context& context, const devsim::HandleList& list, uint16_t more) {
    if (list.status != XDMR_OK) {
        Answered refused;
        refused.status = list.status;
        return refused;
    }
    const std::vector<size_t> sizes(list.handles.size(), kHandleBytes);
    return PageEntries(context, sizes, more, true, [&](size_t first, size_t end, uint32_t& length) -> const void* {
        // In bytes, not handles: entries [2, 5) give 3 * 4 = 12.
        length = static_cast<uint32_t>((end - first) * kHandleBytes);
        void* block = xdmr::arenaAlloc(length);
        if (block) {
            std::memcpy(block, list.handles.data() + first, length);
        }
        return block;
    });
}

// A page of values as nodes: the client tree of elements [first, end) in one arena.
Answered PageValues(const Context& context, const std::vector<devsim::Value>& values, uint16_t more) {
    // Sizes on the wire decide where the page is cut; the arena is sized separately by
    // ClientTreeBytes, because a node in client memory does not take the same room as its wire
    // form.
    std::vector<size_t> sizes;
    for (const devsim::Value& value : values) {
        sizes.push_back(devsim::ListedWireSize(value));
    }
    return PageEntries(context, sizes, more, false, [&](size_t first, size_t end, uint32_t& length) -> const void* {
        std::vector<devsim::IdValue> nodes;
        size_t wire = 0;
        for (size_t i = first; i < end; ++i) {
            nodes.push_back({0, &values[i]});
            wire += sizes[i];
        }
        void* block = xdmr::arenaAlloc(devsim::ClientTreeBytes(nodes));
        if (!block) {
            return nullptr;
        }
        // States the wire length of the page's elements, not the size of the arena. A DataLength
        // fault alters this number alone, after the arena has been allocated from the true tree
        // size.
        length = static_cast<uint32_t>(xdmr::stated(context.fault, devsim::Field::DataLength, wire));
        return devsim::WriteClientTree(block, nodes);
    });
}

// The answer's continuation and state from a page.
template <class Answer>
void PutHeader(Answer& out, const Answered& answered) {
    out.continuation = answered.page.continuation;
    out.state = answered.page.state;
}

}  // namespace

extern "C" {

XDMR_STATUS XDMR_List(XDMR_SYNC_ARGS) {
    return Paged<XDMR_LIST_ANSWER, XDMR_LIST_REQUEST>(
        Op::List, false, XDMR_MORE, mode, target, binding, control, request, answer,
        [](const XDMR_LIST_REQUEST& in, devsim::LoggedCall& logged, devsim::FaultSite& site) {
            logged.object = site.object = in.object;
            site.attribute = in.attribute;
            logged.attributes = {in.attribute};
            return XDMR_STATUS{XDMR_OK};
        },
        [](const Context& context, const XDMR_LIST_REQUEST& in, XDMR_LIST_ANSWER& out) {
            if (!context.call.device->state().hasObject(in.object)) {
                return XDMR_STATUS{XDMR_NO_SUCH_OBJECT};
            }
            const std::optional<devsim::Value> value = context.call.device->attribute(in.object, in.attribute);
            using Kind = devsim::Value::Kind;
            // An attribute that exists but holds something other than a list is answered like one
            // that does not exist.
            if (!value || (value->kind != Kind::kList8 && value->kind != Kind::kList16)) {
                return XDMR_STATUS{XDMR_UNKNOWN_ATTRIBUTE};
            }
            // Encoded once, up front: images[i] and sizes[i] describe the same element, and the
            // page is later joined from the images whose sizes it was cut by. Two elements of 3
            // and 5 bytes give sizes {3, 5} and, on one page, 8 bytes of data.
            std::vector<std::vector<uint8_t>> images;
            std::vector<size_t> sizes;
            for (const devsim::Value& element : value->items) {
                // An element without a wire image counts as 0 bytes: it still takes up one in
                // total and count but adds nothing to the data.
                images.push_back(devsim::WireImage(element).value_or(std::vector<uint8_t>{}));
                sizes.push_back(images.back().size());
            }
            const Answered answered =
                PageEntries(context, sizes, XDMR_MORE, true, [&](size_t first, size_t end, uint32_t& length) -> const void* {
                    std::vector<uint8_t> bytes;
                    for (size_t i = first; i < end; ++i) {
                        bytes.insert(bytes.end(), images[i].begin(), images[i].end());
                    }
                    length = static_cast<uint32_t>(bytes.size());
                    void* block = xdmr::arenaAlloc(bytes.size());
                    // Guards the copy when the page's images are all empty. The block is still
                    // asked for in that case, since returning null would mean a failed allocation.
                    if (block && !bytes.empty()) {
                        std::memcpy(block, bytes.data(), bytes.size());
                    }
                    return block;
                });
            // The fields are filled whatever the page's status was; Paged clears them again when
            // it is an error.
            PutHeader(out, answered);
            out.object = in.object;
            out.attribute = in.attribute;
            out.total = answered.total;
            out.count = answered.count;
            out.data = static_cast<const uint8_t*>(answered.data);
            out.length = answered.length;
            return answered.status;
        });
}

XDMR_STATUS XDMR_ListFiles(XDMR_SYNC_ARGS) {
    return Paged<XDMR_LIST_ANSWER, XDMR_LIST_FILES_REQUEST>(
        Op::ListFiles, false, XDMR_MORE, mode, target, binding, control, request, answer,
        [](const XDMR_LIST_FILES_REQUEST& in, devsim::LoggedCall& logged, devsim::FaultSite& site) {
            // The container is what a fault rule can match; the password is passed to ListFilesOf
            // and is not written to the log line.
            logged.object = site.object = in.container;
            logged.cls = in.cls;
            return XDMR_STATUS{XDMR_OK};
        },
        [](const Context& context, const XDMR_LIST_FILES_REQUEST& in, XDMR_LIST_ANSWER& out) {
            const Answered answered =
                PageHandles(context, devsim::ListFilesOf(context.call.device->state(), in.container, in.password), XDMR_MORE);
            PutHeader(out, answered);
            // This answer type is shared with XDMR_List, so its fields are reused: object holds
            // the container, attribute the class, and data the handles as bytes. Three handles
            // give count 3 and length 12.
            out.object = in.container;
            out.attribute = in.cls;
            out.total = answered.total;
            out.count = answered.count;
            out.data = static_cast<const uint8_t*>(answered.data);
            out.length = answered.length;
            return answered.status;
        });
}

XDMR_STATUS XDMR_ListJobs(XDMR_SYNC_ARGS) {
    return Paged<XDMR_LIST_JOBS_ANSWER, XDMR_LIST_JOBS_REQUEST>(
        Op::ListJobs, false, XDMR_MORE, mode, target, binding, control, request, answer,
        [](const XDMR_LIST_JOBS_REQUEST& in, devsim::LoggedCall& logged, devsim::FaultSite& site) {
            logged.object = site.object = in.jobKind;
            logged.cls = in.cls;
            return XDMR_STATUS{XDMR_OK};
        },
        [](const Context& context, const XDMR_LIST_JOBS_REQUEST& in, XDMR_LIST_JOBS_ANSWER& out) {
            const Answered answered =
                PageHandles(context, devsim::ListJobsOf(context.call.device->state(), in.jobKind, in.cls), XDMR_MORE);
            PutHeader(out, answered);
            out.selector = in.firstSelector;
            out.kind = in.jobKind;
            out.cls = in.cls;
            out.total = answered.total;
            out.count = answered.count;
            // Starts from answered.count, so a count fault shows up here as well, while an
            // Announced fault changes this field and leaves count alone.
            out.announced = static_cast<uint16_t>(xdmr::stated(context.fault, devsim::Field::Announced, answered.count));
            out.handles = static_cast<const uint32_t*>(answered.data);
            out.length = answered.length;
            return answered.status;
        });
}

XDMR_STATUS XDMR_ListObjects(XDMR_SYNC_ARGS) {
    return Paged<XDMR_LIST_OBJECTS_ANSWER, XDMR_LIST_OBJECTS_REQUEST>(
        Op::ListObjects, false, XDMR_MORE, mode, target, binding, control, request, answer,
        [](const XDMR_LIST_OBJECTS_REQUEST& in, devsim::LoggedCall& logged, devsim::FaultSite&) {
            // The site parameter is unnamed because this op sets no object: a rule sees 0 for
            // object and attribute, and the class goes to the log line.
            logged.cls = in.cls;
            return XDMR_STATUS{XDMR_OK};
        },
        [](const Context& context, const XDMR_LIST_OBJECTS_REQUEST& in, XDMR_LIST_OBJECTS_ANSWER& out) {
            const Answered answered = PageHandles(context, devsim::ListObjectsOf(context.call.device->state(), in.cls), XDMR_MORE);
            PutHeader(out, answered);
            out.cls = in.cls;
            out.total = answered.total;
            out.count = answered.count;
            out.handles = static_cast<const uint32_t*>(answered.data);
            out.length = answered.length;
            return answered.status;
        });
}

// Needs a version 2 device and marks an unfinished page with XDMR_MORE_RECORDS, which is handed
// both to Paged and to PageHandles.
XDMR_STATUS XDMR_ListObjects2(XDMR_SYNC_ARGS) {
    return Paged<XDMR_LIST_JOBS_ANSWER, XDMR_LIST_OBJECTS2_REQUEST>(
        Op::ListObjects2, true, XDMR_MORE_RECORDS, mode, target, binding, control, request, answer,
        [](const XDMR_LIST_OBJECTS2_REQUEST& in, devsim::LoggedCall& logged, devsim::FaultSite& site) {
            logged.object = site.object = in.container;
            logged.cls = in.cls;
            return XDMR_STATUS{XDMR_OK};
        },
        [](const Context& context, const XDMR_LIST_OBJECTS2_REQUEST& in, XDMR_LIST_JOBS_ANSWER& out) {
            const Answered answered = PageHandles(
                context, devsim::ListObjectsIn(context.call.device->state(), in.cls, in.listKind, in.container, in.start),
                XDMR_MORE_RECORDS);
            PutHeader(out, answered);
            // Reuses the job answer under other meanings: selector holds the class, kind the list
            // kind and cls the container.
            out.selector = in.cls;
            out.kind = in.listKind;
            out.cls = in.container;
            out.total = answered.total;
            out.count = answered.count;
            out.handles = static_cast<const uint32_t*>(answered.data);
            out.length = answered.length;
            return answered.status;
        });
}

XDMR_STATUS XDMR_ListEx(XDMR_SYNC_ARGS) {
    return Paged<XDMR_LIST_EX_ANSWER, XDMR_LIST_EX_REQUEST>(
        Op::ListEx, false, XDMR_MORE, mode, target, binding, control, request, answer,
        [](const XDMR_LIST_EX_REQUEST& in, devsim::LoggedCall& logged, devsim::FaultSite& site) {
            // The attribute comes by pointer here. decode refuses null before anything reads it,
            // which is why the body can dereference it without a test of its own.
            if (!in.attribute) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            logged.object = site.object = in.object;
            site.attribute = *in.attribute;
            logged.attributes = {*in.attribute};
            return XDMR_STATUS{XDMR_OK};
        },
        [](const Context& context, const XDMR_LIST_EX_REQUEST& in, XDMR_LIST_EX_ANSWER& out) {
            if (!context.call.device->state().hasObject(in.object)) {
                return XDMR_STATUS{XDMR_NO_SUCH_OBJECT};
            }
            const devsim::ListExSpec* list = context.call.device->listEx(in.object, *in.attribute);
            if (!list) {
                return XDMR_STATUS{XDMR_UNKNOWN_ATTRIBUTE};
            }
            const Answered answered = PageValues(context, list->items, XDMR_MORE);
            PutHeader(out, answered);
            out.object = in.object;
            out.attribute = *in.attribute;
            out.valueType = list->valueType;
            out.total = answered.total;
            out.itemCount = answered.count;
            out.items = static_cast<const XDMR_VALUE*>(answered.data);
            out.dataLength = answered.length;
            return answered.status;
        });
}

// Same course as XDMR_ListEx, with the attribute passed by value, the device's elementList as
// source, a version 2 device required and XDMR_MORE_RECORDS as the status of an unfinished page.
XDMR_STATUS XDMR_GetListElement(XDMR_SYNC_ARGS) {
    return Paged<XDMR_GET_LIST_ELEMENT_ANSWER, XDMR_GET_LIST_ELEMENT_REQUEST>(
        Op::GetListElement, true, XDMR_MORE_RECORDS, mode, target, binding, control, request, answer,
        [](const XDMR_GET_LIST_ELEMENT_REQUEST& in, devsim::LoggedCall& logged, devsim::FaultSite& site) {
            logged.object = site.object = in.object;
            site.attribute = in.attribute;
            logged.attributes = {in.attribute};
            return XDMR_STATUS{XDMR_OK};
        },
        [](const Context& context, const XDMR_GET_LIST_ELEMENT_REQUEST& in, XDMR_GET_LIST_ELEMENT_ANSWER& out) {
            if (!context.call.device->state().hasObject(in.object)) {
                return XDMR_STATUS{XDMR_NO_SUCH_OBJECT};
            }
            const devsim::ElementListSpec* list = context.call.device->elementList(in.object, in.attribute);
            if (!list) {
                return XDMR_STATUS{XDMR_UNKNOWN_ATTRIBUTE};
            }
            const Answered answered = PageValues(context, list->elements, XDMR_MORE_RECORDS);
            PutHeader(out, answered);
            out.object = in.object;
            out.attribute = in.attribute;
            out.total = answered.total;
            out.elementCount = answered.count;
            out.elements = static_cast<const XDMR_VALUE*>(answered.data);
            out.dataLength = answered.length;
            return answered.status;
        });
}

XDMR_STATUS XDMR_ListObjectAttributes(XDMR_SYNC_ARGS) {
    // Shared by the two lambdas below: decode fills it and the body reads it. That works because
    // Paged runs decode first and skips the body when decode refuses.
    std::vector<uint16_t> ids;
    return Paged<XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER, XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST>(
        Op::ListObjectAttributes, false, XDMR_MORE, mode, target, binding, control, request, answer,
        [&](const XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST& in, devsim::LoggedCall& logged, devsim::FaultSite& site) {
            // The class goes into the site's object field, so a fault rule for this op matches on
            // the class.
            logged.cls = site.object = in.cls;
            if (in.attributesPerObject == 0 || !in.ids) {
                return XDMR_STATUS{XDMR_BAD_ARGUMENT};
            }
            ids.assign(in.ids, in.ids + in.attributesPerObject);
            logged.attributes = ids;
            return XDMR_STATUS{XDMR_OK};
        },
        [&](const Context& context, const XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST& in, XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER& out) {
            // One entry per object: all of its values, so a page never splits an object.
            const std::vector<std::vector<devsim::TaggedValue>> entries =
                devsim::ObjectAttributesOf(context.call.device->state(), in.cls, ids);
            // An entry's size is the sum over its values: an object with values of 6 and 10 wire
            // bytes is one entry of 16, and the page takes or leaves the whole 16.
            std::vector<size_t> sizes;
            for (const std::vector<devsim::TaggedValue>& entry : entries) {
                size_t size = 0;
                for (const devsim::TaggedValue& value : entry) {
                    size += devsim::TaggedWireSize(value);
                }
                sizes.push_back(size);
            }
            const Answered answered =
                PageEntries(context, sizes, XDMR_MORE, false, [&](size_t first, size_t end, uint32_t& length) -> const void* {
                    std::vector<devsim::TaggedValue> values;
                    size_t wire = 0;
                    for (size_t i = first; i < end; ++i) {
                        // Flattens the page: the values of consecutive objects follow one another,
                        // and the tag on a value tells which object it belongs to.
                        values.insert(values.end(), entries[i].begin(), entries[i].end());
                        wire += sizes[i];
                    }
                    void* block = xdmr::arenaAlloc(devsim::TaggedTreeBytes(values));
                    if (!block) {
                        return nullptr;
                    }
                    length = static_cast<uint32_t>(xdmr::stated(context.fault, devsim::Field::DataLength, wire));
                    return devsim::WriteTaggedTree(block, values);
                });
            // The answer counts values, while answered.count counts objects: a page of 2 objects
            // with 3 values each has a count of 2 and gives 6 here. It is derived from the page's
            // range, so the noData fault does not change it.
            size_t valueCount = 0;
            for (size_t i = answered.page.first; i < answered.page.end; ++i) {
                valueCount += entries[i].size();
            }
            PutHeader(out, answered);
            out.valueCount = static_cast<uint16_t>(valueCount);
            out.values = static_cast<const XDMR_TAGGED_VALUE*>(answered.data);
            out.dataLength = answered.length;
            return answered.status;
        });
}

}  // extern "C"
