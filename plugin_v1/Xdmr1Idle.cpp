// The version-1 event state and idle procedure: registration, reset, the idle pass and its polls and
// refreshes, and the job-cache copy and comparison.
#include "plugin_v1/Xdmr1Idle.h"

#include <algorithm>
#include <cstring>

#include "plist/ClassValues.h"
#include "plist/MemHandle.h"
#include "plist/ObjRuntime.h"
#include "plist/TicketAnswers.h"
#include "plist/TicketItems.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/Fold.h"
#include "plugin_common/IdleFrame.h"
#include "plugin_common/JobCache.h"
#include "plugin_common/RecordLists.h"
#include "plugin_v1/Xdmr1DeviceGetters.h"
#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v1/Xdmr1EventSink.h"
#include "plugin_v1/Xdmr1Events.h"
#include "plugin_v1/Xdmr1JobLists.h"
#include "plugin_v1/Xdmr1Session.h"

namespace {

constexpr char kKeyJobState[] = "Quellan.AppendJobStateEvent";
constexpr char kKeyStoreJobState[] = "Quellan.AppendStoreJobStateEvent";
constexpr char kKeyComponentState[] = "Quellan.AppendComponentStateEvent";
constexpr char kKeyAvailableSec[] = "Quellan.EventAvailableSecStr";
constexpr char kKeyReregisterSec[] = "Quellan.EventReregistSec";
constexpr char kKeyStoreJobList[] = "Quellan.StoreJobList";
constexpr char kKeyFileBoxHandle[] = "Quellan.FileBoxHandle";
constexpr char kKeyFileBoxPassword[] = "Quellan.FileBoxPassword";
constexpr char kKeyFileBoxNumber[] = "Quellan.FileBoxNumber";

constexpr intptr_t kOutOfMemory = -108;
constexpr uint32_t kBoxAbsent = 0x80000001u;
constexpr uint32_t kTicksPerSecond = 60;
constexpr uint32_t kMsPerSecond = 1000;

// The event ticket's items by reported bit, in the order they are written. Version 1 never raises bits
// 8 and 16.
constexpr plugin::EventBitKey kEventItems[] = {
    {1, kKeyJobState},
    {2, kKeyStoreJobState},
    {4, kKeyComponentState},
    {8, "Quellan.AppendJobCompleteEvent"},
    {16, "Quellan.AppendJobWarningEvent"},
};
constexpr uint32_t kEventJobs = 1;
constexpr uint32_t kEventStoreJobs = 2;
constexpr uint32_t kEventComponent = 4;

ObjHeader* Ticket(const Xdmr1Context* context) { return static_cast<ObjHeader*>(context->eventTicket); }

// The keys are constant strings, made once for the process: a key that cannot be made reads as -108.
intptr_t GetSInt32(ObjHeader* ticket, const char* key, int32_t* value) {
    ObjHeader* keyString = ObjConstString(key);
    return keyString ? TicketGetSInt32(ticket, keyString, value) : kOutOfMemory;
}
// A decimal text read as the digit sum of its bytes.
bool GetDecimal(ObjHeader* ticket, const char* key, uint32_t* value) {
    ObjHeader* keyString = ObjConstString(key);
    return keyString && TicketItemGetUInt32(ticket, nullptr, nullptr, keyString, value) == 0;
}
// An integer inside the ticket's class item Quellan.StoreJobList; fallback when it is not there.
uint32_t GetStoreJobListValue(ObjHeader* ticket, const char* key, uint32_t fallback) {
    ObjHeader* classKey = ObjConstString(kKeyStoreJobList);
    ObjHeader* keyString = ObjConstString(key);
    int32_t value = 0;
    if (!ticket || !classKey || !keyString || TicketGet2ClassSInt32(ticket, classKey, keyString, &value) != 0) {
        return fallback;
    }
    return static_cast<uint32_t>(value);
}

uint32_t SaturatingProduct(uint32_t value, uint32_t factor) {
    const uint64_t product = static_cast<uint64_t>(value) * factor;
    return product > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(product);
}

// A poll interval from the ticket; a negative one polls at every pass.
uint64_t Interval(int32_t value) { return value > 0 ? static_cast<uint64_t>(value) : 0; }

struct SavedState {
    uint8_t stateByte1, stateByte2, online;
    uint32_t detailCode;
    uint8_t panel[kXdmr1PanelMessageMax + 1];
    uint8_t panel2[kXdmr1PanelMessageMax + 1];
};

bool SameState(const SavedState& a, const SavedState& b) {
    return a.stateByte1 == b.stateByte1 && a.stateByte2 == b.stateByte2 && a.online == b.online &&
           a.detailCode == b.detailCode && plugin::SamePascalText(a.panel, b.panel) &&
           plugin::SamePascalText(a.panel2, b.panel2);
}

}  // namespace

