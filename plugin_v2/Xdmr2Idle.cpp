// The version-2 event state and idle procedure: the subscription from the event request, the reset, the
// idle pass with its polls and refreshes, and the job-cache copy and comparison.
#include "plugin_v2/Xdmr2Idle.h"

#include <cstring>

#include "plist/MemHandle.h"
#include "plist/ObjRuntime.h"
#include "plist/TicketAnswers.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/Fold.h"
#include "plugin_common/IdleFrame.h"
#include "plugin_common/JobCache.h"
#include "plugin_common/RecordLists.h"
#include "plugin_v2/Xdmr2DeviceGetters.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2EventSink.h"
#include "plugin_v2/Xdmr2Events.h"
#include "plugin_v2/Xdmr2JobCache.h"
#include "plugin_v2/Xdmr2Session.h"

namespace {

constexpr intptr_t kBadParameter = -50;
constexpr intptr_t kOutOfMemory = -108;

constexpr char kKeyJobState[] = "Quellan.AppendJobStateEvent";
constexpr char kKeyComponentState[] = "Quellan.AppendComponentStateEvent";
constexpr char kKeyStoreJobState[] = "Quellan.AppendStoreJobStateEvent";
constexpr char kKeyJobLog[] = "Quellan.AppendJobLogEvent";
constexpr char kKeyServiceLog[] = "Quellan.AppendSVCLogEvent";

// The event request's keys: the requested and candidate bits, the kinds sent to the device and the
// interval each sets, in the order they are read.
struct RequestKey {
    const char* key;
    uint32_t requested;
    uint32_t candidate;
    uint16_t kinds;
    uint64_t Xdmr2Context::*interval;
};
constexpr RequestKey kRequestKeys[] = {
    {kKeyJobState, kXdmr2RequestedJobs, kXdmr2SubscribedJobs, kXdmr2EventsJobState | kXdmr2EventsJobProgress,
     &Xdmr2Context::jobPollInterval},
    {kKeyComponentState, kXdmr2RequestedComponent, kXdmr2SubscribedComponent, kXdmr2EventsComponentState,
     &Xdmr2Context::componentPollInterval},
    {kKeyStoreJobState, kXdmr2RequestedStoreJobs, 0, 0, &Xdmr2Context::jobPollInterval},
    {kKeyJobLog, kXdmr2RequestedJobLog, kXdmr2SubscribedLogs, kXdmr2EventsLogPointers,
     &Xdmr2Context::jobLogPollInterval},
    {kKeyServiceLog, kXdmr2RequestedServiceLog, kXdmr2SubscribedLogs, kXdmr2EventsLogPointers,
     &Xdmr2Context::serviceLogPollInterval},
};

// The event ticket's items by reported bit, in the order they are written; the log items carry the
// write pointers (values 0 and 1).
constexpr uint32_t kEventJobs = 1;
constexpr uint32_t kEventRefreshView = 2;
constexpr uint32_t kEventComponent = 4;
constexpr uint32_t kEventJobLog = 0x100;
constexpr uint32_t kEventServiceLog = 0x200;
constexpr plugin::EventBitKey kEventItems[] = {
    {kEventJobs, kKeyJobState},
    {kEventComponent, kKeyComponentState},
    {kEventRefreshView, "Quellan.RefreshViewEvent"},
    {kEventJobLog, kKeyJobLog, 0},
    {kEventServiceLog, kKeyServiceLog, 1},
};

ObjHeader* Ticket(const Xdmr2Context* context) { return static_cast<ObjHeader*>(context->eventTicket); }

// The keys are constant strings, made once for the process: a key that cannot be made reads as -108.
intptr_t GetSInt32(ObjHeader* ticket, const char* key, int32_t* value) {
    ObjHeader* keyString = ObjConstString(key);
    return keyString ? TicketGetSInt32(ticket, keyString, value) : kOutOfMemory;
}

// A poll interval from the ticket; a negative one polls at every pass.
uint64_t Interval(int32_t value) { return value > 0 ? static_cast<uint64_t>(value) : 0; }

// Event bit 1, with bit 4 while component events are subscribed: a job change is also reported as a
// change of the component.
uint32_t JobBits(uint32_t flags) { return kEventJobs | ((flags & kXdmr2SubscribedComponent) ? kEventComponent : 0); }

struct PrinterState {
    uint8_t state, reason, online;
    uint32_t detailCode;
    bool operator==(const PrinterState&) const = default;
};

}  // namespace

