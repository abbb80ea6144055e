// The version-2 job, document and binder records: the decoders (one table row per attribute id), the
// readers of whole answers over them, the list operations over the shared record-list templates, the
// packed date and the job-state details.
#include "plugin_v2/Xdmr2JobRecords.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "plist/MemHandle.h"
#include "plugin_common/PackedDate.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_common/RecordLists.h"

namespace {

using platform::ByteReader;

constexpr int32_t kBadArgument = plugin::kRecordsBadArgument;
constexpr int32_t kNoRoom = -108;
constexpr int32_t kShort = static_cast<int32_t>(plugin::kShortAnswer);
constexpr size_t kClientNumberAt = 48;
constexpr size_t kClientNumberBytes = 16;
constexpr size_t kDetailTextMax = 255;

// A u16 count and count u32 handles, all consumed; stored (ended by 0) only when at most 15 came, so the
// array always ends with a 0; with 16 or more it stays empty.
bool ReadHandleList(ByteReader& reader, uint32_t (&handles)[kXdmr2RecordHandles]) {
    uint32_t count = 0;
    if (!plugin::ReadCount(reader, 2, 4, &count)) {
        return false;
    }
    handles[0] = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t handle = reader.U32();
        if (count < kXdmr2RecordHandles) {
            handles[i] = handle;
        }
    }
    if (count < kXdmr2RecordHandles) {
        std::fill(std::begin(handles) + count, std::end(handles), 0u);
    }
    return !reader.Failed();
}

bool ReadCoded(ByteReader& reader, uint32_t* code, uint8_t* out, size_t limit) {
    uint16_t read = 0;
    if (!plugin::ReadCodedText(reader, &read, out, limit)) {
        return false;
    }
    if (code) {
        *code = read;
    }
    return true;
}

bool ReadClientId(ByteReader& reader, Xdmr2JobRecord& job) {
    const uint8_t* bytes = reader.Take(kXdmr2ClientJobIdBytes);
    if (!bytes) {
        return false;
    }
    std::memcpy(job.clientJobId, bytes, kXdmr2ClientJobIdBytes);
    const uint8_t* text = bytes + kClientNumberAt;
    const size_t length = std::find(text, text + kClientNumberBytes, uint8_t{0}) - text;
    job.clientJobNumber[0] = static_cast<uint8_t>(length);
    std::memcpy(job.clientJobNumber + 1, text, length);
    return true;
}

bool ReadJobState(ByteReader& reader, Xdmr2JobRecord& job) {
    const uint8_t status = reader.U8();
    const uint8_t reason = reader.U8();
    const uint8_t previous = reader.U8();
    uint32_t reasons = 0;
    plugin::ReadCount(reader, 1, 4, &reasons);
    reader.Skip(4 * size_t{reasons} + 4);
    // The detail list is read past and not kept.
    if (!xdmr2ReadJobStateDetails(reader, Xdmr2JobStateDetails{})) {
        return false;
    }
    job.jobStatus = status;
    job.jobReason = reason;
    job.previousJobStatus = previous;
    job.stateDetail = 0;
    return true;
}

template <class Record>
struct Row {
    uint16_t id;
    bool (*decode)(ByteReader&, Record&);
};

