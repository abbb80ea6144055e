// The pieces of a job cache both plug-ins build alike: the attribute-id lists over a (wanted bit, id,
// mask bit) table, the three lists (jobs, documents, binders) a refresh builds aside and swaps into the
// session under its cache lock, the copy of the job handles into a handle sized for them, the copies and
// comparisons of the cached lists the idle pass makes around its fetch, and the handles of the marked jobs.
// Templates over each plug-in's records and mask tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "platform/bytes.h"
#include "platform/timeclock.h"
#include "plist/MemHandle.h"
#include "plugin_common/CacheLock.h"
#include "plugin_common/RecordLists.h"

namespace plugin {

inline constexpr int32_t kJobCacheNoRoom = -108;

// One attribute of a list: asked for the wanted bit when the device's mask has maskBit (0: always).
struct AttributeBit {
    uint32_t bit;
    uint16_t id;
    uint32_t maskBit;
};

// Appends to ids, from ids[count] on, the id of every row whose bit is wanted and whose mask bit the
// device has (has(maskBit)), in table order; the new count.
template <class Has>
uint16_t AppendAttributeIds(std::span<const AttributeBit> rows, uint32_t wanted, Has&& has, uint16_t* ids,
                            uint16_t count) {
    for (const AttributeBit& row : rows) {
        if ((wanted & row.bit) != 0 && (row.maskBit == 0 || has(row.maskBit))) {
            ids[count++] = row.id;
        }
    }
    return count;
}

// The document attribute list: 36 always, the wanted rows, then 2227 with document-attribute bit 128
// and 2027 with bit 0x100 whatever is wanted. hasDocument tests the device's document-attribute mask.
template <class Has>
uint16_t DocumentAttributeIds(std::span<const AttributeBit> rows, uint32_t wanted, Has&& hasDocument,
                              uint16_t* ids) {
    uint16_t count = 0;
    ids[count++] = 36;
    count = AppendAttributeIds(rows, wanted, hasDocument, ids, count);
    if (hasDocument(128)) {
        ids[count++] = 2227;
    }
    if (hasDocument(0x100)) {
        ids[count++] = 2027;
    }
    return count;
}

// The number of records from head on.
template <class Record>
uint32_t CountRecords(const Record* head) {
    uint32_t records = 0;
    for (const Record* record = head; record; record = record->next) {
        ++records;
    }
    return records;
}

// Three lists a refresh or a device read builds aside, freed when the holder goes unless swapped in.
template <class Job, class Document, class Binder, void (*FreeJobs)(Job*), void (*FreeDocuments)(Document*),
          void (*FreeBinders)(Binder*)>
struct JobLists {
    Job* jobs = nullptr;
    Document* documents = nullptr;
    Binder* binders = nullptr;
    JobLists() = default;
    JobLists(const JobLists&) = delete;
    JobLists& operator=(const JobLists&) = delete;
    ~JobLists() { Free(); }
    void Free() {
        FreeJobs(jobs);
        FreeDocuments(documents);
        FreeBinders(binders);
        jobs = nullptr;
        documents = nullptr;
        binders = nullptr;
    }
};

// Replaces the session's three lists (the fields given) by fresh's under the lock, fresh left empty;
// the old lists are freed after the lock is released.
template <class Lists, class Job, class Document, class Binder>
void SwapInJobLists(CacheLock& lock, Job** jobs, Document** documents, Binder** binders, Lists& fresh) {
    Lists old;
    {
        CacheGuard hold(lock);
        std::swap(old.jobs, *jobs);
        std::swap(old.documents, *documents);
        std::swap(old.binders, *binders);
        std::swap(*jobs, fresh.jobs);
        std::swap(*documents, fresh.documents);
        std::swap(*binders, fresh.binders);
    }
}

// The job handles of the list into *handles, made or resized to hold them all (4 bytes a record, at
// least 4), by copy(jobs, out, count, sizeBytes); -108 when the handle cannot be made or resized.
template <class Job, class Copy>
int32_t CopyJobIdsIntoHandle(const Job* jobs, Handle* handles, uint16_t* count, Copy&& copy) {
    const uint32_t bytes = std::max<uint32_t>(4, CountRecords(jobs) * 4);
    if (!*handles) {
        *handles = HandleNewClear(bytes);
        if (!*handles) {
            return kJobCacheNoRoom;
        }
    } else if (HandleSetSize(*handles, bytes) != kMemNoError) {
        return kJobCacheNoRoom;
    }
    return copy(jobs, reinterpret_cast<uint32_t*>(**handles), count, bytes);
}

// A copy of every record from head on appended to *out, each zero-linked and then given to fix(copy)
// (to clear what the copy must not share); false when a record cannot be allocated (those copied stay
// in *out for the caller to free).
template <class Record, class Fix>
bool CopyRecordList(const Record* head, Record** out, Fix&& fix) {
    for (const Record* record = head; record; record = record->next) {
        auto* copy = reinterpret_cast<Record*>(MemNewPtrClear(sizeof(Record)));
        if (!copy) {
            return false;
        }
        std::memcpy(static_cast<void*>(copy), record, sizeof(Record));
        copy->next = nullptr;
        fix(*copy);
        AppendRecord(out, copy);
    }
    return true;
}
template <class Record>
bool CopyRecordList(const Record* head, Record** out) {
    return CopyRecordList(head, out, [](Record&) {});
}

// Copies the three lists at the session's fields given into copy (empty on entry) under the lock, each
// copied document given to fixDocument(document): 0, or -108 with copy left empty when a record cannot be
// allocated.
template <class Lists, class Job, class Document, class Binder, class FixDocument>
int32_t CopyJobLists(CacheLock& lock, Job* const* jobs, Document* const* documents, Binder* const* binders,
                     Lists& copy, FixDocument&& fixDocument) {
    bool copied = false;
    {
        CacheGuard hold(lock);
        copied = CopyRecordList(*jobs, &copy.jobs) && CopyRecordList(*documents, &copy.documents, fixDocument) &&
                 CopyRecordList(*binders, &copy.binders);
    }
    if (!copied) {
        copy.Free();
        return kJobCacheNoRoom;
    }
    return 0;
}
template <class Lists, class Job, class Document, class Binder>
int32_t CopyJobLists(CacheLock& lock, Job* const* jobs, Document* const* documents, Binder* const* binders,
                     Lists& copy) {
    return CopyJobLists(lock, jobs, documents, binders, copy, [](Document&) {});
}

// True when the lists differ in length or in a record (same(a, b) false).
template <class Record, class Same>
bool RecordListsDiffer(const Record* a, const Record* b, Same&& same) {
    for (; a && b; a = a->next, b = b->next) {
        if (!same(*a, *b)) {
            return true;
        }
    }
    return a || b;
}

// The job handles of the records at the session's field given whose marks have any of the bits, read under
// the lock into a new handle of little-endian u32s (*out, the caller's to dispose; null when none is
// marked) and their number in *count: 0, or -108 when the handle cannot be made.
template <class Job>
int32_t MarkedJobHandles(CacheLock& lock, Job* const* jobs, uint32_t marks, Handle* out, uint32_t* count) {
    *out = nullptr;
    *count = 0;
    CacheGuard hold(lock);
    uint32_t n = 0;
    for (const Job* job = *jobs; job; job = job->next) {
        n += (job->refreshMarks & marks) != 0 ? 1 : 0;
    }
    if (n == 0) {
        return 0;
    }
    Handle handles = HandleNewClear(n * sizeof(uint32_t));
    if (!handles) {
        return kJobCacheNoRoom;
    }
    for (const Job* job = *jobs; job; job = job->next) {
        if ((job->refreshMarks & marks) != 0) {
            platform::StoreU32LE(*handles, 4 * (*count)++, job->jobHandle);
        }
    }
    *out = handles;
    return 0;
}

// The job-list poll's comparison around a fetch of the lists: copy(&before), fetch() and copy(&after),
// each only after the one before answered 0, and bits raised in events when the copies (JobLists, freed
// when they go) differ (differ(before, after)). The first non-zero result (a copy's -108 among them),
// else 0.
template <class Lists, class Copy, class Fetch, class Differ>
int32_t PollJobCache(Copy&& copy, Fetch&& fetch, Differ&& differ, uint32_t bits, uint32_t& events) {
    Lists before;
    int32_t result = copy(&before);
    if (result != 0) {
        return result;
    }
    result = fetch();
    if (result == 0) {
        Lists after;
        result = copy(&after);
        if (result == 0 && differ(before, after)) {
            events |= bits;
        }
    }
    return result;
}

// The same date and time to the second (the milliseconds are not compared).
inline bool SameLocalTime(const platform::LocalTime& a, const platform::LocalTime& b) {
    return a.year == b.year && a.month == b.month && a.dayOfWeek == b.dayOfWeek && a.day == b.day &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

// The same Pascal text: length byte and characters.
inline bool SamePascalText(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, a[0] + 1u) == 0; }

}  // namespace plugin
