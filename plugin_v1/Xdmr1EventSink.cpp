// The version-1 event sink and packet size, registered in the wrapper's hook table at load. The sink
// walks a packet's items and applies the job-state, component-state, progress and job-list kinds to the
// session's caches under its cache lock; the idle procedure reports what it marked.
#include "plugin_v1/Xdmr1EventSink.h"

#include <algorithm>

#include "WrapXdmr/XdmrWrapHooks.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/EventPackets.h"
#include "plugin_common/EventSubscription.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_common/RecordLists.h"
#include "plist/MemHandle.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v1/Xdmr1JobRecords.h"
#include "plugin_v1/Xdmr1ModelRules.h"
#include "plugin_v1/Xdmr1Session.h"
#include "plugin_v1/Xdmr1StatusDecoders.h"

namespace {

constexpr uint32_t kPacketSize = 2048;
constexpr uint16_t kBadParameter = static_cast<uint16_t>(-50);
constexpr uint16_t kShortPayload = static_cast<uint16_t>(plugin::kShortAnswer);

const bool kHooksRegistered = xdmrWrapRegisterPlugin(kXdmrPluginV1, xdmr1HandleDeviceEvent, xdmr1GetComponentModel,
                                                     xdmr1GetPacketSize, sizeof(Xdmr1Session));

// The event kinds the sink reads.
constexpr uint16_t kKindJobState = 2;
constexpr uint16_t kKindComponentState = 3;
constexpr uint16_t kKindProgress16 = 16;
constexpr uint16_t kKindProgress17 = 17;
constexpr uint16_t kKindProgress18 = 18;
constexpr uint16_t kKindJobList = 24;
constexpr uint16_t kKindJobState57 = 57;
constexpr uint16_t kKindProgress69 = 69;
constexpr uint16_t kKindComponentState73 = 73;

// A kind-2 item carries no reason: it counts as this one.
constexpr uint8_t kReasonOfKind2 = 21;
// The attribute of a kind-57 item that names the file box of a stored job.
constexpr uint16_t kAttrFileBoxNumber = 10617;
// Job-list changes of kind 24.
constexpr uint8_t kJobAdded = 14;
constexpr uint8_t kJobRemoved = 8;
// The model rule that forces online to 1.
constexpr uint8_t kRuleForcedOnline = 9;
// The context's subscribed bits the removal of a job looks at.
constexpr uint32_t kSubscribedJobState = 8;
constexpr uint32_t kSubscribedStoreJobState = 16;

// Job states by what they mean for the caches.
constexpr bool IsActive(uint8_t s) {
    return s == 4 || s == 5 || s == 6 || s == 7 || s == 10 || s == 11 || s == 12 || s == 15 || s == 16 || s == 17;
}
constexpr bool WantsAttributes(uint8_t s) { return s == 4 || s == 5 || s == 10; }
constexpr bool WantsProgress(uint8_t s) { return s == 7 || s == 16 || s == 17; }
constexpr bool IsStored(uint8_t s) { return s == 20 || s == 23; }
constexpr bool IsFinished(uint8_t s) { return s == 9 || s == 18 || s == 19; }

// The three lists of print jobs or of stored jobs.
struct Lists {
    Xdmr1JobRecord** jobs;
    Xdmr1DocumentRecord** documents;
    Xdmr1BinderRecord** binders;
};
Lists PrintLists(Xdmr1Session* s) { return {&s->jobList, &s->documentList, &s->binderList}; }
Lists StoreLists(Xdmr1Session* s) { return {&s->storeJobList, &s->storeDocumentList, &s->storeBinderList}; }

// Finds or adds the job and, unless only the job is wanted, its document and the document's binder;
// the job record, null when it could not be added.
Xdmr1JobRecord* FindOrAddJob(const Lists& lists, uint32_t job, bool withDocument) {
    Xdmr1JobRecord* record = xdmr1FindOrAddJobRecord(lists.jobs, job);
    if (withDocument) {
        if (Xdmr1DocumentRecord* document = xdmr1FindOrAddDocumentRecord(lists.documents, job)) {
            xdmr1FindOrAddBinderRecord(lists.binders, job, document->binderHandles[0]);
        }
    }
    return record;
}

// Removes the job, its document and its binder.
void RemoveJob(const Lists& lists, uint32_t job) {
    const Xdmr1DocumentRecord* document = xdmr1FindJobDocument(*lists.documents, job);
    const Xdmr1BinderRecord* binder = xdmr1FindBinderRecord(*lists.binders, job, document ? document->binderHandles[0] : 0);
    if (binder) {
        plugin::RemoveRecord(lists.binders, [&](const Xdmr1BinderRecord& b) { return &b == binder; }, MemDisposePtr);
    }
    xdmr1RemoveDocumentRecord(lists.documents, job);
    xdmr1RemoveJobRecord(lists.jobs, job);
}

// A job-state item (kinds 2 and 57) as read.
struct JobState {
    uint32_t job = 0;
    uint8_t status = 0;
    uint8_t reason = 0;
    uint8_t client[kXdmr1ClientJobNumberMax + 1] = {};
    bool hasBox = false;
    uint32_t box = 0;
};

bool ReadJobState(uint16_t kind, platform::ByteReader& reader, JobState* state) {
    if (kind == kKindJobState) {
        state->job = reader.U32();
        state->status = reader.U8();
        state->reason = kReasonOfKind2;
        return !reader.Failed();
    }
    reader.Skip(2);
    state->job = reader.U32();
    reader.Skip(6);
    state->status = reader.U8();
    state->reason = reader.U8();
    reader.Skip(16);
    uint32_t options = 0;
    plugin::ReadCount(reader, 1, 5, &options);
    reader.Skip(5 * options + 4);
    plugin::ReadPascal(reader, state->client, kXdmr1ClientJobNumberMax);
    if (reader.Failed()) {
        return false;
    }
    // The attributes that follow are optional: a short tail leaves the item without a box number.
    platform::ByteReader tail = reader;
    if (tail.U8() != 0) {
        const uint8_t count = tail.U8();
        for (uint8_t i = 0; i < count && !tail.Failed(); ++i) {
            const uint16_t id = tail.U16();
            const uint8_t length = tail.U8();
            const uint8_t* value = tail.Take(length);
            if (value && id == kAttrFileBoxNumber && length >= 2) {
                state->hasBox = true;
                state->box = platform::LoadU16LE(value, 0);
            }
        }
    }
    return true;
}

uint32_t ApplyJobState(Xdmr1Context* context, Xdmr1Session* session, uint16_t kind, const JobState& item) {
    const bool withDocument = session->reducedMode == 0;
    uint32_t pending = 0;
    plugin::CacheGuard hold(session->cacheLock);
    if (IsActive(item.status)) {
        Xdmr1JobRecord* job = FindOrAddJob(PrintLists(session), item.job, withDocument);
        uint16_t mark = 0;
        if (WantsAttributes(item.status)) {
            pending |= kXdmr1PendingJobAttributes;
            mark = kXdmr1MarkAttributes;
        } else if (WantsProgress(item.status)) {
            pending |= kXdmr1PendingJobProgress;
            mark = kXdmr1MarkProgress;
        }
        if (job) {
            job->refreshMarks |= mark;
            job->jobHandle = item.job;
            job->jobStatus = item.status;
            job->jobReason = item.reason;
            if (kind == kKindJobState57) {
                plugin::PStrCopyMax(item.client, job->clientJobNumber, kXdmr1ClientJobNumberMax);
            }
            pending |= kXdmr1PendingJobList;
        }
    } else if (IsStored(item.status)) {
        const bool fileBox = (session->monitorFunctions.load() & kXdmr1MonitorFileBox) != 0;
        if (fileBox && (!item.hasBox || item.box != context->storeBoxNumber.load())) {
            return 0;  // a stored job of another box than the host watches
        }
        Xdmr1JobRecord* job = FindOrAddJob(StoreLists(session), item.job, withDocument);
        pending |= kXdmr1PendingStoreAttributes;
        if (job) {
            job->refreshMarks |= kXdmr1MarkAttributes;
            job->jobHandle = item.job;
            job->jobStatus = item.status;
            job->jobReason = item.reason;
            plugin::PStrCopyMax(item.client, job->clientJobNumber, kXdmr1ClientJobNumberMax);
            pending |= kXdmr1PendingStoreJobList;
        }
    } else if (IsFinished(item.status)) {
        const uint32_t flags = context->eventFlags.load();
        if (flags & kSubscribedJobState) {
            RemoveJob(PrintLists(session), item.job);
            pending |= kXdmr1PendingJobList;
        } else if (flags & kSubscribedStoreJobState) {
            RemoveJob(StoreLists(session), item.job);
            pending |= kXdmr1PendingStoreJobList;
        }
    }
    return pending;
}

// The component state of kinds 3 and 73, with the defaults of a device that says nothing more.
struct ComponentState {
    uint8_t stateByte = 0;
    uint8_t online = 1;
    uint32_t statusCode = 0;
    uint32_t detailCode = 0;
    bool withPanels = false;
    uint8_t panel[kXdmr1PanelMessageMax + 1] = {};
    uint8_t panel2[kXdmr1PanelMessageMax + 1] = {};
};

bool ReadComponentState(uint16_t kind, platform::ByteReader& reader, bool forceOnline, ComponentState* state) {
    if (kind == kKindComponentState73) {
        reader.Skip(6);
        Xdmr1ComponentState words;
        if (xdmr1ReadComponentStateWords(reader, forceOnline, &words) != 0) {
            return false;
        }
        state->online = words.online;
        state->statusCode = words.statusCode;
        state->detailCode = words.detailCode;
        return true;
    }
    reader.Skip(4);
    state->stateByte = reader.U8();
    const uint8_t more = reader.U8();
    state->withPanels = true;
    if (reader.Failed() || more == 0) {
        return !reader.Failed();
    }
    state->online = reader.U8();
    state->detailCode = reader.U32();
    uint32_t codes = 0;
    plugin::ReadCount(reader, 1, 4, &codes);
    reader.Skip(4 * codes + 2);
    const uint8_t texts = reader.U8();
    if (texts >= 1) {
        plugin::ReadPascal(reader, state->panel, kXdmr1PanelMessageMax);
    }
    if (texts >= 2) {
        plugin::ReadPascal(reader, state->panel2, kXdmr1PanelMessageMax);
    }
    return !reader.Failed();
}

void ApplyComponentState(Xdmr1Session* session, const ComponentState& state) {
    plugin::CacheGuard hold(session->cacheLock);
    session->stateByte1 = state.stateByte;
    session->online = state.online;
    session->statusCode = state.statusCode;
    session->detailCode = state.detailCode;
    if (state.withPanels) {
        plugin::PStrCopyMax(state.panel, session->panelMessage, kXdmr1PanelMessageMax);
        plugin::PStrCopyMax(state.panel2, session->panelMessage2, kXdmr1PanelMessageMax);
    }
}

// A progress item (kinds 16, 17, 18, 69): where its handles and counts lie.
struct ProgressLayout {
    uint16_t kind;
    uint8_t handlesAt;
    uint8_t completedAt;
    uint8_t impressionsAt;
    uint8_t countWidth;
};
constexpr ProgressLayout kProgressLayouts[] = {
    {kKindProgress16, 0, 12, 14, 2},
    {kKindProgress17, 2, 18, 20, 2},
    {kKindProgress18, 2, 22, 26, 4},
    {kKindProgress69, 2, 14, 16, 2},
};

uint16_t Count16(uint32_t value) { return static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF)); }

