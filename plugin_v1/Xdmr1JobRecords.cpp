// The version-1 job cache: the record decoders (one table row per attribute id), the answer readers
// over them, the list operations over the shared record-list templates, and the packed date.
#include "plugin_v1/Xdmr1JobRecords.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "plugin_common/PackedDate.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_common/RecordLists.h"

namespace {

using platform::ByteReader;

constexpr intptr_t kUnknownAttribute = plugin::kShortAnswer;
constexpr int32_t kBadArgument = plugin::kRecordsBadArgument;
constexpr int32_t kNoRoom = -108;

// ---- Kind blocks and option lists.

constexpr size_t kKindAt = 0;
constexpr size_t kNameAt = 2;          // kinds other than 22: the Pascal name
constexpr size_t kNameCountAt = 2;     // kind 22: the u16 name count, then the names
constexpr size_t kNamesAt = 4;
constexpr size_t kPascalFieldBytes = 1 + kXdmr1KindNameMax;

uint32_t SizeOf(Handle handle) {
    uint32_t size = 0;
    return handle && HandleGetSizeChecked(handle, &size) == kMemNoError ? size : 0;
}

// The kind and its one name (for kind 22 as a list of that one name, so that the count read at 2 is
// a count and not the name's bytes).
void StoreKindAndName(Handle block, uint16_t kind, const uint8_t* name) {
    if (SizeOf(block) < kXdmr1KindBlockBytes) {
        return;
    }
    uint8_t* bytes = *block;
    platform::StoreU16LE(bytes, kKindAt, kind);
    if (kind == kXdmr1KindSeveralNames) {
        platform::StoreU16LE(bytes, kNameCountAt, 1);
        std::memcpy(bytes + kNamesAt, name, 1 + name[0]);
    } else {
        std::memcpy(bytes + kNameAt, name, 1 + name[0]);
    }
}

// ---- Job attributes.

// A u16 count and count u32 handles, all consumed; stored (ended by 0) when at most 15 came, else the
// array left empty.
bool ReadHandleList(ByteReader& reader, uint32_t (&handles)[kXdmr1RecordHandles]) {
    uint32_t count = 0;
    if (!plugin::ReadCount(reader, 2, 4, &count)) {
        return false;
    }
    std::fill(std::begin(handles), std::end(handles), 0u);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t handle = reader.U32();
        if (count < kXdmr1RecordHandles) {
            handles[i] = handle;
        }
    }
    return !reader.Failed();
}

using JobDecode = bool (*)(ByteReader&, Xdmr1JobRecord&);

struct JobRow {
    uint16_t id;
    JobDecode decode;
};

constexpr JobRow kJobRows[] = {
    {4, [](ByteReader& r, Xdmr1JobRecord& j) { return plugin::ReadCodedText(r, nullptr, j.jobName, kXdmr1JobNameMax); }},
    {6, [](ByteReader& r, Xdmr1JobRecord& j) { return plugin::ReadCodedText(r, nullptr, j.jobOwner, kXdmr1JobOwnerMax); }},
    {8, [](ByteReader& r, Xdmr1JobRecord& j) { return plugin::ReadPascal(r, j.clientJobNumber, kXdmr1ClientJobNumberMax); }},
    {9, [](ByteReader& r, Xdmr1JobRecord& j) { return plugin::ReadPackedDate(r, &j.jobTime, true); }},
    {27,
     [](ByteReader& r, Xdmr1JobRecord& j) {
         const uint8_t status = r.U8();
         const uint8_t reason = r.U8();
         const uint8_t previous = r.U8();
         uint32_t further = 0;
         plugin::ReadCount(r, 1, 1, &further);
         r.Skip(further);
         if (r.Failed()) {
             return false;
         }
         j.jobStatus = status;
         j.jobReason = reason;
         j.previousJobStatus = previous;
         return true;
     }},
    {2004, [](ByteReader& r, Xdmr1JobRecord& j) { j.impressionCount = r.U16(); return !r.Failed(); }},
    {2006, [](ByteReader& r, Xdmr1JobRecord& j) { j.jobDataSize = r.U32(); return !r.Failed(); }},
    {2007, [](ByteReader& r, Xdmr1JobRecord& j) { j.jobCopies = r.U16(); return !r.Failed(); }},
    {2018, [](ByteReader& r, Xdmr1JobRecord& j) { return ReadHandleList(r, j.documentHandles); }},
    {2023, [](ByteReader& r, Xdmr1JobRecord& j) { j.completedImpressionCount = r.U16(); return !r.Failed(); }},
    {2027, [](ByteReader& r, Xdmr1JobRecord& j) { return ReadHandleList(r, j.binderHandles); }},
};

