// Singly linked lists of cached records (jobs, documents, binders and their kin), each record a
// zero-filled pointer block with a `next` field: find, append, remove, free, the copying of handles
// into a caller's array, and the choice of the document that stands for a job. Templates over the
// record type, so that each plug-in keeps its own records and shares the walks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace plugin {

inline constexpr int32_t kRecordsBadArgument = -50;
inline constexpr int32_t kRecordsArrayFull = -108;

// The first record for which matches(record) holds; null when none does.
template <class Record, class Matches>
Record* FindRecord(Record* head, Matches&& matches) {
    for (Record* record = head; record; record = record->next) {
        if (matches(*record)) {
            return record;
        }
    }
    return nullptr;
}

// Appends the record at the tail (its next must be null); the head is set when the list was empty.
template <class Record>
void AppendRecord(Record** head, Record* record) {
    Record** link = head;
    while (*link) {
        link = &(*link)->next;
    }
    *link = record;
}

// Unlinks the first record for which matches(record) holds and frees it with dispose(record); nothing
// when none does. Whether one was removed.
template <class Record, class Matches, class Dispose>
bool RemoveRecord(Record** head, Matches&& matches, Dispose&& dispose) {
    if (!head) {
        return false;
    }
    for (Record** link = head; *link; link = &(*link)->next) {
        Record* record = *link;
        if (matches(*record)) {
            *link = record->next;
            dispose(record);
            return true;
        }
    }
    return false;
}

// Frees every record from head on with dispose(record); a null head is ignored.
template <class Record, class Dispose>
void FreeRecords(Record* head, Dispose&& dispose) {
    while (head) {
        Record* next = head->next;
        dispose(head);
        head = next;
    }
}

// Copies handles into a caller's array of sizeBytes bytes, 4 bytes a handle, while room is left: the
// sink of the copies below. *count is the number copied.
class HandleCopy {
public:
    HandleCopy(uint32_t* out, uint16_t* count, uint32_t sizeBytes) : out_(out), count_(count), room_(sizeBytes / 4) {}
    // Copies the handle; false when the array is full (nothing copied).
    bool Add(uint32_t handle) {
        if (*count_ >= room_ || *count_ == UINT16_MAX) {
            return false;
        }
        out_[(*count_)++] = handle;
        return true;
    }

private:
    uint32_t* out_;
    uint16_t* count_;
    uint32_t room_;
};

// The handle of every record, in list order and skipping 0, into the array. 0 when the list ends first;
// -108 when the array is full while a handle remains (the array then full); -50 for a null array or
// count. The count is reset first; a null head gives 0 with count 0.
template <class Record, class HandleOf>
int32_t CopyRecordHandles(const Record* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes, HandleOf&& handleOf) {
    if (!out || !count) {
        return kRecordsBadArgument;
    }
    *count = 0;
    HandleCopy copy(out, count, sizeBytes);
    for (const Record* record = head; record; record = record->next) {
        const uint32_t handle = handleOf(*record);
        if (handle != 0 && !copy.Add(handle)) {
            return kRecordsArrayFull;
        }
    }
    return 0;
}

// The handles of a fixed array inside every record (handlesOf(record) gives it), in list order, each
// array up to its first 0; the same results as CopyRecordHandles.
template <class Record, class HandlesOf>
int32_t CopyRecordHandleArrays(const Record* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes,
                               HandlesOf&& handlesOf) {
    if (!out || !count) {
        return kRecordsBadArgument;
    }
    *count = 0;
    HandleCopy copy(out, count, sizeBytes);
    for (const Record* record = head; record; record = record->next) {
        for (const uint32_t handle : std::span<const uint32_t>(handlesOf(*record))) {
            if (handle == 0) {
                break;
            }
            if (!copy.Add(handle)) {
                return kRecordsArrayFull;
            }
        }
    }
    return 0;
}

// Document roles: a plain document, and one of several copy documents of a job.
inline constexpr uint8_t kRolePlain = 0;
inline constexpr uint8_t kRoleCopies = 2;

// The document that stands for a job. Walks the documents held by the job (held(doc)) in order: a plain
// document (role 0) ends the walk; a copy document (role 2) becomes the candidate when its signed copies
// exceed the largest seen (from 0, so one copy at least). When a document of another role than 0 was met
// before the walk ended: the candidate, which may be null; otherwise the plain document that ended the
// walk, or null at the list's end.
template <class Record, class Held, class RoleOf, class CopiesOf>
Record* ChooseJobDocument(Record* head, Held&& held, RoleOf&& roleOf, CopiesOf&& copiesOf) {
    Record* candidate = nullptr;
    Record* plain = nullptr;
    int32_t largest = 0;
    bool metOtherRole = false;
    for (Record* record = head; record; record = record->next) {
        if (!held(*record)) {
            continue;
        }
        const uint8_t role = roleOf(*record);
        if (role == kRolePlain) {
            plain = record;
            break;
        }
        metOtherRole = true;
        const int32_t copies = copiesOf(*record);
        if (role == kRoleCopies && copies > largest) {
            candidate = record;
            largest = copies;
        }
    }
    return metOtherRole ? candidate : plain;
}

}  // namespace plugin