// ---- The job-list poll.

intptr_t xdmr1PollJobList(Xdmr1Context* context, Xdmr1Session* session, uint64_t now, uint32_t& events) {
    const uint32_t flags = context->eventFlags.load();
    if (!plugin::PollDue(flags, kXdmr1RequestedJobState | kXdmr1RequestedStoreJobState,
                         kXdmr1SubscribedJobState | kXdmr1SubscribedStoreJobState, context->reregisterInterval,
                         context->jobPollInterval, now, context->jobPollTick)) {
        return 0;
    }
    const bool printJobs = (flags & kXdmr1RequestedJobState) != 0;
    const auto copy = [&](Xdmr1JobCacheCopy* out) { return xdmr1CopyJobCache(session, printJobs, out); };
    const auto fetch = [&] {
        Xdmr1JobIds ids{};
        int32_t result = 0;
        if (printJobs) {
            result = xdmr1FetchJobListEx(session, &ids, session->reducedMode);
        } else {
            ObjHeader* ticket = Ticket(context);
            result = xdmr1FetchStoreJobList(session, GetStoreJobListValue(ticket, kKeyFileBoxHandle, kBoxAbsent),
                                            GetStoreJobListValue(ticket, kKeyFileBoxPassword, kBoxAbsent), &ids);
        }
        if (ids.handles) {
            HandleDispose(ids.handles);
        }
        return result;
    };
    return xdmr1FoldResult(plugin::PollJobCache<Xdmr1JobCacheCopy>(copy, fetch, xdmr1CompareJobCache,
                                                                   printJobs ? kEventJobs : kEventStoreJobs, events));
}

// ---- The component poll.

intptr_t xdmr1PollComponentState(Xdmr1Context* context, Xdmr1Session* session, uint64_t now, uint32_t& events) {
    if (!plugin::PollDue(context->eventFlags.load(), kXdmr1RequestedComponent, kXdmr1SubscribedComponent,
                         context->reregisterInterval, context->componentPollInterval, now,
                         context->componentPollTick)) {
        return 0;
    }
    SavedState read{};
    uint32_t stateWord1 = 0;
    uint32_t statusCode = 0;
    uint32_t stateWord2 = 0;
    const int32_t result = xdmr1GetPrinterState(session, &read.stateByte1, &read.stateByte2, &read.online, &stateWord1,
                                                &statusCode, &stateWord2, &read.detailCode, read.panel, read.panel2);
    if (result == 0) {
        plugin::CacheGuard hold(session->cacheLock);
        // A session marked lost stays marked until the event callback is set or reset again.
        if (session->detailCode == plugin::kDetailLost) {
            read.detailCode = plugin::kDetailLost;
        }
        SavedState saved{session->stateByte1, session->stateByte2, session->online, session->detailCode, {}, {}};
        std::memcpy(saved.panel, session->panelMessage, sizeof saved.panel);
        std::memcpy(saved.panel2, session->panelMessage2, sizeof saved.panel2);
        if (!SameState(saved, read)) {
            events |= kEventComponent;
        }
        session->stateByte1 = read.stateByte1;
        session->stateByte2 = read.stateByte2;
        session->online = read.online;
        session->stateWord1 = stateWord1;
        session->statusCode = statusCode;
        session->stateWord2 = stateWord2;
        session->detailCode = read.detailCode;
        std::memcpy(session->panelMessage, read.panel, sizeof read.panel);
        std::memcpy(session->panelMessage2, read.panel2, sizeof read.panel2);
    }
    return xdmr1FoldResult(result);
}