// ---- Document attributes.

// The kind stored for attribute 2009's code and sub-code; codes not listed are stored as they came.
struct KindRow {
    uint8_t code;
    int16_t subCode;  // -1: any
    uint16_t kind;
};
constexpr KindRow kKindRows[] = {
    {101, -1, 2}, {18, 100, 2}, {18, 101, 1}, {102, -1, 1}, {106, -1, 18}, {107, -1, 18},
    {108, -1, 18}, {109, -1, 18}, {110, -1, 18}, {114, -1, 18}, {115, -1, 18},
};

uint16_t KindOf(uint8_t code, uint8_t subCode) {
    for (const KindRow& row : kKindRows) {
        if (row.code == code && (row.subCode < 0 || row.subCode == subCode)) {
            return row.kind;
        }
    }
    return code;
}

bool ReadKindAndName(ByteReader& reader, Xdmr1DocumentRecord& document) {
    const uint8_t code = reader.U8();
    const uint8_t subCode = reader.U8();
    uint8_t name[kPascalFieldBytes] = {};
    plugin::ReadPascal(reader, name, kXdmr1KindNameMax);
    reader.Skip(2);
    if (reader.Failed()) {
        return false;
    }
    StoreKindAndName(document.kindBlock, KindOf(code, subCode), name);
    return true;
}

// Attribute 2121: a u16 count (the width the device sends; there is no length word to realign on) and
// count {u16 character-set code, Pascal name}. Stored only when the block's kind is 22 at that moment.
bool ReadNameList(ByteReader& reader, Xdmr1DocumentRecord& document) {
    uint32_t count = 0;
    if (!plugin::ReadCount(reader, 2, 3, &count)) {
        return false;
    }
    // The names as cut to their limit, measured on a copy of the reader first.
    ByteReader measure = reader;
    size_t bytes = kNamesAt;
    uint8_t name[kPascalFieldBytes] = {};
    for (uint32_t i = 0; i < count; ++i) {
        plugin::ReadCodedText(measure, nullptr, name, kXdmr1KindNameMax);
        bytes += 1 + name[0];
    }
    if (measure.Failed()) {
        reader.Fail();
        return false;
    }
    Handle block = document.kindBlock;
    if (xdmr1DocumentKind(block) != kXdmr1KindSeveralNames) {
        reader = measure;  // skipped
        return true;
    }
    if (count == 1) {
        plugin::ReadCodedText(reader, nullptr, name, kXdmr1KindNameMax);
        StoreKindAndName(block, kXdmr1KindOneName, name);
        return true;
    }
    if (SizeOf(block) < bytes && HandleSetSize(block, static_cast<uint32_t>(bytes)) != kMemNoError) {
        platform::StoreU16LE(*block, kNameCountAt, 0);
        reader = measure;  // the names skipped
        return true;
    }
    uint8_t* out = *block;
    platform::StoreU16LE(out, kNameCountAt, static_cast<uint16_t>(count));
    size_t at = kNamesAt;
    for (uint32_t i = 0; i < count; ++i) {
        plugin::ReadCodedText(reader, nullptr, out + at, kXdmr1KindNameMax);
        at += 1 + out[at];
    }
    return true;
}