// ---- The subscription and the reset.

void xdmr2ResetEventState(Xdmr2Context* context) {
    context->pendingEvents.store(0);
    context->eventFlags.store(0);
    context->jobPollInterval = 0;
    context->componentPollInterval = 0;
    context->jobLogPollInterval = 0;
    context->serviceLogPollInterval = 0;
    context->jobPollTick = 0;
    context->componentPollTick = 0;
    context->jobLogPollTick = 0;
    context->serviceLogPollTick = 0;
    context->jobLogWritePointer.store(0);
    context->serviceLogWritePointer.store(0);
    context->registerTick = plugin::NowTicks();
    Xdmr2Session* session = context->session;
    if (!session) {
        return;
    }
    xdmr2ClearJobCache(session);
    plugin::CacheGuard hold(session->cacheLock);
    session->printerState = 0;
    session->stateReason = 0;
    session->online = 0;
    session->detailCode = 0;
}

intptr_t xdmr2SubscribeFromTicket(Xdmr2Context* context) {
    Xdmr2Session* session = context->session;
    ObjHeader* ticket = Ticket(context);
    if (!session || !ticket) {
        return kBadParameter;
    }
    // The flags are replaced once, at the end: a renewal never shows the sink a moment without them.
    context->jobPollInterval = 0;
    context->componentPollInterval = 0;
    context->jobLogPollInterval = 0;
    context->serviceLogPollInterval = 0;
    uint32_t requested = 0;
    uint32_t candidates = 0;
    uint16_t kinds = 0;
    for (const RequestKey& row : kRequestKeys) {
        int32_t value = 0;
        const intptr_t read = GetSInt32(ticket, row.key, &value);
        if (read == 0) {
            requested |= row.requested;
            candidates |= row.candidate;
            kinds |= row.kinds;
            context->*row.interval = Interval(value);
        } else if (read != plugin::kKeyAbsent && row.key == kKeyServiceLog) {
            context->eventFlags.store(requested);
            return xdmr2NormalizeResult(read);
        }
    }
    intptr_t result = 0;
    uint32_t subscribed = 0;
    if (kinds != 0) {
        uint32_t accepted = 0;
        result = xdmr2SubscribeEvents(session, kinds, kXdmr2EventLeaseMs, &accepted);
        // Only a class whose subscription was sent and accepted is counted on to send events.
        subscribed |= (accepted & kXdmr2AcceptedJobs) ? candidates & kXdmr2SubscribedJobs : 0;
        subscribed |= (accepted & kXdmr2AcceptedPrinter) ? candidates & kXdmr2SubscribedComponent : 0;
        subscribed |= (accepted & kXdmr2AcceptedLogs) ? candidates & kXdmr2SubscribedLogs : 0;
    }
    context->eventFlags.store(requested | subscribed);
    return xdmr2NormalizeResult(result);
}

// ---- The polls.

intptr_t xdmr2PollJobList(Xdmr2Context* context, Xdmr2Session* session, uint64_t now, uint32_t& events) {
    const uint32_t flags = context->eventFlags.load();
    if (!plugin::PollDue(flags, kXdmr2RequestedJobs, kXdmr2SubscribedJobs, kXdmr2RenewTicks, context->jobPollInterval,
                         now, context->jobPollTick)) {
        return 0;
    }
    const auto copy = [&](Xdmr2JobCacheCopy* out) { return xdmr2CopyJobCache(session, out); };
    const auto fetch = [&] {
        // The job-id handle is sized from the listing, so that no listing is cut at a buffer's size.
        Handle ids = nullptr;
        uint16_t count = 0;
        const int32_t result = xdmr2RefreshJobIds(session, &ids, &count);
        if (ids) {
            HandleDispose(ids);
        }
        return result;
    };
    return xdmr2NormalizeResult(
        plugin::PollJobCache<Xdmr2JobCacheCopy>(copy, fetch, xdmr2CompareJobCache, JobBits(flags), events));
}

intptr_t xdmr2PollComponentState(Xdmr2Context* context, Xdmr2Session* session, uint64_t now, uint32_t& events) {
    if (!plugin::PollDue(context->eventFlags.load(), kXdmr2RequestedComponent, kXdmr2SubscribedComponent,
                         kXdmr2RenewTicks, context->componentPollInterval, now, context->componentPollTick)) {
        return 0;
    }
    PrinterState read{};
    const int32_t result = xdmr2GetPrinterState(session, &read.state, &read.reason, &read.online, &read.detailCode);
    if (result == 0) {
        plugin::CacheGuard hold(session->cacheLock);
        const PrinterState saved{session->printerState, session->stateReason, session->online, session->detailCode};
        if (!(saved == read)) {
            events |= kEventComponent;
        }
        session->printerState = read.state;
        session->stateReason = read.reason;
        session->online = read.online;
        session->detailCode = read.detailCode;
    }
    return xdmr2NormalizeResult(result);
}