namespace {

// ---- The sink's pending events and the refreshes of the records it marked.

intptr_t TransferPending(Xdmr1Context* context, uint32_t& events) {
    const uint32_t flags = context->eventFlags.load();
    // One job kind is served at a time: print jobs when their events are subscribed.
    if (flags & kXdmr1SubscribedJobState) {
        events |= plugin::TakePending(context->pendingEvents, kXdmr1PendingJobList) ? kEventJobs : 0;
    } else if (flags & kXdmr1SubscribedStoreJobState) {
        events |= plugin::TakePending(context->pendingEvents, kXdmr1PendingStoreJobList) ? kEventStoreJobs : 0;
    }
    if (flags & kXdmr1SubscribedComponent) {
        events |= plugin::TakePending(context->pendingEvents, kXdmr1PendingComponent) ? kEventComponent : 0;
    }
    return 0;
}

intptr_t RefreshMarked(Xdmr1Context* context, Xdmr1Session* session, uint32_t& events) {
    const uint32_t flags = context->eventFlags.load();
    const bool jobs = (flags & kXdmr1SubscribedJobState) != 0;
    if (jobs && plugin::TakePending(context->pendingEvents, kXdmr1PendingJobAttributes)) {
        const intptr_t result = xdmr1RefreshJobAttributes(session, true);
        if (result != 0) {
            return result;
        }
        events |= kEventJobs;
    }
    if (jobs && plugin::TakePending(context->pendingEvents, kXdmr1PendingJobProgress)) {
        const intptr_t result = xdmr1RefreshJobProgress(session);
        if (result != 0) {
            return result;
        }
        events |= kEventJobs;
    }
    // Stored jobs only while print jobs are not served: one job kind is reported at a time.
    if (!jobs && (flags & kXdmr1SubscribedStoreJobState) &&
        plugin::TakePending(context->pendingEvents, kXdmr1PendingStoreAttributes)) {
        const intptr_t result = xdmr1RefreshJobAttributes(session, false);
        if (result != 0) {
            return result;
        }
        events |= kEventStoreJobs;
    }
    return 0;
}

// The lists of a kind in the session.
struct SessionLists {
    Xdmr1JobRecord** jobs;
    Xdmr1DocumentRecord** documents;
    Xdmr1BinderRecord** binders;
};
SessionLists ListsOf(Xdmr1Session* session, bool printJobs) {
    return printJobs ? SessionLists{&session->jobList, &session->documentList, &session->binderList}
                     : SessionLists{&session->storeJobList, &session->storeDocumentList, &session->storeBinderList};
}

// What a refresh reads of one job.
struct ReadJob {
    uint8_t name[kXdmr1JobNameMax + 1] = {};
    uint8_t owner[kXdmr1JobOwnerMax + 1] = {};
    uint8_t status = 0, reason = 0, previousStatus = 0;
    uint16_t impressions = 0, completedImpressions = 0;
    uint32_t dataSize = 0;
    platform::LocalTime time{};
    uint8_t clientNumber[kXdmr1ClientJobNumberMax + 1] = {};
    uint32_t documentHandle = 0, binderHandle = 0;
    uint16_t documentCopies = 0, binderCopies = 0;
    uint8_t binderPartition = 0, binderFace = 0, binderOutput = 0;
};

enum class Refresh { kReduced, kFull, kProgress };

Xdmr1JobInfo InfoFor(ReadJob& read, Refresh what) {
    Xdmr1JobInfo info{};
    if (what == Refresh::kProgress) {
        info.impressions = &read.impressions;
        info.documentCopies = &read.documentCopies;
        info.binderOutput = &read.binderOutput;
        info.binderCopies = &read.binderCopies;
        return info;
    }
    info.name = read.name;
    info.owner = read.owner;
    info.status = &read.status;
    info.reason = &read.reason;
    info.previousStatus = &read.previousStatus;
    info.clientNumber = read.clientNumber;
    if (what == Refresh::kFull) {
        info.impressions = &read.impressions;
        info.completedImpressions = &read.completedImpressions;
        info.dataSize = &read.dataSize;
        info.time = &read.time;
        info.documentHandle = &read.documentHandle;
        info.binderHandle = &read.binderHandle;
        info.documentCopies = &read.documentCopies;
        info.binderCopies = &read.binderCopies;
        info.binderPartition = &read.binderPartition;
        info.binderFace = &read.binderFace;
        info.binderOutput = &read.binderOutput;
    }
    return info;
}

// Copies what was read into the job's records, when the job is still cached, and clears its mark.
void Apply(Xdmr1Session* session, bool printJobs, uint32_t handle, const ReadJob& read, Refresh what) {
    plugin::CacheGuard hold(session->cacheLock);
    const SessionLists lists = ListsOf(session, printJobs);
    Xdmr1JobRecord* job = xdmr1FindJobRecord(*lists.jobs, handle);
    if (!job) {
        return;
    }
    const bool progress = what == Refresh::kProgress;
    job->refreshMarks &= static_cast<uint16_t>(~(progress ? kXdmr1MarkProgress : kXdmr1MarkAttributes));
    if (progress) {
        job->impressionCount = read.impressions;
    } else {
        std::memcpy(job->jobName, read.name, sizeof job->jobName);
        std::memcpy(job->jobOwner, read.owner, sizeof job->jobOwner);
        job->jobStatus = read.status;
        job->jobReason = read.reason;
        job->previousJobStatus = read.previousStatus;
        std::memcpy(job->clientJobNumber, read.clientNumber, sizeof job->clientJobNumber);
        if (what == Refresh::kReduced) {
            return;
        }
        job->impressionCount = read.impressions;
        job->completedImpressionCount = read.completedImpressions;
        job->jobDataSize = read.dataSize;
        job->jobTime = read.time;
        job->documentHandles[0] = read.documentHandle;
        job->binderHandles[0] = read.binderHandle;
    }
    for (Xdmr1DocumentRecord* document = *lists.documents; document; document = document->next) {
        if (document->holdingJob != handle) {
            continue;
        }
        document->documentCopies = static_cast<int16_t>(read.documentCopies);
        document->binderOutput = read.binderOutput;
        if (!progress) {
            document->documentHandle = read.documentHandle;
            document->binderPartition = read.binderPartition;
            document->binderFace = read.binderFace;
        }
    }
    for (Xdmr1BinderRecord* binder = *lists.binders; binder; binder = binder->next) {
        if (binder->holdingJob != handle) {
            continue;
        }
        binder->binderCopies = static_cast<int16_t>(read.binderCopies);
        if (!progress) {
            binder->binderHandle = read.binderHandle;
        }
    }
}

intptr_t RefreshMarkedJobs(Xdmr1Session* session, bool printJobs, Refresh what) {
    if (!session) {
        return -50;
    }
    const uint16_t marks = what == Refresh::kProgress ? kXdmr1MarkProgress : 0xFFFF;
    Handle handles = nullptr;
    uint32_t count = 0;
    int32_t result = plugin::MarkedJobHandles(session->cacheLock, ListsOf(session, printJobs).jobs, marks, &handles,
                                              &count);
    for (uint32_t i = 0; i < count && result == 0; ++i) {
        const uint32_t handle = platform::LoadU32LE(*handles, 4 * i);
        ReadJob read;
        const Xdmr1JobInfo info = InfoFor(read, what);
        result = printJobs ? xdmr1GetJobInfo(session, handle, &info) : xdmr1GetStoreJobInfo(session, handle, &info);
        if (result == 0) {
            Apply(session, printJobs, handle, read, what);
        }
    }
    if (handles) {
        HandleDispose(handles);
    }
    return xdmr1FoldResult(result);
}

// ---- Copies.

using plugin::SameLocalTime;
using plugin::SamePascalText;

bool SameJob(const Xdmr1JobRecord& a, const Xdmr1JobRecord& b) {
    return a.jobHandle == b.jobHandle && SamePascalText(a.jobName, b.jobName) && SamePascalText(a.jobOwner, b.jobOwner) &&
           SamePascalText(a.clientJobNumber, b.clientJobNumber) && a.jobStatus == b.jobStatus &&
           a.jobReason == b.jobReason && a.previousJobStatus == b.previousJobStatus &&
           a.impressionCount == b.impressionCount && a.completedImpressionCount == b.completedImpressionCount &&
           a.jobDataSize == b.jobDataSize && SameLocalTime(a.jobTime, b.jobTime) &&
           a.documentHandles[0] == b.documentHandles[0] && a.binderHandles[0] == b.binderHandles[0];
}
bool SameDocument(const Xdmr1DocumentRecord& a, const Xdmr1DocumentRecord& b) {
    return a.documentHandle == b.documentHandle && a.documentCopies == b.documentCopies &&
           a.holdingJob == b.holdingJob && a.binderPartition == b.binderPartition && a.binderFace == b.binderFace &&
           a.binderOutput == b.binderOutput;
}
bool SameBinder(const Xdmr1BinderRecord& a, const Xdmr1BinderRecord& b) {
    return a.binderHandle == b.binderHandle && a.binderCopies == b.binderCopies && a.holdingJob == b.holdingJob;
}

}  // namespace

