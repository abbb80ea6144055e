// The version-1 event state and idle procedure: the registration of the host's event request, the
// reset of the event state, one idle pass (renewal, the job-list and component polls, the pending events
// of the sink, the refresh of marked jobs, the event ticket), and the copy and comparison of the job
// caches that the job-list poll makes.
#pragma once

#include <cstdint>

#include "krvsrvc/krvsrvc.h"
#include "plugin_common/JobCache.h"
#include "plugin_v1/Xdmr1JobRecords.h"

struct Xdmr1Context;
struct Xdmr1Session;

// The context's requested and subscribed event bits.
inline constexpr uint32_t kXdmr1RequestedJobState = 1;
inline constexpr uint32_t kXdmr1RequestedStoreJobState = 2;
inline constexpr uint32_t kXdmr1RequestedComponent = 4;
inline constexpr uint32_t kXdmr1SubscribedJobState = 8;
inline constexpr uint32_t kXdmr1SubscribedStoreJobState = 16;
inline constexpr uint32_t kXdmr1SubscribedComponent = 32;
// The defaults of the event request's timing keys.
inline constexpr uint32_t kXdmr1DefaultAvailableSec = 180;
inline constexpr uint64_t kXdmr1DefaultReregisterTicks = 3600;

// Empties the event state of the context (pending and requested bits, intervals, poll stamps; the
// registration stamp becomes now) and, when it has a session, the session's job caches and the component
// state the polls compare with, so that the first component poll reports.
void xdmr1ResetEventState(Xdmr1Context* context);
// Reads the event request of the context's ticket, polls and subscribes what it asks: the folded
// result. A failing read of Quellan.AppendComponentStateEvent (other than absence) ends it with only the
// requested bits kept.
intptr_t xdmr1RegisterEvents(Xdmr1Context* context);
// The box number of the ticket's Quellan.StoreJobList (Quellan.FileBoxNumber), 0 without one.
uint32_t xdmr1ReadStoreBoxNumber(KRV_TICKET ticket);
// Reads Quellan.EventAvailableSecStr (seconds, 180 when it cannot be read) and Quellan.EventReregistSec
// (seconds x 60 ticks, 3600 ticks when it cannot be read) of the context's ticket, both decimal texts
// read as the digit sum; the products saturate instead of wrapping.
void xdmr1ReadEventTiming(Xdmr1Context* context);
// One idle pass on the context's session; the folded result. The caller holds the idle gate.
intptr_t xdmr1RunIdlePass(Xdmr1Context* context, const IdleCallBackBlock* block, KRV_HANDLE handle);

// The polls of an idle pass at tick now, each only when its kind is requested and its interval (the
// renewal interval while events of the kind are subscribed) has passed since its last run; either
// stamps its run. The job-list poll fetches the print jobs (the stored jobs of the event request's
// Quellan.StoreJobList box when only those are asked) and raises bit 1 (2) in events when the lists
// changed; the component poll reads the state and raises bit 4 when it changed. The folded result.
intptr_t xdmr1PollJobList(Xdmr1Context* context, Xdmr1Session* session, uint64_t now, uint32_t& events);
intptr_t xdmr1PollComponentState(Xdmr1Context* context, Xdmr1Session* session, uint64_t now, uint32_t& events);

// A copy of the three lists of print jobs or of stored jobs, freed when it goes.
using Xdmr1JobCacheCopy = plugin::JobLists<Xdmr1JobRecord, Xdmr1DocumentRecord, Xdmr1BinderRecord,
                                           xdmr1FreeJobRecords, xdmr1FreeDocumentRecords, xdmr1FreeBinderRecords>;
// Copies the session's lists of the kind under its cache lock into copy, after freeing what it held
// (documents without their kind blocks and option lists, which the comparison does not look at): 0, or
// -108 with nothing copied.
int32_t xdmr1CopyJobCache(Xdmr1Session* session, bool printJobs, Xdmr1JobCacheCopy* copy);
// True when the two sets of lists differ in length or in a compared field: jobs by handle, name, owner,
// client number, the three state bytes, impressions, completed impressions, data size, the job time
// without its milliseconds and the first document and binder handles; documents by handle, copies,
// holding job, binder partition, face and output; binders by handle, copies and holding job. Jobs first.
bool xdmr1CompareJobCache(const Xdmr1JobCacheCopy& before, const Xdmr1JobCacheCopy& after);

// The refreshes of the records the sink marked: each re-reads the marked jobs from the device with no
// lock held and copies what it read into the records that still exist under the cache lock. The first
// failure ends the walk and is returned folded.
intptr_t xdmr1RefreshJobAttributes(Xdmr1Session* session, bool printJobs);
intptr_t xdmr1RefreshJobProgress(Xdmr1Session* session);