// Attribute 2010: a u8 count and count {u8, u8, u16}; stored when at most 10, else count 0 and the
// entries skipped.
bool ReadOptions(ByteReader& reader, Xdmr1DocumentRecord& document) {
    uint32_t count = 0;
    if (!plugin::ReadCount(reader, 1, 4, &count)) {
        return false;
    }
    const uint8_t* entries = reader.Take(4 * count);
    if (SizeOf(document.options) < kXdmr1OptionListBytes) {
        return true;
    }
    uint8_t* out = *document.options;
    if (count > kXdmr1OptionsMax) {
        out[0] = 0;
        return true;
    }
    out[0] = static_cast<uint8_t>(count);
    if (count != 0) {
        std::memcpy(out + 1, entries, 4 * count);
    }
    return true;
}

using DocumentDecode = bool (*)(ByteReader&, Xdmr1DocumentRecord&);

struct DocumentRow {
    uint16_t id;
    DocumentDecode decode;
};

constexpr DocumentRow kDocumentRows[] = {
    {36, [](ByteReader& r, Xdmr1DocumentRecord& d) { d.holdingJob = r.U32(); return !r.Failed(); }},
    {2007, [](ByteReader& r, Xdmr1DocumentRecord& d) { d.documentCopies = static_cast<int16_t>(r.U16()); return !r.Failed(); }},
    {2008, [](ByteReader& r, Xdmr1DocumentRecord& d) { d.binderOutput = r.U8(); return !r.Failed(); }},
    {2009, ReadKindAndName},
    {2010, ReadOptions},
    {2027, [](ByteReader& r, Xdmr1DocumentRecord& d) { return ReadHandleList(r, d.binderHandles); }},
    {2121, ReadNameList},
    {2122, [](ByteReader& r, Xdmr1DocumentRecord& d) { d.binderPartition = r.U8(); return !r.Failed(); }},
    {2123, [](ByteReader& r, Xdmr1DocumentRecord& d) { d.binderFace = r.U8(); return !r.Failed(); }},
    {2227, [](ByteReader& r, Xdmr1DocumentRecord& d) { d.documentRole = r.U8(); return !r.Failed(); }},
};

using BinderDecode = bool (*)(ByteReader&, Xdmr1BinderRecord&);

struct BinderRow {
    uint16_t id;
    BinderDecode decode;
};

constexpr BinderRow kBinderRows[] = {
    {36, [](ByteReader& r, Xdmr1BinderRecord& b) { b.holdingJob = r.U32(); return !r.Failed(); }},
    {2007, [](ByteReader& r, Xdmr1BinderRecord& b) { b.binderCopies = static_cast<int16_t>(r.U16()); return !r.Failed(); }},
};

// One value through its table's row: 9 for an id the table lacks (the reader failed, as its value
// cannot be stepped over) or a value that does not fit.
template <class Row, size_t N, class Record>
intptr_t Decode(const Row (&rows)[N], ByteReader& reader, uint16_t id, Record* record) {
    if (!record) {
        reader.Fail();
        return kUnknownAttribute;
    }
    for (const Row& row : rows) {
        if (row.id == id) {
            row.decode(reader, *record);
            return plugin::ReadResult(reader);
        }
    }
    reader.Fail();
    return kUnknownAttribute;
}

// ---- Making and freeing records.

template <class Record>
Record* NewPlainRecord() {
    return reinterpret_cast<Record*>(MemNewPtrClear(sizeof(Record)));
}

void DisposeDocument(Xdmr1DocumentRecord* document) {
    HandleDispose(document->kindBlock);
    xdmr1DisposeOptionList(document->options);
    MemDisposePtr(document);
}