int32_t xdmr1CopyJobCache(Xdmr1Session* session, bool printJobs, Xdmr1JobCacheCopy* copy) {
    if (!session || !copy) {
        return -50;
    }
    copy->Free();
    const SessionLists lists = ListsOf(session, printJobs);
    // The copied documents leave out their kind blocks and option lists, which stay the cache's own: the
    // comparison does not look at them.
    return plugin::CopyJobLists(session->cacheLock, lists.jobs, lists.documents, lists.binders, *copy,
                                [](Xdmr1DocumentRecord& d) {
                                    d.kindBlock = nullptr;
                                    d.options = nullptr;
                                });
}

bool xdmr1CompareJobCache(const Xdmr1JobCacheCopy& before, const Xdmr1JobCacheCopy& after) {
    return plugin::RecordListsDiffer(before.jobs, after.jobs, SameJob) ||
           plugin::RecordListsDiffer(before.documents, after.documents, SameDocument) ||
           plugin::RecordListsDiffer(before.binders, after.binders, SameBinder);
}

intptr_t xdmr1RefreshJobAttributes(Xdmr1Session* session, bool printJobs) {
    return RefreshMarkedJobs(session, printJobs,
                             session && session->reducedMode != 0 ? Refresh::kReduced : Refresh::kFull);
}