uint16_t ApplyProgress(Xdmr1Session* session, const ProgressLayout& layout, platform::ByteReader& reader) {
    const size_t end = layout.impressionsAt + layout.countWidth;
    const uint8_t* bytes = reader.Take(end);
    if (!bytes) {
        return kShortPayload;
    }
    const uint32_t jobHandle = platform::LoadU32LE(bytes, layout.handlesAt);
    const uint32_t documentHandle = platform::LoadU32LE(bytes, layout.handlesAt + 4);
    const uint32_t binderHandle = platform::LoadU32LE(bytes, layout.handlesAt + 8);
    const bool wide = layout.countWidth == 4;
    const uint32_t completed = wide ? platform::LoadU32LE(bytes, layout.completedAt) : platform::LoadU16LE(bytes, layout.completedAt);
    const uint32_t impressions =
        wide ? platform::LoadU32LE(bytes, layout.impressionsAt) : platform::LoadU16LE(bytes, layout.impressionsAt);
    plugin::CacheGuard hold(session->cacheLock);
    Xdmr1JobRecord* job = xdmr1FindJobRecord(session->jobList, jobHandle);
    Xdmr1DocumentRecord* document = xdmr1FindJobDocument(session->documentList, jobHandle);
    Xdmr1BinderRecord* binder =
        document ? xdmr1FindBinderRecord(session->binderList, jobHandle, document->binderHandles[0]) : nullptr;
    if (job && document && binder) {
        job->jobHandle = jobHandle;
        if (documentHandle != 0) {
            document->documentHandle = documentHandle;
        }
        if (binderHandle != 0) {
            binder->binderHandle = binderHandle;
        }
        if (impressions != 0) {
            job->impressionCount = Count16(impressions);
        }
        job->completedImpressionCount = Count16(completed);
    }
    return 0;
}

