// The version-2 event sink, model reader, packet sizes and session-record size, registered in the
// wrapper's hook table at load. The sink walks a packet's items and applies job progress, job events,
// log events, printer state and job state to the session's job cache and printer state under its cache
// lock; the idle procedure reports what it marked.
#include "plugin_v2/Xdmr2EventSink.h"

#include <cstring>

#include "WrapXdmr/XdmrWrapHooks.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/EventSubscription.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2Idle.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

constexpr uint32_t kPacketSize = 0x800;
constexpr uint16_t kBadParameter = static_cast<uint16_t>(-50);

// The constant exists for its initializer, which runs the registration during static
// initialization. That initializer should not depend on objects another source file constructs
// dynamically, since the order between files is not fixed.
const bool kHooksRegistered = xdmrWrapRegisterPlugin(kXdmrPluginV2, xdmr2HandleDeviceEvent, xdmr2GetComponentModel,
                                                     xdmr2GetPacketSize, sizeof(Xdmr2Session));

// These two values are compared only for job-event items. In a job-state item 14 and 8 are neither
// active nor finished, so there they change nothing.
constexpr uint8_t kJobAdded = 14;
constexpr uint8_t kJobRemoved = 8;

// Job states by what they mean for the cache.
constexpr bool IsActive(uint8_t s) {
    // An active state creates or updates the cached job. States in neither this list nor the
    // finished one leave the cache alone.
    return s == 2 || s == 5 || s == 6 || s == 7 || s == 10 || s == 11 || s == 12 || s == 15 || s == 16 || s == 17;
}
// The attribute and state lists do not overlap and both lie within the active list. The active
// states 6, 11, 12 and 15 are in neither, so they update the record without asking for a refresh.
constexpr bool WantsAttributes(uint8_t s) { return s == 2 || s == 5 || s == 10; }
constexpr bool WantsState(uint8_t s) { return s == 7 || s == 16 || s == 17; }
constexpr bool IsFinished(uint8_t s) { return s == 9 || s == 18 || s == 19; }

// Finds or adds the job, its document and the document's binder; the job record, null when it could not
// be added.
Xdmr2JobRecord* FindOrAddJob(Xdmr2Session* session, uint32_t job) {
    // The caller must hold the session's cache lock, because all three lists may change here.
    Xdmr2JobRecord* record = xdmr2FindOrAddJobRecord(&session->jobList, job);
    // The document comes before the binder, because the binder is keyed by the document's first
    // binder handle. This step runs even when the job record could not be added.
    if (Xdmr2DocumentRecord* document = xdmr2FindOrAddDocumentRecord(&session->documentList, job)) {
        xdmr2FindOrAddBinderRecord(&session->binderList, job, document->binderHandles[0]);
    }
    return record;
}

void RemoveJob(Xdmr2Session* session, uint32_t job) {
    // The caller holds the cache lock. The three removals belong together, or a document or binder
    // would stay behind for a job that is gone.
    xdmr2RemoveJobRecord(&session->jobList, job);
    xdmr2RemoveDocumentRecord(&session->documentList, job);
    xdmr2RemoveBinderRecord(&session->binderList, job);
}

uint32_t ApplyProgress(Xdmr2Session* session, const Xdmr2JobProgressItem& item) {
    plugin::CacheGuard hold(session->cacheLock);
    // Progress only updates records that exist; it never adds a job. If the job, document or
    // binder is missing, nothing is written, but the job lists are still reported as pending.
    Xdmr2JobRecord* job = xdmr2FindJobRecord(session->jobList, item.job);
    Xdmr2DocumentRecord* document = xdmr2FindJobDocument(session->documentList, item.job);
    Xdmr2BinderRecord* binder =
        document ? xdmr2FindBinderRecord(session->binderList, item.job, document->binderHandles[0]) : nullptr;
    if (job && document && binder) {
        job->jobHandle = item.job;
        // A zero document, binder or impression total keeps the cached value, while the completed
        // count is stored even when it is 0. An item with impressions 0 and completed 3 keeps the
        // old total and sets the count to 3.
        if (item.document != 0) {
            document->documentHandle = item.document;
        }
        if (item.binder != 0) {
            binder->binderHandle = item.binder;
        }
        if (item.impressions != 0) {
            job->impressionCount = item.impressions;
        }
        job->completedImpressionCount = item.completedImpressions;
    }
    return kXdmr2PendingJobs;
}