intptr_t xdmr1RefreshJobProgress(Xdmr1Session* session) {
    if (session && session->reducedMode != 0) {
        return 0;  // no progress is read in reduced mode
    }
    return RefreshMarkedJobs(session, true, Refresh::kProgress);
}

void xdmr1ResetEventState(Xdmr1Context* context) {
    context->pendingEvents.store(0);
    context->eventFlags.store(0);
    context->jobPollInterval = 0;
    context->componentPollInterval = 0;
    context->jobPollTick = 0;
    context->componentPollTick = 0;
    context->registerTick = plugin::NowTicks();
    Xdmr1Session* session = context->session;
    if (!session) {
        return;
    }
    xdmr1FreeJobCache(session);
    xdmr1FreeStoreJobCache(session);
    plugin::CacheGuard hold(session->cacheLock);
    session->stateByte1 = 0;
    session->stateByte2 = 0;
    session->online = 0;
    session->stateWord2 = 0;
    session->detailCode = 0;
    session->panelMessage[0] = 0;
    session->panelMessage2[0] = 0;
}

intptr_t xdmr1RegisterEvents(Xdmr1Context* context) {
    Xdmr1Session* session = context->session;
    ObjHeader* ticket = Ticket(context);
    if (!session || !ticket) {
        return -50;
    }
    context->jobPollInterval = 0;
    context->componentPollInterval = 0;
    uint32_t requested = 0;
    uint32_t candidates = 0;
    uint16_t kinds = 0;
    int32_t value = 0;
    if (GetSInt32(ticket, kKeyJobState, &value) == 0) {
        context->jobPollInterval = Interval(value);
        requested |= kXdmr1RequestedJobState;
        candidates |= kXdmr1SubscribedJobState;
        kinds |= session->reducedMode != 0 ? kXdmr1EventsJobState : kXdmr1EventsJobState | kXdmr1EventsJobProgress;
    }
    if (GetSInt32(ticket, kKeyStoreJobState, &value) == 0) {
        context->jobPollInterval = Interval(value);
        requested |= kXdmr1RequestedStoreJobState;
        candidates |= kXdmr1SubscribedStoreJobState;
        kinds |= kXdmr1EventsJobState;
    }
    const intptr_t component = GetSInt32(ticket, kKeyComponentState, &value);
    if (component == 0) {
        context->componentPollInterval = Interval(value);
        requested |= kXdmr1RequestedComponent;
        candidates |= kXdmr1SubscribedComponent;
        kinds |= kXdmr1EventsComponentState;
    } else if (component != plugin::kKeyAbsent) {
        context->eventFlags.store(requested);
        return xdmr1FoldResult(component);
    }
    intptr_t result = 0;
    uint32_t subscribed = 0;
    if (kinds != 0) {
        uint16_t served = 0;
        result = xdmr1SubscribeEvents(session, kinds, SaturatingProduct(context->eventAvailableSec, kMsPerSecond),
                                      &served);
        if (result == 0) {
            // Only what a subscription that succeeded asked for is counted on to come as events.
            if (served & kXdmr1EventsJobState) {
                subscribed |= candidates & (kXdmr1SubscribedJobState | kXdmr1SubscribedStoreJobState);
            }
            if (served & kXdmr1EventsComponentState) {
                subscribed |= candidates & kXdmr1SubscribedComponent;
            }
            if (subscribed & kXdmr1SubscribedStoreJobState) {
                uint16_t functions = 0;
                result = xdmr1GetMonitorFunctions(session, &functions);
                session->monitorFunctions.store(functions);
            }
        }
    }
    context->eventFlags.store(requested | subscribed);
    return xdmr1FoldResult(result);
}