uint32_t ApplyJobList(Xdmr1Session* session, uint32_t jobHandle, uint8_t change) {
    plugin::CacheGuard hold(session->cacheLock);
    if (change == kJobAdded) {
        if (Xdmr1JobRecord* job = FindOrAddJob(PrintLists(session), jobHandle, true)) {
            job->jobHandle = jobHandle;
            job->refreshMarks |= kXdmr1MarkProgress;
        }
        return kXdmr1PendingJobAttributes | kXdmr1PendingJobList;
    }
    if (change == kJobRemoved) {
        RemoveJob(PrintLists(session), jobHandle);
        return kXdmr1PendingJobList;
    }
    return 0;
}

// One item: the pending bits it sets through *pending; 0 or the item's decoding failure.
uint16_t HandleItem(Xdmr1Context* context, Xdmr1Session* session, const plugin::EventItemView& item,
                    uint32_t* pending) {
    platform::ByteReader reader = item.Reader();
    switch (item.kind) {
        case kKindJobState:
        case kKindJobState57: {
            JobState state;
            if (!ReadJobState(item.kind, reader, &state)) {
                return kShortPayload;
            }
            *pending |= ApplyJobState(context, session, item.kind, state);
            return 0;
        }
        case kKindComponentState:
        case kKindComponentState73: {
            ComponentState state;
            const bool forceOnline = xdmr1ModelRuleMatches(kRuleForcedOnline, session->modelName);
            if (!ReadComponentState(item.kind, reader, forceOnline, &state)) {
                return kShortPayload;
            }
            ApplyComponentState(session, state);
            *pending |= kXdmr1PendingComponent;
            return 0;
        }
        case kKindProgress16:
        case kKindProgress17:
        case kKindProgress18:
        case kKindProgress69: {
            const ProgressLayout* layout = std::find_if(std::begin(kProgressLayouts), std::end(kProgressLayouts),
                                                        [&](const ProgressLayout& l) { return l.kind == item.kind; });
            const uint16_t result = ApplyProgress(session, *layout, reader);
            if (result == 0) {
                *pending |= kXdmr1PendingJobList;
            }
            return result;
        }
        case kKindJobList: {
            reader.Skip(2);
            const uint32_t job = reader.U32();
            const uint8_t change = reader.U8();
            if (reader.Failed()) {
                return kShortPayload;
            }
            *pending |= ApplyJobList(session, job, change);
            return 0;
        }
        default:
            return 0;
    }
}

}  // namespace