constexpr Row<Xdmr2JobRecord> kJobRows[] = {
    {4, [](ByteReader& r, Xdmr2JobRecord& j) { return ReadCoded(r, &j.jobNameCode, j.jobName, kXdmr2JobNameMax); }},
    {6, [](ByteReader& r, Xdmr2JobRecord& j) { return ReadCoded(r, &j.jobOwnerCode, j.jobOwner, kXdmr2JobOwnerMax); }},
    {9, [](ByteReader& r, Xdmr2JobRecord& j) { return plugin::ReadPackedDate(r, &j.jobTime, true); }},
    {275, [](ByteReader& r, Xdmr2JobRecord& j) { j.impressionCount = r.U32(); return !r.Failed(); }},
    {277, [](ByteReader& r, Xdmr2JobRecord& j) { j.completedImpressionCount = r.U32(); return !r.Failed(); }},
    {280, ReadClientId},
    {283, ReadJobState},
    {2006, [](ByteReader& r, Xdmr2JobRecord& j) { j.jobDataSize = r.U32(); return !r.Failed(); }},
    {2007, [](ByteReader& r, Xdmr2JobRecord& j) { j.jobCopies = r.U16(); return !r.Failed(); }},
    {2018, [](ByteReader& r, Xdmr2JobRecord& j) { return ReadHandleList(r, j.documentHandles); }},
    {2027, [](ByteReader& r, Xdmr2JobRecord& j) { return ReadHandleList(r, j.binderHandles); }},
};

constexpr Row<Xdmr2DocumentRecord> kDocumentRows[] = {
    {36, [](ByteReader& r, Xdmr2DocumentRecord& d) { d.holdingJob = r.U32(); return !r.Failed(); }},
    {2007, [](ByteReader& r, Xdmr2DocumentRecord& d) { d.documentCopies = r.U16(); return !r.Failed(); }},
    {2008, [](ByteReader& r, Xdmr2DocumentRecord& d) { d.binderOutput = r.U8(); return !r.Failed(); }},
    {2227, [](ByteReader& r, Xdmr2DocumentRecord& d) { d.documentRole = r.U8(); return !r.Failed(); }},
    {2027, [](ByteReader& r, Xdmr2DocumentRecord& d) { return ReadHandleList(r, d.binderHandles); }},
};

constexpr Row<Xdmr2BinderRecord> kBinderRows[] = {
    {36, [](ByteReader& r, Xdmr2BinderRecord& b) { b.holdingJob = r.U32(); return !r.Failed(); }},
    {2007, [](ByteReader& r, Xdmr2BinderRecord& b) { b.binderCopies = r.U16(); return !r.Failed(); }},
};

// One value through its table's row, inside its own length: 9 when it is shorter than its layout, 0 for
// an id the table does not know. The record is changed only by a value that decodes whole.
template <class Record, size_t N>
intptr_t Decode(const Row<Record> (&rows)[N], uint16_t id, const uint8_t* value, uint16_t length, Record* record) {
    if (!record || (!value && length != 0)) {
        return kShort;
    }
    for (const Row<Record>& row : rows) {
        if (row.id == id) {
            Record copy = *record;
            ByteReader reader(value, length);
            if (!row.decode(reader, copy)) {
                return kShort;
            }
            copy.next = record->next;
            *record = copy;
            return 0;
        }
    }
    return 0;
}

template <class Record>
Record* NewRecord() {
    return reinterpret_cast<Record*>(MemNewPtrClear(sizeof(Record)));
}

void DisposeRecord(void* record) { MemDisposePtr(record); }

// What the readers need of each record kind.
struct JobKind {
    using Record = Xdmr2JobRecord;
    static void SetHandle(Record& r, uint32_t handle) { r.jobHandle = handle; }
    static intptr_t Decode(uint16_t id, const uint8_t* v, uint16_t n, Record* r) {
        return xdmr2DecodeJobAttribute(id, v, n, r);
    }
    static void Free(Record* head) { xdmr2FreeJobRecords(head); }
};
struct DocumentKind {
    using Record = Xdmr2DocumentRecord;
    static void SetHandle(Record& r, uint32_t handle) { r.documentHandle = handle; }
    static intptr_t Decode(uint16_t id, const uint8_t* v, uint16_t n, Record* r) {
        return xdmr2DecodeDocumentAttribute(id, v, n, r);
    }
    static void Free(Record* head) { xdmr2FreeDocumentRecords(head); }
};
struct BinderKind {
    using Record = Xdmr2BinderRecord;
    static void SetHandle(Record& r, uint32_t handle) { r.binderHandle = handle; }
    static intptr_t Decode(uint16_t id, const uint8_t* v, uint16_t n, Record* r) {
        return xdmr2DecodeBinderAttribute(id, v, n, r);
    }
    static void Free(Record* head) { xdmr2FreeBinderRecords(head); }
};