intptr_t xdmr1RunIdlePass(Xdmr1Context* context, const IdleCallBackBlock* block, KRV_HANDLE handle) {
    Xdmr1Session* session = context->session;
    const uint64_t now = plugin::NowTicks();
    plugin::IdleSteps steps;
    steps.Run([&](uint32_t&) -> intptr_t {
        if (!context->eventTicket || !plugin::TimerDue(now, context->registerTick, context->reregisterInterval)) {
            return 0;
        }
        context->registerTick = now;
        return xdmr1RegisterEvents(context);
    });
    steps.Run([&](uint32_t& events) { return xdmr1PollJobList(context, session, now, events); });
    steps.Run([&](uint32_t& events) { return xdmr1PollComponentState(context, session, now, events); });
    steps.Run([&](uint32_t& events) { return TransferPending(context, events); });
    steps.Run([&](uint32_t& events) { return RefreshMarked(context, session, events); });
    intptr_t result = steps.Settle(kEventComponent, [&] {
        plugin::CacheGuard hold(session->cacheLock);
        session->detailCode = plugin::kDetailLost;
    });
    if (steps.events() != 0) {
        result = plugin::DeliverEventTicket(block, handle, steps.events(), kEventItems);
    }
    return xdmr1FoldResult(result);
}

// The entries' halves that read the ticket: used by the entry points in Xdmr1Entry.cpp.
uint32_t xdmr1ReadStoreBoxNumber(KRV_TICKET ticket) {
    return GetStoreJobListValue(static_cast<ObjHeader*>(ticket), kKeyFileBoxNumber, 0);
}

void xdmr1ReadEventTiming(Xdmr1Context* context) {
    ObjHeader* ticket = Ticket(context);
    uint32_t seconds = 0;
    context->eventAvailableSec = GetDecimal(ticket, kKeyAvailableSec, &seconds) ? seconds : kXdmr1DefaultAvailableSec;
    context->reregisterInterval = GetDecimal(ticket, kKeyReregisterSec, &seconds)
                                      ? SaturatingProduct(seconds, kTicksPerSecond)
                                      : kXdmr1DefaultReregisterTicks;
}