// A document with its kind block and option list, both or none.
Xdmr1DocumentRecord* NewDocument() {
    auto* document = NewPlainRecord<Xdmr1DocumentRecord>();
    if (!document) {
        return nullptr;
    }
    document->kindBlock = HandleNewClear(kXdmr1KindBlockBytes);
    document->options = xdmr1NewOptionList();
    if (!document->kindBlock || !document->options) {
        DisposeDocument(document);
        return nullptr;
    }
    return document;
}

// What the readers need of each record kind.
struct JobKind {
    using Record = Xdmr1JobRecord;
    static Record* New() { return NewPlainRecord<Record>(); }
    static void SetHandle(Record& r, uint32_t handle) { r.jobHandle = handle; }
    static intptr_t Decode(ByteReader& reader, uint16_t id, Record* r) { return xdmr1DecodeJobAttribute(reader, id, r); }
    static void Free(Record* head) { xdmr1FreeJobRecords(head); }
};
struct DocumentKind {
    using Record = Xdmr1DocumentRecord;
    static Record* New() { return NewDocument(); }
    static void SetHandle(Record& r, uint32_t handle) { r.documentHandle = handle; }
    static intptr_t Decode(ByteReader& reader, uint16_t id, Record* r) {
        return xdmr1DecodeDocumentAttribute(reader, id, r);
    }
    static void Free(Record* head) { xdmr1FreeDocumentRecords(head); }
};
struct BinderKind {
    using Record = Xdmr1BinderRecord;
    static Record* New() { return NewPlainRecord<Record>(); }
    static void SetHandle(Record& r, uint32_t handle) { r.binderHandle = handle; }
    static intptr_t Decode(ByteReader& reader, uint16_t id, Record* r) {
        return xdmr1DecodeBinderAttribute(reader, id, r);
    }
    static void Free(Record* head) { xdmr1FreeBinderRecords(head); }
};

// The reader's error: the whole list freed, the head reset.
template <class Kind>
int32_t Fail(typename Kind::Record** head, intptr_t result) {
    Kind::Free(*head);
    *head = nullptr;
    return static_cast<int32_t>(result);
}

template <class Kind>
typename Kind::Record* Append(typename Kind::Record** head, uint32_t handle) {
    typename Kind::Record* record = Kind::New();
    if (record) {
        Kind::SetHandle(*record, handle);
        plugin::AppendRecord(head, record);
    }
    return record;
}

template <class Kind>
int32_t ReadByEntry(const uint8_t* answer, uint32_t size, uint32_t count, typename Kind::Record** head) {
    if (!answer || !head) {
        return kBadArgument;
    }
    ByteReader reader(answer, size);
    typename Kind::Record* current = nullptr;
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t handle = reader.U32();
        const uint16_t id = reader.U16();
        if (reader.Failed()) {
            return Fail<Kind>(head, plugin::kShortAnswer);
        }
        if (!current || handle != previous) {
            current = Append<Kind>(head, handle);
            if (!current) {
                return Fail<Kind>(head, kNoRoom);
            }
            previous = handle;
        }
        const intptr_t decoded = Kind::Decode(reader, id, current);
        if (decoded != 0) {
            return Fail<Kind>(head, decoded);
        }
    }
    return 0;
}

// attributeCount x {u16 id, value} into the record.
template <class Kind>
intptr_t ReadAttributes(ByteReader& reader, uint16_t attributeCount, typename Kind::Record* record) {
    for (uint16_t i = 0; i < attributeCount; ++i) {
        const uint16_t id = reader.U16();
        if (reader.Failed()) {
            return plugin::kShortAnswer;
        }
        const intptr_t decoded = Kind::Decode(reader, id, record);
        if (decoded != 0) {
            return decoded;
        }
    }
    return 0;
}