template <class Kind>
int32_t Fail(typename Kind::Record** head, int32_t result) {
    Kind::Free(*head);
    *head = nullptr;
    return result;
}

template <class Kind>
typename Kind::Record* Append(typename Kind::Record** head, uint32_t handle) {
    auto* record = NewRecord<typename Kind::Record>();
    if (record) {
        Kind::SetHandle(*record, handle);
        plugin::AppendRecord(head, record);
    }
    return record;
}

template <class Kind>
int32_t ReadRecords(const uint8_t* answer, uint32_t size, uint32_t recordCount, typename Kind::Record** head) {
    if (!answer || !head) {
        return kBadArgument;
    }
    ByteReader reader(answer, size);
    for (uint32_t i = 0; i < recordCount; ++i) {
        const uint32_t handle = reader.U32();
        const uint16_t attributes = reader.U16();
        if (reader.Failed()) {
            return Fail<Kind>(head, kShort);
        }
        typename Kind::Record* record = Append<Kind>(head, handle);
        if (!record) {
            return Fail<Kind>(head, kNoRoom);
        }
        for (uint16_t a = 0; a < attributes; ++a) {
            const uint16_t id = reader.U16();
            const uint16_t length = reader.U16();
            const uint8_t* value = reader.Take(length);
            if (reader.Failed()) {
                return Fail<Kind>(head, kShort);
            }
            const intptr_t decoded = Kind::Decode(id, value, length, record);
            if (decoded != 0) {
                return Fail<Kind>(head, static_cast<int32_t>(decoded));
            }
        }
    }
    return 0;
}

const uint8_t* ReadCodedValue(const uint8_t* value, size_t length, uint32_t* code, uint8_t* pascal, size_t limit) {
    if (pascal) {
        pascal[0] = 0;
    }
    if (!value) {
        return value;
    }
    ByteReader reader(value, length);
    uint16_t read = 0;
    if (!plugin::ReadCodedText(reader, &read, pascal, limit)) {
        return value + length;
    }
    if (code) {
        *code = read;
    }
    return value + reader.Position();
}

}  // namespace

intptr_t xdmr2DecodeJobAttribute(uint16_t id, const uint8_t* value, uint16_t length, Xdmr2JobRecord* job) {
    if (job) {
        job->refreshMarks = 0;
    }
    return Decode(kJobRows, id, value, length, job);
}

intptr_t xdmr2DecodeDocumentAttribute(uint16_t id, const uint8_t* value, uint16_t length,
                                      Xdmr2DocumentRecord* document) {
    return Decode(kDocumentRows, id, value, length, document);
}

intptr_t xdmr2DecodeBinderAttribute(uint16_t id, const uint8_t* value, uint16_t length, Xdmr2BinderRecord* binder) {
    return Decode(kBinderRows, id, value, length, binder);
}

int32_t xdmr2ReadJobRecords(const uint8_t* answer, uint32_t size, uint32_t recordCount, Xdmr2JobRecord** head) {
    return ReadRecords<JobKind>(answer, size, recordCount, head);
}
int32_t xdmr2ReadDocumentRecords(const uint8_t* answer, uint32_t size, uint32_t recordCount,
                                 Xdmr2DocumentRecord** head) {
    return ReadRecords<DocumentKind>(answer, size, recordCount, head);
}
int32_t xdmr2ReadBinderRecords(const uint8_t* answer, uint32_t size, uint32_t recordCount, Xdmr2BinderRecord** head) {
    return ReadRecords<BinderKind>(answer, size, recordCount, head);
}

void xdmr2FreeJobRecords(Xdmr2JobRecord* head) { plugin::FreeRecords(head, DisposeRecord); }
void xdmr2FreeDocumentRecords(Xdmr2DocumentRecord* head) { plugin::FreeRecords(head, DisposeRecord); }
void xdmr2FreeBinderRecords(Xdmr2BinderRecord* head) { plugin::FreeRecords(head, DisposeRecord); }