uint32_t ApplyJobEvent(Xdmr2Session* session, const Xdmr2JobEventItem& item) {
    plugin::CacheGuard hold(session->cacheLock);
    if (item.state == kJobAdded) {
        if (Xdmr2JobRecord* job = FindOrAddJob(session, item.job)) {
            job->refreshMarks |= kXdmr2MarkState;
            job->jobHandle = item.job;
        }
        return kXdmr2PendingJobAttributes | kXdmr2PendingJobs;
    }
    if (item.state == kJobRemoved) {
        RemoveJob(session, item.job);
        return kXdmr2PendingJobs;
    }
    // Any other state of a job event changes nothing and reports nothing.
    return 0;
}

// A log event: the context keeps the newest write pointer of each log; a pointer that moved is pending.
uint32_t ApplyLogEvent(Xdmr2Context* context, const Xdmr2LogEventItem& item) {
    if (item.log == kXdmr2JobLogObject) {
        // The exchange stores the new pointer and returns the old one in a single step, without
        // the cache lock. With 40 stored, an item of 41 sets the bit and a second 41 does not. The
        // test is for a difference, so a smaller pointer counts as moved too.
        return context->jobLogWritePointer.exchange(item.writePointer) != item.writePointer ? kXdmr2PendingJobLog : 0;
    }
    if (item.log == kXdmr2ServiceLogObject) {
        return context->serviceLogWritePointer.exchange(item.writePointer) != item.writePointer
                   ? kXdmr2PendingServiceLog
                   : 0;
    }
    return 0;
}

uint32_t ApplyPrinterState(Xdmr2Session* session, const Xdmr2PrinterStateItem& item) {
    // The three fields are written under one hold of the lock, so a reader that takes the same
    // lock never sees the state of one event with the detail code of another. The bit is reported
    // even when the values are unchanged.
    plugin::CacheGuard hold(session->cacheLock);
    session->printerState = item.state;
    session->online = item.online;
    session->detailCode = item.detailCode;
    return kXdmr2PendingComponent;
}

uint32_t ApplyJobState(Xdmr2Context* context, Xdmr2Session* session, const Xdmr2JobStateItem& item) {
    uint32_t pending = 0;
    plugin::CacheGuard hold(session->cacheLock);
    // Traced by state: 5 marks 0x20 and returns 32 + 1 = 33; 7 marks 0x40 and returns 64 + 1 = 65;
    // 6 marks nothing and returns 1. When the record cannot be added, the 1 is left out.
    if (IsActive(item.state)) {
        Xdmr2JobRecord* job = FindOrAddJob(session, item.job);
        uint32_t mark = 0;
        if (WantsAttributes(item.state)) {
            mark = kXdmr2MarkAttributes;
            pending |= kXdmr2PendingJobAttributes;
        } else if (WantsState(item.state)) {
            mark = kXdmr2MarkState;
            pending |= kXdmr2PendingJobStates;
        }
        if (job) {
            // Marks are ORed in, so a refresh requested by an earlier event and not yet served is
            // kept.
            job->refreshMarks |= mark;
            job->jobHandle = item.job;
            job->jobStatus = item.state;
            job->jobReason = item.reason;
            // The detail is reset with each active state, so one set for an earlier state does not
            // linger beside the new status.
            job->stateDetail = 0;
            plugin::PStrCopyMax(item.clientNumber, job->clientJobNumber, kXdmr2ClientJobNumberMax);
            std::memcpy(job->clientJobId, item.clientJobId, sizeof job->clientJobId);
            pending |= kXdmr2PendingJobs;
        }
    }
    // A finished job leaves the cache only while the jobs subscription flag is set; otherwise it
    // stays and nothing is reported.
    if (IsFinished(item.state) && (context->eventFlags.load() & kXdmr2SubscribedJobs) != 0) {
        RemoveJob(session, item.job);
        pending |= kXdmr2PendingJobs;
    }
    return pending;
}