template <class Kind>
int32_t ReadByHandle(const uint8_t* answer, uint32_t size, uint32_t handleCount, uint16_t attributeCount,
                     typename Kind::Record** head) {
    if (!answer || !head) {
        return kBadArgument;
    }
    ByteReader reader(answer, size);
    for (uint32_t i = 0; i < handleCount; ++i) {
        const uint32_t handle = reader.U32();
        if (reader.Failed()) {
            return Fail<Kind>(head, plugin::kShortAnswer);
        }
        typename Kind::Record* record = Append<Kind>(head, handle);
        if (!record) {
            return Fail<Kind>(head, kNoRoom);
        }
        const intptr_t decoded = ReadAttributes<Kind>(reader, attributeCount, record);
        if (decoded != 0) {
            return Fail<Kind>(head, decoded);
        }
    }
    return 0;
}

template <class Kind>
int32_t ReadOne(const uint8_t* answer, uint32_t size, uint16_t attributeCount, uint32_t handle,
                typename Kind::Record** head) {
    if (!answer || !head) {
        return kBadArgument;
    }
    typename Kind::Record* record = Append<Kind>(head, handle);
    if (!record) {
        return Fail<Kind>(head, kNoRoom);
    }
    ByteReader reader(answer, size);
    const intptr_t decoded = ReadAttributes<Kind>(reader, attributeCount, record);
    return decoded == 0 ? 0 : Fail<Kind>(head, decoded);
}

// Runs fn(bytes) with the handle locked, its lock state restored after.
template <class Fn>
void WithLocked(Handle handle, Fn&& fn) {
    const uint8_t state = HandleGetState(handle);
    HandleLock(handle);
    fn(*handle);
    HandleSetState(handle, state);
}

}  // namespace

uint16_t xdmr1DocumentKind(Handle kindBlock) {
    return SizeOf(kindBlock) >= kNameAt ? platform::LoadU16LE(*kindBlock, kKindAt) : 0;
}

uint16_t xdmr1DocumentNameCount(Handle kindBlock) {
    if (SizeOf(kindBlock) < kNamesAt) {
        return 0;
    }
    return xdmr1DocumentKind(kindBlock) == kXdmr1KindSeveralNames ? platform::LoadU16LE(*kindBlock, kNameCountAt) : 1;
}

Handle xdmr1NewOptionList() { return HandleNewClear(kXdmr1OptionListBytes); }

void xdmr1DisposeOptionList(Handle options) {
    if (options) {
        HandleDispose(options);
    }
}

intptr_t xdmr1DecodeJobAttribute(ByteReader& reader, uint16_t id, Xdmr1JobRecord* job) {
    if (job) {
        job->refreshMarks = 0;
    }
    return Decode(kJobRows, reader, id, job);
}

intptr_t xdmr1DecodeDocumentAttribute(ByteReader& reader, uint16_t id, Xdmr1DocumentRecord* document) {
    return Decode(kDocumentRows, reader, id, document);
}

intptr_t xdmr1DecodeBinderAttribute(ByteReader& reader, uint16_t id, Xdmr1BinderRecord* binder) {
    return Decode(kBinderRows, reader, id, binder);
}

