// The version-2 event state and idle procedure: the subscription from the host's event request, the
// reset of the event state, one idle pass (renewal, the job-list, component and log-pointer polls, the
// sink's pending events, the refreshes of the jobs it marked, the event ticket), and the copy and
// comparison of the job cache that the job-list poll makes.
#pragma once

#include <cstdint>

#include "krvsrvc/krvsrvc.h"
#include "plugin_common/JobCache.h"
#include "plugin_v2/Xdmr2JobRecords.h"

struct Xdmr2Context;
struct Xdmr2Session;

// The context's requested and subscribed event bits.
inline constexpr uint32_t kXdmr2RequestedJobs = 1;
inline constexpr uint32_t kXdmr2RequestedStoreJobs = 2;
inline constexpr uint32_t kXdmr2RequestedComponent = 4;
inline constexpr uint32_t kXdmr2SubscribedJobs = 8;
inline constexpr uint32_t kXdmr2SubscribedComponent = 32;
inline constexpr uint32_t kXdmr2RequestedJobLog = 0x100;
inline constexpr uint32_t kXdmr2RequestedServiceLog = 0x200;
inline constexpr uint32_t kXdmr2SubscribedLogs = 0x400;
// The subscription's lease and the renewal interval (ticks) of subscribed events.
inline constexpr uint32_t kXdmr2EventLeaseMs = 180000;
inline constexpr uint64_t kXdmr2RenewTicks = 3600;

// Empties the event state of the context (pending and requested bits, intervals, poll stamps, the log
// write pointers; the registration stamp becomes now) and, when it has a session, the session's job
// cache and its printer state, so that the first component poll reports and a lost session counts as
// live again.
void xdmr2ResetEventState(Xdmr2Context* context);
// Reads the event request of the context's ticket and subscribes what it asks: the folded result of
// the subscription (0 when none was sent). A failing read of Quellan.AppendSVCLogEvent (other than
// absence) ends it with only the requested bits kept. -50 without a session or ticket.
intptr_t xdmr2SubscribeFromTicket(Xdmr2Context* context);
// One idle pass on the context's session; the folded result. The caller holds the idle gate.
intptr_t xdmr2RunIdlePass(Xdmr2Context* context, const IdleCallBackBlock* block, KRV_HANDLE handle);

// The polls of an idle pass at tick now, each only when its kind is requested and its interval (3600
// while events of the kind are subscribed) has passed since its last run, which each stamps: the job-list
// poll raises bit 1 in events (and 4 while component events are subscribed) when the cache changed, the
// component poll bit 4 when the printer state changed, the log-pointer poll 0x100 and 0x200 when a write
// pointer moved. The folded result.
intptr_t xdmr2PollJobList(Xdmr2Context* context, Xdmr2Session* session, uint64_t now, uint32_t& events);
intptr_t xdmr2PollComponentState(Xdmr2Context* context, Xdmr2Session* session, uint64_t now, uint32_t& events);
intptr_t xdmr2PollLogPointers(Xdmr2Context* context, Xdmr2Session* session, uint64_t now, uint32_t& events);

// A copy of the session's three job lists, freed when it goes.
using Xdmr2JobCacheCopy = plugin::JobLists<Xdmr2JobRecord, Xdmr2DocumentRecord, Xdmr2BinderRecord,
                                           xdmr2FreeJobRecords, xdmr2FreeDocumentRecords, xdmr2FreeBinderRecords>;
// Copies the session's lists under its cache lock into copy, after freeing what it held: 0, or -108 with
// nothing copied; -50 for a null argument.
int32_t xdmr2CopyJobCache(Xdmr2Session* session, Xdmr2JobCacheCopy* copy);
// True when the two sets of lists differ in length or in a compared field: jobs by handle, name, owner,
// client number, client job identifier, the three state bytes, impressions, completed impressions, data
// size, the job time without its milliseconds and the first document and binder handles; documents by
// handle, copies, holding job, binder output and role; binders by handle, copies and holding job.
bool xdmr2CompareJobCache(const Xdmr2JobCacheCopy& before, const Xdmr2JobCacheCopy& after);

// The refreshes of the records the sink marked: each collects the marked handles under the cache lock,
// reads the jobs from the device with no lock held and copies what it read into the records that still
// exist, found again by handle. The first failure ends the walk and is returned folded.
intptr_t xdmr2RefreshJobAttributes(Xdmr2Session* session);
intptr_t xdmr2RefreshJobStates(Xdmr2Session* session);