Xdmr2JobRecord* xdmr2FindJobRecord(Xdmr2JobRecord* head, uint32_t jobHandle) {
    return plugin::FindRecord(head, [&](const Xdmr2JobRecord& job) { return job.jobHandle == jobHandle; });
}

Xdmr2BinderRecord* xdmr2FindBinderRecord(Xdmr2BinderRecord* head, uint32_t jobHandle, uint32_t binderHandle) {
    return plugin::FindRecord(head, [&](const Xdmr2BinderRecord& binder) {
        return binderHandle != 0 ? binder.binderHandle == binderHandle : binder.holdingJob == jobHandle;
    });
}

Xdmr2DocumentRecord* xdmr2FindJobDocument(Xdmr2DocumentRecord* head, uint32_t jobHandle) {
    return plugin::ChooseJobDocument(
        head, [&](const Xdmr2DocumentRecord& d) { return d.holdingJob == jobHandle; },
        [](const Xdmr2DocumentRecord& d) { return d.documentRole; },
        [](const Xdmr2DocumentRecord& d) { return static_cast<int32_t>(d.documentCopies); });
}

void xdmr2RemoveJobRecord(Xdmr2JobRecord** head, uint32_t jobHandle) {
    plugin::RemoveRecord(head, [&](const Xdmr2JobRecord& job) { return job.jobHandle == jobHandle; },
                         DisposeRecord);
}

void xdmr2RemoveDocumentRecord(Xdmr2DocumentRecord** head, uint32_t jobHandle) {
    plugin::RemoveRecord(head, [&](const Xdmr2DocumentRecord& d) { return d.holdingJob == jobHandle; },
                         DisposeRecord);
}

void xdmr2RemoveBinderRecord(Xdmr2BinderRecord** head, uint32_t jobHandle) {
    plugin::RemoveRecord(head, [&](const Xdmr2BinderRecord& b) { return b.holdingJob == jobHandle; },
                         DisposeRecord);
}

Xdmr2JobRecord* xdmr2FindOrAddJobRecord(Xdmr2JobRecord** head, uint32_t jobHandle) {
    if (!head) {
        return nullptr;
    }
    if (Xdmr2JobRecord* found = xdmr2FindJobRecord(*head, jobHandle)) {
        return found;
    }
    return Append<JobKind>(head, 0);
}

Xdmr2DocumentRecord* xdmr2FindOrAddDocumentRecord(Xdmr2DocumentRecord** head, uint32_t jobHandle) {
    if (!head) {
        return nullptr;
    }
    if (Xdmr2DocumentRecord* found = xdmr2FindJobDocument(*head, jobHandle)) {
        return found;
    }
    Xdmr2DocumentRecord* document = Append<DocumentKind>(head, 0);
    if (document) {
        document->holdingJob = jobHandle;
    }
    return document;
}

void xdmr2FindOrAddBinderRecord(Xdmr2BinderRecord** head, uint32_t jobHandle, uint32_t binderHandle) {
    if (!head || xdmr2FindBinderRecord(*head, jobHandle, binderHandle)) {
        return;
    }
    if (Xdmr2BinderRecord* binder = Append<BinderKind>(head, 0)) {
        binder->holdingJob = jobHandle;
    }
}

int32_t xdmr2CopyJobIds(const Xdmr2JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes) {
    return plugin::CopyRecordHandles(head, out, count, sizeBytes, [](const Xdmr2JobRecord& j) { return j.jobHandle; });
}

int32_t xdmr2CopyDocumentHandles(const Xdmr2JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes) {
    return plugin::CopyRecordHandleArrays(head, out, count, sizeBytes,
                                          [](const Xdmr2JobRecord& j) -> const auto& { return j.documentHandles; });
}

