// The job-log and service-call-log handlers: the request's keys, the fetch, and the keys of each record's
// class item in their order with the rules of when each is written.
#include "plugin_v2/Xdmr2LogKeys.h"

#include <cstring>

#include "plist/ClassValues.h"
#include "plist/DataObject.h"
#include "plist/MemHandle.h"
#include "plist/StrUtil.h"
#include "plist/StringObject.h"
#include "plist/TicketStatus.h"
#include "plugin_common/Fold.h"
#include "plugin_common/OwnString.h"
#include "plugin_common/TicketKeys.h"
#include "plugin_v2/Xdmr2Entry.h"
#include "plugin_v2/Xdmr2LogFetch.h"
#include "plugin_v2/Xdmr2LogRecords.h"

namespace {

// The same numbers as kXdmr2FetchMissing and kXdmr2FetchNoHandle, held in the handlers' result
// type so that they compare directly with ticket statuses.
constexpr intptr_t kMissingArgument = 15850;
constexpr intptr_t kNoMemory = 15851;
// The value under this key becomes the fetch's endRecord, the last record of the window, and the
// one under the next key its requiredCount.
constexpr char kKeyWritePointer[] = "Quellan.JobLogRecordWritePointer";
constexpr char kKeyRequireCount[] = "Quellan.LogRequireCount";

using plugin::OwnString;

// Makes a new string object on each call, which the caller has to own; Write puts it into an
// OwnString for the length of one write.
ObjHeader* KeyOf(const char* key) { return StrCreateWithCString(ObjDefaultAllocator(), key, StrSystemEncoding()); }

// The keys of one class item, written one at a time. Each write reads the class item (or begins it),
// sets its key and writes it back; what a write answers otherwise is not looked at, but a key or value
// that cannot be made, or a write that runs out of memory, stops the writer with 15851: later writes do
// nothing.
class ClassWriter {
public:
    // Both pointers are kept as they are, so the answer and the class key must outlive the writer.
    // WriteRecords declares the key's owner ahead of the writer in the same loop pass for this
    // reason.
    ClassWriter(ObjHeader* answer, ObjHeader* classKey) : answer_(answer), classKey_(classKey) {}

    // The ticket takes signed numbers, so a value above 2147483647 arrives negative: 0xFFFFFFFF is
    // written as -1.
    void Number(const char* key, uint32_t value) {
        Write(key, [&](ObjHeader* k) { return TicketSet2ClassSInt32(answer_, classKey_, k, static_cast<int32_t>(value)); });
    }
    // The setter takes plain bytes, so the time is copied out in its memory layout, without any
    // conversion of its fields.
    void Time(const char* key, const platform::LocalTime& time) {
        uint8_t bytes[sizeof time];
        std::memcpy(bytes, &time, sizeof time);
        Write(key, [&](ObjHeader* k) { return xdmr2SetClassTime(answer_, classKey_, k, bytes); });
    }
    void Text(const char* key, const uint8_t* pascal) {
        Write(key, [&](ObjHeader* k) { return xdmr2SetClassPString(answer_, classKey_, k, pascal); });
    }
    // The bytes of a Pascal text, without its length byte (empty for an empty text).
    void TextBytes(const char* key, const uint8_t* pascal) { Data(key, pascal + 1, pascal[0]); }
    void Data(const char* key, const uint8_t* bytes, uint32_t length) {
        // An empty value still produces a data object, of length 0, so its key is written rather
        // than left out. Answering 15851 from here is what makes Write stop the writer when the
        // object cannot be made.
        Write(key, [&](ObjHeader* k) -> intptr_t {
            ObjHeader* data = DataCreate(ObjDefaultAllocator(), length ? bytes : nullptr, length);
            if (!data) {
                return kNoMemory;
            }
            const intptr_t status = TicketSet2ClassData(answer_, classKey_, k, data);
            // The creating reference is given up whatever the ticket answered, so a failed write
            // does not leak the object.
            ObjRelease(data);
            return status;
        });
    }
    void Array(const char* key, const uint32_t* values, uint32_t count) {
        Write(key, [&](ObjHeader* k) {
            return TicketSet2ClassSInt32Array(answer_, classKey_, k, reinterpret_cast<const int32_t*>(values),
                                              static_cast<int32_t>(count));
        });
    }
    // A counted group: its count when it is present, and its columns when it holds entries.
    template <size_t Columns>
    void Group(const char* countKey, const Xdmr2LogGroup<Columns>& group, const char* const (&columnKeys)[Columns]) {
        // The column count is deduced from both the group and the key table, so a table with a key
        // too few or too many does not compile. A present two-column group with count 3 gives the
        // count and two arrays of 3 numbers; with count 0 it gives the count alone.
        if (!group.mark) {
            return;
        }
        Number(countKey, group.count);
        if (group.count == 0) {
            return;
        }
        for (size_t c = 0; c < Columns; ++c) {
            Array(columnKeys[c], group.columns[c], group.count);
        }
    }