intptr_t xdmr2PollLogPointers(Xdmr2Context* context, Xdmr2Session* session, uint64_t now, uint32_t& events) {
    struct LogPoll {
        uint32_t requested;
        uint64_t Xdmr2Context::*interval;
        uint64_t Xdmr2Context::*tick;
        uint32_t object;
        std::atomic<uint32_t> Xdmr2Context::*pointer;
        uint32_t event;
    };
    static constexpr LogPoll kPolls[] = {
        {kXdmr2RequestedJobLog, &Xdmr2Context::jobLogPollInterval, &Xdmr2Context::jobLogPollTick, kXdmr2JobLogObject,
         &Xdmr2Context::jobLogWritePointer, kEventJobLog},
        {kXdmr2RequestedServiceLog, &Xdmr2Context::serviceLogPollInterval, &Xdmr2Context::serviceLogPollTick,
         kXdmr2ServiceLogObject, &Xdmr2Context::serviceLogWritePointer, kEventServiceLog},
    };
    const uint32_t flags = context->eventFlags.load();
    int32_t result = 0;
    for (const LogPoll& poll : kPolls) {
        if (!plugin::PollDue(flags, poll.requested, kXdmr2SubscribedLogs, kXdmr2RenewTicks, context->*poll.interval,
                             now, context->*poll.tick)) {
            continue;
        }
        uint32_t pointer = 0;
        result = xdmr2GetLogWritePointer(session, poll.object, &pointer);
        if (result == 0 && (context->*poll.pointer).exchange(pointer) != pointer) {
            events |= poll.event;
        }
    }
    return xdmr2NormalizeResult(result);
}