int32_t xdmr1ReadJobsByEntry(const uint8_t* answer, uint32_t size, uint32_t count, Xdmr1JobRecord** head) {
    return ReadByEntry<JobKind>(answer, size, count, head);
}
int32_t xdmr1ReadDocumentsByEntry(const uint8_t* answer, uint32_t size, uint32_t count,
                                  Xdmr1DocumentRecord** head) {
    return ReadByEntry<DocumentKind>(answer, size, count, head);
}
int32_t xdmr1ReadBindersByEntry(const uint8_t* answer, uint32_t size, uint32_t count, Xdmr1BinderRecord** head) {
    return ReadByEntry<BinderKind>(answer, size, count, head);
}
int32_t xdmr1ReadJobsByHandle(const uint8_t* answer, uint32_t size, uint32_t handleCount, uint16_t attributeCount,
                              Xdmr1JobRecord** head) {
    return ReadByHandle<JobKind>(answer, size, handleCount, attributeCount, head);
}
int32_t xdmr1ReadDocumentsByHandle(const uint8_t* answer, uint32_t size, uint32_t handleCount,
                                   uint16_t attributeCount, Xdmr1DocumentRecord** head) {
    return ReadByHandle<DocumentKind>(answer, size, handleCount, attributeCount, head);
}
int32_t xdmr1ReadBindersByHandle(const uint8_t* answer, uint32_t size, uint32_t handleCount,
                                 uint16_t attributeCount, Xdmr1BinderRecord** head) {
    return ReadByHandle<BinderKind>(answer, size, handleCount, attributeCount, head);
}
int32_t xdmr1ReadJobAttributes(const uint8_t* answer, uint32_t size, uint16_t attributeCount, uint32_t handle,
                               Xdmr1JobRecord** head) {
    return ReadOne<JobKind>(answer, size, attributeCount, handle, head);
}
int32_t xdmr1ReadDocumentAttributes(const uint8_t* answer, uint32_t size, uint16_t attributeCount, uint32_t handle,
                                    Xdmr1DocumentRecord** head) {
    return ReadOne<DocumentKind>(answer, size, attributeCount, handle, head);
}

void xdmr1FreeJobRecords(Xdmr1JobRecord* head) { plugin::FreeRecords(head, MemDisposePtr); }
void xdmr1FreeDocumentRecords(Xdmr1DocumentRecord* head) { plugin::FreeRecords(head, DisposeDocument); }
void xdmr1FreeBinderRecords(Xdmr1BinderRecord* head) { plugin::FreeRecords(head, MemDisposePtr); }

Xdmr1JobRecord* xdmr1FindJobRecord(Xdmr1JobRecord* head, uint32_t jobHandle) {
    return plugin::FindRecord(head, [&](const Xdmr1JobRecord& job) { return job.jobHandle == jobHandle; });
}

Xdmr1BinderRecord* xdmr1FindBinderRecord(Xdmr1BinderRecord* head, uint32_t jobHandle, uint32_t binderHandle) {
    return plugin::FindRecord(head, [&](const Xdmr1BinderRecord& binder) {
        return binderHandle != 0 ? binder.binderHandle == binderHandle : binder.holdingJob == jobHandle;
    });
}

Xdmr1DocumentRecord* xdmr1FindJobDocument(Xdmr1DocumentRecord* head, uint32_t jobHandle) {
    return plugin::ChooseJobDocument(
        head, [&](const Xdmr1DocumentRecord& d) { return d.holdingJob == jobHandle; },
        [](const Xdmr1DocumentRecord& d) { return d.documentRole; },
        [](const Xdmr1DocumentRecord& d) { return static_cast<int32_t>(d.documentCopies); });
}

void xdmr1RemoveJobRecord(Xdmr1JobRecord** head, uint32_t jobHandle) {
    plugin::RemoveRecord(head, [&](const Xdmr1JobRecord& job) { return job.jobHandle == jobHandle; },
                         MemDisposePtr);
}

void xdmr1RemoveDocumentRecord(Xdmr1DocumentRecord** head, uint32_t jobHandle) {
    plugin::RemoveRecord(head, [&](const Xdmr1DocumentRecord& d) { return d.holdingJob == jobHandle; },
                         DisposeDocument);
}

void xdmr1RemoveBinderRecord(Xdmr1BinderRecord** head, uint32_t binderHandle) {
    plugin::RemoveRecord(head, [&](const Xdmr1BinderRecord& b) { return b.binderHandle == binderHandle; },
                         MemDisposePtr);
}

Xdmr1JobRecord* xdmr1FindOrAddJobRecord(Xdmr1JobRecord** head, uint32_t jobHandle) {
    if (!head) {
        return nullptr;
    }
    if (Xdmr1JobRecord* found = xdmr1FindJobRecord(*head, jobHandle)) {
        return found;
    }
    return Append<JobKind>(head, 0);
}