int32_t xdmr2CopyBinderHandles(const Xdmr2JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes) {
    return plugin::CopyRecordHandleArrays(head, out, count, sizeBytes,
                                          [](const Xdmr2JobRecord& j) -> const auto& { return j.binderHandles; });
}

const uint8_t* xdmr2ReadNameValue(const uint8_t* value, size_t length, uint32_t* code, uint8_t* pascal) {
    return ReadCodedValue(value, length, code, pascal, kXdmr2JobNameMax);
}

const uint8_t* xdmr2ReadOwnerValue(const uint8_t* value, size_t length, uint32_t* code, uint8_t* pascal) {
    return ReadCodedValue(value, length, code, pascal, kXdmr2JobOwnerMax);
}

const uint8_t* xdmr2DecodeDateTime(const uint8_t* packed, platform::LocalTime* out, bool toLocal) {
    if (!packed) {
        return nullptr;
    }
    ByteReader reader(packed, plugin::kPackedDateBytes);
    plugin::ReadPackedDate(reader, out, toLocal);
    return packed + plugin::kPackedDateBytes;
}

const uint8_t* xdmr2DecodeLocalDateTime(const uint8_t* packed, platform::LocalTime* out) {
    return xdmr2DecodeDateTime(packed, out, true);
}

bool xdmr2ReadJobStateDetails(ByteReader& reader, const Xdmr2JobStateDetails& outs) {
    const auto put = [](auto* out, auto value) {
        if (out) {
            *out = value;
        }
    };
    put(outs.a, uint8_t{0});
    put(outs.b, uint8_t{0});
    put(outs.c, uint32_t{0});
    put(outs.d, uint16_t{0});
    put(outs.e, uint32_t{0});
    put(outs.f, uint8_t{0});
    put(outs.flags, uint16_t{0});
    put(outs.g, uint8_t{1});
    put(outs.h, uint16_t{0});
    const uint16_t count = reader.U16();
    for (uint16_t i = 0; i < count && !reader.Failed(); ++i) {
        const uint16_t id = reader.U16();
        const uint16_t length = reader.U16();
        ByteReader value(reader.Take(length), length);
        if (reader.Failed()) {
            break;
        }
        switch (id) {
            case 240: {
                const uint8_t a = value.U8();
                if (!value.Failed()) {
                    put(outs.a, a);
                }
                break;
            }
            case 11:
                plugin::ReadCodedText(value, nullptr, outs.b, kDetailTextMax);
                break;
            case 2193: {
                uint32_t n = 0;
                if (!outs.c || !plugin::ReadCount(value, 1, 2, &n)) {
                    break;
                }
                uint32_t bits = 0;
                uint16_t codes = 0;
                for (uint32_t k = 0; k < n; ++k) {
                    const uint8_t code = value.U8();
                    value.U8();
                    if (code >= 1 && code <= 7) {
                        bits |= 1u << (code - 1);
                        ++codes;
                    }
                }
                *outs.c = bits;
                put(outs.d, codes);
                if (codes > 0 && outs.flags) {
                    *outs.flags |= 2;
                }
                break;
            }
            case 10601:
                if (plugin::ReadCodedText(value, nullptr, outs.f, kDetailTextMax) && outs.flags) {
                    *outs.flags |= 4;
                }
                break;
            case 10617: {
                const uint16_t e = value.U16();
                if (!value.Failed()) {
                    put(outs.e, uint32_t{e});
                    if (outs.flags) {
                        *outs.flags |= 4;
                    }
                }
                break;
            }
            case 2152: {
                uint32_t n = 0;
                if (!plugin::ReadCount(value, 1, 18, &n)) {
                    break;
                }
                for (uint32_t k = 0; k < n; ++k) {
                    const uint8_t* entry = value.Take(18);
                    put(outs.g, entry[2]);
                    put(outs.h, platform::LoadU16LE(entry, 4));
                }
                break;
            }
            default:
                break;
        }
    }
    return !reader.Failed();
}