namespace {

// ---- The sink's pending events.

intptr_t TransferPending(Xdmr2Context* context, uint32_t& events) {
    const uint32_t flags = context->eventFlags.load();
    if ((flags & kXdmr2SubscribedJobs) && plugin::TakePending(context->pendingEvents, kXdmr2PendingJobs)) {
        events |= JobBits(flags);
    }
    if ((flags & kXdmr2SubscribedComponent) && plugin::TakePending(context->pendingEvents, kXdmr2PendingComponent)) {
        events |= kEventComponent;
    }
    return 0;
}

// One refresh of the marked jobs when its pending bit is set (taken whatever the refresh answers).
template <class Refresh>
intptr_t RefreshPending(Xdmr2Context* context, Xdmr2Session* session, uint32_t pending, Refresh&& refresh,
                        uint32_t& events) {
    const uint32_t flags = context->eventFlags.load();
    if ((flags & kXdmr2SubscribedJobs) == 0 || plugin::TakePending(context->pendingEvents, pending) == 0) {
        return 0;
    }
    const intptr_t result = refresh(session);
    if (result == 0) {
        events |= JobBits(flags);
    }
    return result;
}

intptr_t TransferLogs(Xdmr2Context* context, uint32_t& events) {
    if (context->eventFlags.load() & kXdmr2SubscribedLogs) {
        events |= plugin::TakePending(context->pendingEvents, kXdmr2PendingJobLog | kXdmr2PendingServiceLog);
    }
    return 0;
}

// ---- The refreshes.

// What a refresh reads of one job.
struct ReadJob {
    uint8_t name[kXdmr2JobNameMax + 1] = {};
    uint32_t nameCode = 0;
    uint8_t owner[kXdmr2JobOwnerMax + 1] = {};
    uint32_t ownerCode = 0;
    uint8_t status = 0, reason = 0, previousStatus = 0;
    uint32_t impressions = 0, completedImpressions = 0, dataSize = 0;
    platform::LocalTime time{};
    uint8_t clientNumber[kXdmr2ClientJobNumberMax + 1] = {};
    uint8_t clientJobId[kXdmr2ClientJobIdBytes] = {};
    uint32_t documentHandle = 0, binderHandle = 0;
    uint16_t documentCopies = 0, binderCopies = 0;
    uint8_t binderOutput = 0;
};

Xdmr2JobValues ValuesFor(ReadJob& read, bool progressOnly) {
    Xdmr2JobValues values{};
    values.impressions = &read.impressions;
    values.documentCopies = &read.documentCopies;
    values.binderCopies = &read.binderCopies;
    values.binderOutput = &read.binderOutput;
    if (progressOnly) {
        return values;
    }
    values.name = read.name;
    values.nameCode = &read.nameCode;
    values.owner = read.owner;
    values.ownerCode = &read.ownerCode;
    values.status = &read.status;
    values.reason = &read.reason;
    values.previousStatus = &read.previousStatus;
    values.completedImpressions = &read.completedImpressions;
    values.dataSize = &read.dataSize;
    values.time = &read.time;
    values.clientNumber = read.clientNumber;
    values.clientJobId = read.clientJobId;
    values.documentHandle = &read.documentHandle;
    values.binderHandle = &read.binderHandle;
    return values;
}

// Copies what was read into the job's records, when the job is still cached, and clears its mark.
void Apply(Xdmr2Session* session, uint32_t handle, const ReadJob& read, bool progressOnly) {
    plugin::CacheGuard hold(session->cacheLock);
    Xdmr2JobRecord* job = xdmr2FindJobRecord(session->jobList, handle);
    if (!job) {
        return;
    }
    job->refreshMarks &= ~(progressOnly ? kXdmr2MarkState : kXdmr2MarkAttributes);
    job->impressionCount = read.impressions;
    if (!progressOnly) {
        std::memcpy(job->jobName, read.name, sizeof job->jobName);
        job->jobNameCode = read.nameCode;
        std::memcpy(job->jobOwner, read.owner, sizeof job->jobOwner);
        job->jobOwnerCode = read.ownerCode;
        job->jobStatus = read.status;
        job->jobReason = read.reason;
        job->previousJobStatus = read.previousStatus;
        job->completedImpressionCount = read.completedImpressions;
        job->jobDataSize = read.dataSize;
        job->jobTime = read.time;
        std::memcpy(job->clientJobNumber, read.clientNumber, sizeof job->clientJobNumber);
        std::memcpy(job->clientJobId, read.clientJobId, sizeof job->clientJobId);
        job->documentHandles[0] = read.documentHandle;
        job->binderHandles[0] = read.binderHandle;
    }
    for (Xdmr2DocumentRecord* document = session->documentList; document; document = document->next) {
        if (document->holdingJob != handle) {
            continue;
        }
        document->documentCopies = read.documentCopies;
        document->binderOutput = read.binderOutput;
        if (!progressOnly) {
            document->documentHandle = read.documentHandle;
        }
    }
    for (Xdmr2BinderRecord* binder = session->binderList; binder; binder = binder->next) {
        if (binder->holdingJob != handle) {
            continue;
        }
        binder->binderCopies = read.binderCopies;
        if (!progressOnly) {
            binder->binderHandle = read.binderHandle;
        }
    }
}

intptr_t RefreshMarkedJobs(Xdmr2Session* session, bool progressOnly) {
    if (!session) {
        return kBadParameter;
    }
    Handle handles = nullptr;
    uint32_t count = 0;
    intptr_t result = plugin::MarkedJobHandles(session->cacheLock, &session->jobList,
                                               progressOnly ? kXdmr2MarkState : kXdmr2RefreshMarks, &handles, &count);
    for (uint32_t i = 0; i < count && result == 0; ++i) {
        const uint32_t handle = platform::LoadU32LE(reinterpret_cast<const uint8_t*>(*handles), 4 * i);
        ReadJob read;
        const Xdmr2JobValues values = ValuesFor(read, progressOnly);
        const int32_t status = xdmr2GetJobAttributes(session, handle, &values);
        if (status == 0) {
            Apply(session, handle, read, progressOnly);
        }
        // A job the device no longer holds (8) folds to 0: the walk goes on.
        result = xdmr2NormalizeResult(status);
    }
    if (handles) {
        HandleDispose(handles);
    }
    return result;
}

// ---- Copies and the comparison.

using plugin::SameLocalTime;
using plugin::SamePascalText;

bool SameJob(const Xdmr2JobRecord& a, const Xdmr2JobRecord& b) {
    return a.jobHandle == b.jobHandle && SamePascalText(a.jobName, b.jobName) && SamePascalText(a.jobOwner, b.jobOwner) &&
           SamePascalText(a.clientJobNumber, b.clientJobNumber) &&
           std::memcmp(a.clientJobId, b.clientJobId, sizeof a.clientJobId) == 0 && a.jobStatus == b.jobStatus &&
           a.jobReason == b.jobReason && a.previousJobStatus == b.previousJobStatus &&
           a.impressionCount == b.impressionCount && a.completedImpressionCount == b.completedImpressionCount &&
           a.jobDataSize == b.jobDataSize && SameLocalTime(a.jobTime, b.jobTime) &&
           a.documentHandles[0] == b.documentHandles[0] && a.binderHandles[0] == b.binderHandles[0];
}
bool SameDocument(const Xdmr2DocumentRecord& a, const Xdmr2DocumentRecord& b) {
    return a.documentHandle == b.documentHandle && a.documentCopies == b.documentCopies &&
           a.holdingJob == b.holdingJob && a.binderOutput == b.binderOutput && a.documentRole == b.documentRole;
}
bool SameBinder(const Xdmr2BinderRecord& a, const Xdmr2BinderRecord& b) {
    return a.binderHandle == b.binderHandle && a.binderCopies == b.binderCopies && a.holdingJob == b.holdingJob;
}

}  // namespace