    intptr_t result() const { return result_; }

private:
    // The one path through which the public writers reach the ticket. It makes the key string,
    // hands it to the caller's setter and keeps the first memory failure in result_, so callers
    // can write a long run of keys and look at result() once at the end.
    template <class Set>
    void Write(const char* key, Set&& set) {
        if (result_ != 0) {
            return;
        }
        const OwnString keyString(KeyOf(key));
        const intptr_t status = keyString.get() ? set(keyString.get()) : kNoMemory;
        // The setters' own 15851 and the ticket's out-of-memory status are folded into one value.
        // Any other status leaves result_ at 0, so the next key is still tried and the missing one
        // is not reported.
        if (status == kNoMemory || status == kTicketOutOfMemory) {
            result_ = kNoMemory;
        }
    }

    ObjHeader* answer_;
    ObjHeader* classKey_;
    intptr_t result_ = 0;
};

// Groups of fields that depend on a mark are left out when the mark is not set; the other keys are
// written with whatever the record holds. No write is tested here, since after a memory failure
// the writer ignores the remaining calls.
void WriteJobLogRecord(ClassWriter& w, const Xdmr2JobLogRecord& r) {
    // One mark decides for both keys, so the format never appears without its time.
    if (r.recordTimeMark) {
        w.Time("Quellan.JobLogRecordTime", r.recordTime);
        w.Number("Quellan.JobLogRecordFormat", r.recordFormat);
    }
    w.Number("Quellan.JobLogReadMark", r.readMark);
    w.Text("Quellan.JobLogName", r.jobName);
    w.Text("Quellan.JobLogDetailName", r.detailName);
    w.Text("Quellan.JobLogOwner", r.owner);
    w.Number("Quellan.JobLogNameCode", r.jobNameCode);
    w.Number("Quellan.JobLogDetailNameCode", r.detailNameCode);
    w.Number("Quellan.JobLogOwnerCode", r.ownerCode);
    // The same three texts again as data objects, with the length byte dropped: the Pascal bytes
    // 3, 'a', 'b', 'c' become the three bytes "abc".
    w.TextBytes("Quellan.JobLogNameByData", r.jobName);
    w.TextBytes("Quellan.JobLogDetailNameByData", r.detailName);
    w.TextBytes("Quellan.JobLogOwnerByData", r.owner);
    if (r.clientJobIdMark) {
        // Written at its fixed length, since the field carries no length of its own.
        w.Data("Quellan.JobLogClientJobID", r.clientJobId, kXdmr2ClientJobIdBytes);
    }
    if (r.submissionTimeMark) {
        w.Time("Quellan.JobLogSubmissionTime", r.submissionTime);
    }
    w.Number("Quellan.JobLogUserID", r.userId);
    if (r.processingTimeMark) {
        w.Time("Quellan.JobLogTimeAtProcessing", r.processingTime);
    }
    if (r.completionTimeMark) {
        w.Time("Quellan.JobLogTimeAtCompleted", r.completionTime);
    }
    w.Number("Quellan.JobLogCompleteState", r.completionState);
    w.Number("Quellan.JobLogIdentifier", r.identifier);
    // Keys are matched to the group's columns by position: the first names columns[0], the second
    // columns[1]. Reordering a table here would put values under the wrong keys without any error;
    // the same holds for the tables below.
    static constexpr const char* kResTotal[] = {"Quellan.JobLogResTotalObject", "Quellan.JobLogResTotalCounter"};
    w.Group("Quellan.JobLogResTotalCount", r.resourceTotals, kResTotal);
    static constexpr const char* kResDetail[] = {"Quellan.JobLogResDetailObject", "Quellan.JobLogResDetailData1",
                                                 "Quellan.JobLogResDetailData2", "Quellan.JobLogResDetailData3",
                                                 "Quellan.JobLogResDetailCounter"};
    w.Group("Quellan.JobLogResDetailCount", r.resourceDetails, kResDetail);
    // A single mark covers all six medium keys, so they appear together or not at all.
    if (r.mediumMark) {
        w.Number("Quellan.JobLogMediumType", r.mediumType);
        w.Number("Quellan.JobLogMediumColor", r.mediumColor);
        w.Number("Quellan.JobLogMediumSize", r.mediumSize);
        w.Number("Quellan.JobLogMediumWidth", r.mediumWidth);
        w.Number("Quellan.JobLogMediumHeight", r.mediumHeight);
        w.Number("Quellan.JobLogMediumOrientation", r.mediumOrientation);
    }
    w.Number("Quellan.JobLogImpressionCompleted", r.impressionsCompleted);
    static constexpr const char* kInkUse[] = {"Quellan.JobLogInkAmountUsedColor", "Quellan.JobLogInkAmountUsedAmount",
                                              "Quellan.JobLogInkAmountUsedUnit"};
    w.Group("Quellan.JobLogInkAmountUsedCount", r.inkUse, kInkUse);
    static constexpr const char* kInkDensity[] = {"Quellan.JobLogInkDensityColor", "Quellan.JobLogInkDensity"};
    w.Group("Quellan.JobLogInkDensityCount", r.inkDensity, kInkDensity);
}

void WriteServiceLogRecord(ClassWriter& w, const Xdmr2ServiceLogRecord& r) {
    // The mark governs the state and the format as well as the two times. The keys after this
    // block do not depend on it.
    if (r.timesMark) {
        w.Time("Quellan.ServiceCallLogRecordTime", r.recordTime);
        w.Time("Quellan.ServiceCallLogRevertTime", r.revertTime);
        w.Number("Quellan.ServiceCallLogState", r.state);
        w.Number("Quellan.ServiceCallLogFormat", r.format);
    }
    w.Number("Quellan.ServiceCallLogObject", r.object);
    static constexpr const char* kResTotal[] = {"Quellan.ServiceCallLogResTotalObject",
                                                "Quellan.ServiceCallLogResTotalCounter"};
    w.Group("Quellan.ServiceCallLogResTotalCount", r.resourceTotals, kResTotal);
    w.Number("Quellan.ServiceCallLogCodeType", r.codeType);
    w.Number("Quellan.ServiceCallLogCodeID", r.codeId);
    w.Number("Quellan.ServiceCallLogSubID", r.subId);
    w.Number("Quellan.ServiceCallLogPosition", r.position);
}

// The class item's key: the prefix and the record number in signed decimal, as a string object; null
// when it cannot be made.
ObjHeader* ClassKeyOf(const char* prefix, uint32_t number) {
    // The buffer has room for the longest Pascal string, a length byte and 255 characters. A
    // signed 32-bit number needs at most 11 characters and its length byte, so 16 bytes hold the
    // digits. Prefix "JobLog-" with record 42 gives "JobLog-42", of length 9.
    uint8_t key[256] = {};
    CStrToPStr(prefix, key);
    uint8_t digits[16] = {};
    IntToPStr(number, digits);
    PStrAppend(key, digits);
    return StrCreateWithPString(ObjDefaultAllocator(), key, StrSystemEncoding());
}

// One log: its request key, the prefix of its class items, its fetch, and the writer of one record.
template <class Record>
struct LogKind {
    // The shared templates below reach everything that differs between the two logs through these
    // members. The free function must be the one that belongs to the fetch, as it releases the
    // list which that fetch built.
    const char* numberKey;
    const char* prefix;
    uint16_t (*fetch)(Xdmr2Session*, uint32_t, uint32_t, Record**);
    void (*free)(Record*);
    void (*write)(ClassWriter&, const Record&);
};

constexpr LogKind<Xdmr2JobLogRecord> kJobLog{"Quellan.JobLogRecordNumber", "JobLog-", xdmr2FetchJobLog,
                                             xdmr2FreeJobLogRecords, WriteJobLogRecord};
constexpr LogKind<Xdmr2ServiceLogRecord> kServiceLog{"Quellan.ServiceCallLogRecordNumber", "SVCLog-",
                                                     xdmr2FetchServiceCallLog, xdmr2FreeServiceLogRecords,
                                                     WriteServiceLogRecord};

// Writes one class item per record and the record numbers; 0, or 15851 when a key, value or the number
// array could not be made.
template <class Record>
intptr_t WriteRecords(const LogKind<Record>& kind, const Record* head, ObjHeader* answer) {
    // The list is walked once just to size the number array, which has to be allocated whole
    // before the first record is written.
    uint32_t count = 0;
    for (const Record* record = head; record; record = record->next) {
        ++count;
    }
    // With no records neither a class item nor the number key is written, and the request still
    // succeeds.
    if (count == 0) {
        return 0;
    }
    // Cleared memory matters here: when the loop stops early, the slots it did not reach must read
    // as 0.
    auto* numbers = reinterpret_cast<int32_t*>(MemAllocClear(count * static_cast<uint32_t>(sizeof(int32_t))));
    if (!numbers) {
        return kNoMemory;
    }
    intptr_t result = 0;
    uint32_t slot = 0;
    for (const Record* record = head; record && slot < count && result == 0; record = record->next) {
        // Stored before the class key is made, so the record at which the loop stops is listed
        // too: records 7, 8 and 9 with a stop at 8 give 7, 8, 0.
        numbers[slot++] = static_cast<int32_t>(record->recordNumber);
        const OwnString classKey(ClassKeyOf(kind.prefix, record->recordNumber));
        if (!classKey.get()) {
            result = kNoMemory;
            break;
        }
        // Each record gets a fresh writer with its result at 0, bound to that record's class key.
        ClassWriter writer(answer, classKey.get());
        kind.write(writer, *record);
        result = writer.result();
    }
    // Also after a stop: the numbers of the records written, the slots not reached 0.
    const intptr_t written = plugin::WriteSInt32Array(answer, kind.numberKey, numbers, count);
    // An earlier failure takes precedence over the status of this write. When the records went
    // well, running out of memory becomes 15851 and any other ticket status is passed on as it is.
    if (result == 0 && written != 0) {
        result = written == kTicketOutOfMemory ? kNoMemory : written;
    }
    MemFree(numbers);
    return result;
}

// Each step runs only while result is still 0, so the first failure skips the rest and is what
// gets normalized at the end. Null arguments are the exception: they return 15850 directly.
template <class Record>
intptr_t GetLogRecords(const LogKind<Record>& kind, Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    if (!session || !request || !answer) {
        return kMissingArgument;
    }
    // Only the key's presence as an array is asked for; the numbers in it are not read here. The
    // window comes from the two values read next.
    intptr_t result = plugin::ProbeKey(request, kind.numberKey, plugin::KeyType::kArray);
    int32_t end = 0;
    int32_t count = 0;
    if (result == 0) {
        result = plugin::ReadSInt32(request, kKeyWritePointer, &end);
    }
    if (result == 0) {
        result = plugin::ReadSInt32(request, kKeyRequireCount, &count);
    }
    if (result == 0) {
        Record* head = nullptr;
        // With end 100, count 20 and 50 records held, the fetch asks for records 81 to 100. An end
        // or count of 0 is refused by the fetch before it sends a request. A count of -1 turns
        // into 4294967295, which the fetch cuts down to the number of records held.
        result = plugin::WidenStatus(
            kind.fetch(session, static_cast<uint32_t>(end), static_cast<uint32_t>(count), &head));
        if (result == 0) {
            result = WriteRecords(kind, head, answer);
        }
        // Reached after a failed fetch or a failed write as well, so a list that was built is
        // released on each path. It has to follow WriteRecords, which reads the records in place.
        kind.free(head);
    }
    return xdmr2NormalizeResult(result);
}

}  // namespace

// A result other than 0 does not mean an untouched answer: class items and keys written before the
// stop stay in it.
intptr_t xdmr2GetJobLogRecords(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return GetLogRecords(kJobLog, session, request, answer);
}

intptr_t xdmr2GetServiceCallLogRecords(Xdmr2Session* session, ObjHeader* request, ObjHeader* answer) {
    return GetLogRecords(kServiceLog, session, request, answer);
}