Xdmr1DocumentRecord* xdmr1FindOrAddDocumentRecord(Xdmr1DocumentRecord** head, uint32_t jobHandle) {
    if (!head) {
        return nullptr;
    }
    if (Xdmr1DocumentRecord* found = xdmr1FindJobDocument(*head, jobHandle)) {
        return found;
    }
    Xdmr1DocumentRecord* document = Append<DocumentKind>(head, 0);
    if (document) {
        document->holdingJob = jobHandle;
    }
    return document;
}

void xdmr1FindOrAddBinderRecord(Xdmr1BinderRecord** head, uint32_t jobHandle, uint32_t binderHandle) {
    if (!head || xdmr1FindBinderRecord(*head, jobHandle, binderHandle)) {
        return;
    }
    if (Xdmr1BinderRecord* binder = Append<BinderKind>(head, 0)) {
        binder->holdingJob = jobHandle;
    }
}

int32_t xdmr1CopyJobIds(const Xdmr1JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes) {
    return plugin::CopyRecordHandles(head, out, count, sizeBytes, [](const Xdmr1JobRecord& j) { return j.jobHandle; });
}

int32_t xdmr1CopyDocumentHandles(const Xdmr1JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes) {
    return plugin::CopyRecordHandleArrays(head, out, count, sizeBytes,
                                          [](const Xdmr1JobRecord& j) -> const auto& { return j.documentHandles; });
}

int32_t xdmr1CopyBinderHandles(const Xdmr1JobRecord* head, uint32_t* out, uint16_t* count, uint32_t sizeBytes) {
    return plugin::CopyRecordHandleArrays(head, out, count, sizeBytes,
                                          [](const Xdmr1JobRecord& j) -> const auto& { return j.binderHandles; });
}

int32_t xdmr1CopyHandleContents(Handle source, Handle destination) {
    if (!source || !destination) {
        return kBadArgument;
    }
    const uint32_t size = SizeOf(source);
    if (SizeOf(destination) < size && HandleSetSize(destination, size) != kMemNoError) {
        return 0;
    }
    if (size == 0) {
        return 0;
    }
    WithLocked(source, [&](const uint8_t* from) {
        WithLocked(destination, [&](uint8_t* to) { std::memcpy(to, from, size); });
    });
    return 0;
}

int32_t xdmr1CopyOptionList(Handle source, Handle destination) {
    if (!source || !destination) {
        return kBadArgument;
    }
    if (SizeOf(source) == kXdmr1OptionListBytes && SizeOf(destination) == kXdmr1OptionListBytes) {
        std::memcpy(*destination, *source, kXdmr1OptionListBytes);
    }
    return 0;
}

int32_t xdmr1ReportedCopies(const Xdmr1JobRecord* job, const Xdmr1DocumentRecord* document) {
    if (!document) {
        return 0;
    }
    int64_t copies = document->documentCopies;
    if (job && job->jobCopies >= 2) {
        copies = job->jobCopies;
    }
    if (xdmr1DocumentKind(document->kindBlock) == kXdmr1KindSeveralNames) {
        copies *= xdmr1DocumentNameCount(document->kindBlock);
    }
    // 65535 copies of 65535 names pass the 32-bit answer: held at its largest.
    return static_cast<int32_t>(std::clamp<int64_t>(copies, INT32_MIN, INT32_MAX));
}

const uint8_t* xdmr1DecodeDateTime(const uint8_t* packed, platform::LocalTime* out, bool toLocal) {
    if (!packed) {
        return nullptr;
    }
    ByteReader reader(packed, plugin::kPackedDateBytes);
    plugin::ReadPackedDate(reader, out, toLocal);
    return packed + plugin::kPackedDateBytes;
}

const uint8_t* xdmr1DecodeLocalDateTime(const uint8_t* packed, platform::LocalTime* out) {
    return xdmr1DecodeDateTime(packed, out, true);
}