int32_t xdmr2CopyJobCache(Xdmr2Session* session, Xdmr2JobCacheCopy* copy) {
    if (!session || !copy) {
        return static_cast<int32_t>(kBadParameter);
    }
    copy->Free();
    return plugin::CopyJobLists(session->cacheLock, &session->jobList, &session->documentList, &session->binderList,
                                *copy);
}

bool xdmr2CompareJobCache(const Xdmr2JobCacheCopy& before, const Xdmr2JobCacheCopy& after) {
    return plugin::RecordListsDiffer(before.jobs, after.jobs, SameJob) ||
           plugin::RecordListsDiffer(before.documents, after.documents, SameDocument) ||
           plugin::RecordListsDiffer(before.binders, after.binders, SameBinder);
}

intptr_t xdmr2RefreshJobAttributes(Xdmr2Session* session) { return RefreshMarkedJobs(session, false); }

intptr_t xdmr2RefreshJobStates(Xdmr2Session* session) { return RefreshMarkedJobs(session, true); }

// ---- The pass.

intptr_t xdmr2RunIdlePass(Xdmr2Context* context, const IdleCallBackBlock* block, KRV_HANDLE handle) {
    Xdmr2Session* session = context->session;
    const uint64_t now = plugin::NowTicks();
    plugin::IdleSteps steps;
    steps.Run([&](uint32_t&) -> intptr_t {
        if (!context->eventTicket || !plugin::TimerDue(now, context->registerTick, kXdmr2RenewTicks)) {
            return 0;
        }
        const intptr_t result = xdmr2SubscribeFromTicket(context);
        context->registerTick = now;
        return result;
    });
    steps.Run([&](uint32_t& events) { return xdmr2PollJobList(context, session, now, events); });
    steps.Run([&](uint32_t& events) -> intptr_t {
        const uint32_t flags = context->eventFlags.load();
        if ((flags & kXdmr2RequestedStoreJobs) && plugin::TimerDue(now, context->jobPollTick, context->jobPollInterval)) {
            events |= kEventRefreshView;
            context->jobPollTick = now;
        }
        return 0;
    });
    steps.Run([&](uint32_t& events) { return xdmr2PollComponentState(context, session, now, events); });
    steps.Run([&](uint32_t& events) { return xdmr2PollLogPointers(context, session, now, events); });
    steps.Run([&](uint32_t& events) { return TransferPending(context, events); });
    steps.Run([&](uint32_t& events) {
        return RefreshPending(context, session, kXdmr2PendingJobAttributes, xdmr2RefreshJobAttributes, events);
    });
    steps.Run([&](uint32_t& events) {
        return RefreshPending(context, session, kXdmr2PendingJobStates, xdmr2RefreshJobStates, events);
    });
    steps.Run([&](uint32_t& events) { return TransferLogs(context, events); });
    intptr_t result = steps.Settle(kEventComponent, [&] {
        plugin::CacheGuard hold(session->cacheLock);
        session->detailCode = plugin::kDetailLost;
    });
    if (steps.events() != 0) {
        const int32_t values[] = {static_cast<int32_t>(context->jobLogWritePointer.load()),
                                  static_cast<int32_t>(context->serviceLogWritePointer.load())};
        result = plugin::DeliverEventTicket(block, handle, steps.events(), kEventItems, values);
    }
    return xdmr2NormalizeResult(result);
}