// Item n of the packet: the pending bits it sets through *pending; 0 or the reader's failure.
uint16_t HandleItem(Xdmr2Context* context, Xdmr2Session* session, const EventPacket* packet, uint16_t n,
                    uint16_t kind, uint32_t* pending) {
    // Each case applies its item only when the reader returned 0, so the defaults left by a failed
    // read never reach the cache.
    switch (kind) {
        case kXdmr2ItemJobProgress: {
            Xdmr2JobProgressItem item;
            const uint16_t result = xdmr2ReadJobProgressItem(packet, n, &item);
            *pending |= result == 0 ? ApplyProgress(session, item) : 0;
            return result;
        }
        case kXdmr2ItemJobEvent: {
            Xdmr2JobEventItem item;
            const uint16_t result = xdmr2ReadJobEventItem(packet, n, &item);
            *pending |= result == 0 ? ApplyJobEvent(session, item) : 0;
            return result;
        }
        case kXdmr2ItemJobNotice: {
            Xdmr2JobNoticeItem item;
            // The notice is read only to check its length: it sets no pending bit, but a failure
            // still ends the walk.
            return xdmr2ReadJobNoticeItem(packet, n, &item);
        }
        case kXdmr2ItemLogEvent: {
            Xdmr2LogEventItem item;
            const uint16_t result = xdmr2ReadLogEventItem(packet, n, &item);
            *pending |= result == 0 ? ApplyLogEvent(context, item) : 0;
            return result;
        }
        case kXdmr2ItemPrinterState: {
            Xdmr2PrinterStateItem item;
            const uint16_t result = xdmr2ReadPrinterStateItem(packet, n, &item);
            *pending |= result == 0 ? ApplyPrinterState(session, item) : 0;
            return result;
        }
        case kXdmr2ItemJobStateOld:
        case kXdmr2ItemJobState: {
            Xdmr2JobStateItem item;
            const uint16_t result = xdmr2ReadJobStateItem(packet, n, &item);
            *pending |= result == 0 ? ApplyJobState(context, session, item) : 0;
            return result;
        }
        default:
            return 0;  // kinds the sink does not serve are skipped
    }
}

}  // namespace

uint16_t xdmr2HandleDeviceEvent(void* sessionPointer, const EventPacket* packet) {
    auto* session = static_cast<Xdmr2Session*>(sessionPointer);
    // The tests run from left to right, each guarding the pointer the next one follows.
    if (!session || !packet || !session->bindRecord || !session->bindRecord->pluginContext) {
        return kBadParameter;
    }
    auto* context = static_cast<Xdmr2Context*>(session->bindRecord->pluginContext);
    uint16_t count = 0;
    xdmr2ReadEventInfo(packet, nullptr, &count);
    uint16_t result = 0;
    uint32_t pending = 0;
    // Items are numbered from 1; starting at 0 would handle the first item twice, since 0 counts
    // as 1.
    for (uint16_t n = 1; n <= count && result == 0; ++n) {
        uint16_t kind = 0;
        result = xdmr2ReadItemKind(packet, n, &kind);
        if (result == 0) {
            result = HandleItem(context, session, packet, n, kind, &pending);
        }
    }
    // What the items before a failure changed is reported all the same.
    if (pending != 0) {
        // The bits are ORed in so that those the idle procedure has not yet taken survive. This
        // comes after the items were applied, so a bit is never visible before the change it
        // announces.
        context->pendingEvents.fetch_or(pending, std::memory_order_acq_rel);
    }
    return result;
}

uint32_t xdmr2GetPacketSize(uint64_t binding) { return binding != 0 ? kPacketSize : 0; }

uint32_t xdmr2GetDescriptorBufferSize(uint64_t binding) { return xdmr2GetPacketSize(binding); }

bool xdmr2CanReceiveEvents(const plugin::BindAddressRecord* record) { return plugin::CanReceiveEvents(record); }