uint16_t xdmr1HandleDeviceEvent(void* sessionPointer, const EventPacket* packet) {
    auto* session = static_cast<Xdmr1Session*>(sessionPointer);
    if (!session || !packet || !session->bindRecord || !session->bindRecord->pluginContext) {
        return kBadParameter;
    }
    auto* context = static_cast<Xdmr1Context*>(session->bindRecord->pluginContext);
    uint16_t count = 0;
    const plugin::EventPacketHeader header = xdmr1EventPacketInfo(packet, nullptr, &count);
    uint16_t result = 0;
    uint32_t pending = 0;
    for (uint16_t n = 1; n <= count && result == 0; ++n) {
        plugin::EventItemView item;
        if (xdmr1EventPacketItem(header, n, nullptr, &item) != 0) {
            result = kBadParameter;
            break;
        }
        result = HandleItem(context, session, item, &pending);
    }
    // What the items before a failure changed is reported all the same.
    if (pending != 0) {
        context->pendingEvents.fetch_or(pending, std::memory_order_acq_rel);
    }
    return result;
}

plugin::EventPacketHeader xdmr1EventPacketInfo(const EventPacket* packet, uint32_t* eventId, uint16_t* count) {
    return plugin::EventPacketInfo(packet, eventId, count);
}

intptr_t xdmr1EventPacketItem(const plugin::EventPacketHeader& header, uint16_t n, uint16_t* kind,
                              plugin::EventItemView* item) {
    return plugin::EventPacketItem(header, n, kind, item);
}

uint32_t xdmr1GetPacketSize(uint64_t binding) { return binding != 0 ? kPacketSize : 0; }

uint32_t xdmr1GetSubscriptionPacketSize(uint64_t binding) { return binding != 0 ? kPacketSize : 0; }

bool xdmr1CanReceiveEvents(const plugin::BindAddressRecord* record) { return plugin::CanReceiveEvents(record); }
