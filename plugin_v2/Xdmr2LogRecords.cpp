// The job-log and service-call-log records: the attribute decoders, the readers of a whole log answer,
// and the walks and frees of their lists. Every byte is read through the bounded reader: an attribute is
// decoded within its own length, and a count, a length or a group that its bytes cannot hold fails the
// read.
#include "plugin_v2/Xdmr2LogRecords.h"

#include <array>

#include "platform/bytes.h"
#include "plist/MemHandle.h"
#include "plugin_common/PackedDate.h"
#include "plugin_common/ProtocolReads.h"
#include "plugin_common/RecordLists.h"
#include "plugin_v2/Xdmr2JobRecords.h"

namespace {

// Turns the bytes of a log answer into a linked list of zero-filled records, and frees such lists.
// Each public reader hands ReadLog its attribute decoder and its list free. ReadLog walks the
// records and their attributes and gives the decoder one value at a time, cut to its own length.
// The decoder picks the fields by attribute id and fills them through small read helpers, of which
// ReadGroup makes the arrays a record owns. A failure at any depth travels up as a status, stops
// the walk and frees what was built. Nothing is shared between calls except the list itself.
constexpr uint16_t kAttrJobName = 4;
constexpr uint16_t kAttrOwner = 6;
constexpr uint16_t kAttrSubmissionTime = 9;
constexpr uint16_t kAttrUserId = 20;
constexpr uint16_t kAttrObject = 23;
constexpr uint16_t kAttrIdentifier = 24;
constexpr uint16_t kAttrProcessingTime = 29;
constexpr uint16_t kAttrCompletionTime = 30;
constexpr uint16_t kAttrImpressionsCompleted = 277;
constexpr uint16_t kAttrDetailName = 279;
constexpr uint16_t kAttrClientJobId = 280;
constexpr uint16_t kAttrInkDensity = 320;
constexpr uint16_t kAttrMedium = 2029;
constexpr uint16_t kAttrRecordTime = 6001;
constexpr uint16_t kAttrServiceTimes = 6002;
constexpr uint16_t kAttrReadMark = 6003;
constexpr uint16_t kAttrCompletionState = 6004;
constexpr uint16_t kAttrResourceTotals = 6011;
constexpr uint16_t kAttrResourceDetails = 6012;
constexpr uint16_t kAttrServiceCode = 6015;
constexpr uint16_t kAttrInkUse = 6020;

// The byte widths of one group entry's columns, in the record's column order.
constexpr std::array<uint8_t, 2> kResourceTotalWidths = {1, 4};          // object, counter
// ReadGroup reads a column of width 1 as a byte and a column of any other width as a u32, so these
// tables may hold only 1 and 4. One entry here takes 8 bytes, so a group of three takes 1 + 3 * 8
// = 25.
constexpr std::array<uint8_t, 5> kResourceDetailWidths = {1, 1, 1, 1, 4};  // object, data 1 to 3, counter
constexpr std::array<uint8_t, 3> kInkUseWidths = {1, 4, 1};              // colour, amount, unit
constexpr std::array<uint8_t, 2> kInkDensityWidths = {1, 1};             // colour, density

// The mark is left as it was, so a set mark does not prove that arrays exist: a group can be
// marked with count 0 and null columns, and count is what bounds a walk over it.
template <size_t Columns>
void FreeGroup(Xdmr2LogGroup<Columns>& group) {
    for (uint32_t*& column : group.columns) {
        MemFree(column);
        column = nullptr;
    }
    group.count = 0;
}

// A counted group {u8 n, n entries of the widths}: the arrays of an earlier value are freed, the mark
// set, and one zero-filled array of n u32 made per column (none for n = 0). 9 when the bytes left cannot
// hold n entries; -108, with count 0 and no arrays, when an array cannot be made.
template <size_t Columns>
int32_t ReadGroup(platform::ByteReader& reader, const std::array<uint8_t, Columns>& widths,
                  Xdmr2LogGroup<Columns>& group) {
    // An attribute id may come twice in one record. Dropping the earlier arrays first makes the
    // later value replace them and keeps them from leaking.
    FreeGroup(group);
    size_t entryBytes = 0;
    for (const uint8_t width : widths) {
        entryBytes += width;
    }
    uint32_t count = 0;
    // The entry size goes in with the count, so a count too large for the bytes left is refused
    // before memory is made. With the widths {1, 4}, n = 3 needs 15 bytes after the count byte.
    if (!plugin::ReadCount(reader, 1, entryBytes, &count)) {
        return kXdmr2LogShort;
    }
    // Set ahead of the test for 0, so that a group given as empty can be told from one that never
    // came.
    group.mark = 1;
    if (count == 0) {
        return 0;
    }
    for (uint32_t*& column : group.columns) {
        // The count came from a single byte, so the size is at most 255 * 4 = 1020 bytes and the
        // product cannot overflow.
        column = reinterpret_cast<uint32_t*>(MemAllocClear(count * static_cast<uint32_t>(sizeof(uint32_t))));
        if (!column) {
            // Frees the columns made so far; those not reached are still null from the FreeGroup
            // at the start.
            FreeGroup(group);
            return kXdmr2LogNoMemory;
        }
    }
    // Stored only once every column exists, so a count above 0 means that all the columns can be
    // indexed.
    group.count = count;
    // Entries come row by row and are stored by column. With the widths {1, 1}, the bytes 02 01 0A
    // 07 14 give the columns {1, 7} and {10, 20}.
    for (uint32_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < Columns; ++c) {
            group.columns[c][i] = widths[c] == 1 ? reader.U8() : reader.U32();
        }
    }
    return static_cast<int32_t>(plugin::ReadResult(reader));
}

// A packed date and time, converted to local time.
void ReadLocalTime(platform::ByteReader& reader, platform::LocalTime* out) {
    // With too few bytes left the output stays as it was. The failure is kept in the reader, and
    // the decoder reports it at its end.
    if (const uint8_t* packed = reader.Take(plugin::kPackedDateBytes)) {
        xdmr2DecodeLocalDateTime(packed, out);
    }
}

// A coded text cut to 32 bytes, with its character-set code.
void ReadText(platform::ByteReader& reader, uint8_t* out, uint32_t* code) {
    // The output needs 33 bytes, a length byte and up to 32 of text, and the larger detail name is
    // held to the same limit. The code is stored only when the whole text was read.
    uint16_t read = 0;
    if (plugin::ReadCodedText(reader, &read, out, kXdmr2LogTextMax)) {
        *code = read;
    }
}

// A time of the record and its mark.
void ReadMarkedTime(platform::ByteReader& reader, uint8_t* mark, platform::LocalTime* out) {
    // The mark is set even when the bytes ran out, so it means something only after the decoder
    // has returned 0.
    ReadLocalTime(reader, out);
    *mark = 1;
}

// Lets a decoder read several fields in a row and check once at the end, because the reader
// remembers a failed read.
int32_t Result(const platform::ByteReader& reader) { return static_cast<int32_t>(plugin::ReadResult(reader)); }

// Reads a log answer into a new list of Record, each attribute through decode; the list is freed on any
// failure.
template <class Record, class Decode, class Free>
int32_t ReadLog(const uint8_t* answer, size_t size, Record** head, Decode&& decode, Free&& freeList) {
    if (!head) {
        return kXdmr2LogBadArgument;
    }
    *head = nullptr;
    // Tested after the head is cleared, so a null answer also leaves the caller with an empty
    // list.
    if (!answer) {
        return kXdmr2LogBadArgument;
    }
    platform::ByteReader reader(answer, size);
    const uint16_t count = reader.U16();
    Record* list = nullptr;
    // Points at the link to be filled next: first the list variable, then the next field of the
    // last record. Appending needs no walk and keeps the order of the answer.
    Record** tail = &list;
    int32_t result = Result(reader);
    for (uint16_t r = 0; r < count && result == 0; ++r) {
        const uint32_t number = reader.U32();
        const uint16_t attributes = reader.U16();
        // The record's fixed part is checked before its block is made, so a cut-off answer does
        // not add an empty record.
        if (reader.Failed()) {
            result = kXdmr2LogShort;
            break;
        }
        auto* record = reinterpret_cast<Record*>(MemAllocClear(sizeof(Record)));
        if (!record) {
            result = kXdmr2LogNoMemory;
            break;
        }
        *tail = record;
        // The record is linked before its attributes are decoded, so that freeList also reaches
        // it, and the arrays it already owns, when one of them fails.
        tail = &record->next;
        record->recordNumber = number;
        for (uint16_t a = 0; a < attributes && result == 0; ++a) {
            const uint16_t id = reader.U16();
            const uint16_t length = reader.U16();
            // Moves past the whole value however much of it the decoder uses, so an unknown id or
            // a value longer than its layout does not shift the next attribute. An attribute with
            // a 2-byte value takes 2 + 2 + 2 = 6 bytes in all.
            const uint8_t* value = reader.Take(length);
            result = value ? decode(record, id, value, length) : kXdmr2LogShort;
        }
    }
    // The caller's head is set only after this test, so a partly built list is never seen outside.
    if (result != 0) {
        freeList(list);
        return result;
    }
    *head = list;
    return 0;
}

template <class Record>
uint32_t CountRecords(const Record* head) {
    uint32_t count = 0;
    for (const Record* record = head; record; record = record->next) {
        ++count;
    }
    return count;
}

}  // namespace

// A null value is accepted only with length 0. Bytes beyond an attribute's layout are ignored,
// while too few give an error. An id that comes twice overwrites the fields of the first.
int32_t xdmr2DecodeJobLogAttribute(Xdmr2JobLogRecord* record, uint16_t id, const uint8_t* value, size_t length) {
    if (!record || (!value && length != 0)) {
        return kXdmr2LogBadArgument;
    }
    platform::ByteReader reader(value, length);
    switch (id) {
        case kAttrJobName:
            ReadText(reader, record->jobName, &record->jobNameCode);
            break;
        case kAttrOwner:
            ReadText(reader, record->owner, &record->ownerCode);
            break;
        case kAttrDetailName:
            ReadText(reader, record->detailName, &record->detailNameCode);
            break;
        case kAttrSubmissionTime:
            ReadMarkedTime(reader, &record->submissionTimeMark, &record->submissionTime);
            break;
        case kAttrProcessingTime:
            ReadMarkedTime(reader, &record->processingTimeMark, &record->processingTime);
            break;
        case kAttrCompletionTime:
            ReadMarkedTime(reader, &record->completionTimeMark, &record->completionTime);
            break;
        case kAttrUserId:
            record->userId = reader.U32();
            break;
        case kAttrIdentifier:
            record->identifier = reader.U32();
            break;
        case kAttrImpressionsCompleted:
            record->impressionsCompleted = reader.U32();
            break;
        case kAttrClientJobId:
            // The mark depends on the read here, so a value that is too short does not count as a
            // client job id.
            if (reader.Bytes(record->clientJobId, kXdmr2ClientJobIdBytes)) {
                record->clientJobIdMark = 1;
            }
            break;
        case kAttrInkDensity:
            // A group's result is returned directly, because it can be -108, which the reader's
            // own state cannot express.
            return ReadGroup(reader, kInkDensityWidths, record->inkDensity);
        case kAttrMedium:
            // The layout takes 13 bytes: type, colour, u16 size, u32 width, u32 height,
            // orientation. The order of these reads is the layout, so they must not be rearranged.
            record->mediumType = reader.U8();
            record->mediumColor = reader.U8();
            record->mediumSize = reader.U16();
            record->mediumWidth = reader.U32();
            record->mediumHeight = reader.U32();
            record->mediumOrientation = reader.U8();
            record->mediumMark = reader.Failed() ? record->mediumMark : 1;
            break;
        case kAttrRecordTime:
            ReadLocalTime(reader, &record->recordTime);
            record->recordFormat = reader.U8();
            record->recordTimeMark = 1;
            break;
        case kAttrReadMark:
            record->readMark = reader.U8();
            break;
        case kAttrCompletionState:
            record->completionState = reader.U8();
            break;
        case kAttrResourceTotals:
            return ReadGroup(reader, kResourceTotalWidths, record->resourceTotals);
        case kAttrResourceDetails:
            return ReadGroup(reader, kResourceDetailWidths, record->resourceDetails);
        case kAttrInkUse:
            return ReadGroup(reader, kInkUseWidths, record->inkUse);
        // Nothing is read for an unknown id, so the result is 0 and ReadLog goes on with the next
        // attribute.
        default:
            break;
    }
    return Result(reader);
}

// Follows the same rules as the job-log decoder. Id 6011 shares its group layout, while the times
// and the service code have layouts of their own.
int32_t xdmr2DecodeServiceLogAttribute(Xdmr2ServiceLogRecord* record, uint16_t id, const uint8_t* value,
                                       size_t length) {
    if (!record || (!value && length != 0)) {
        return kXdmr2LogBadArgument;
    }
    platform::ByteReader reader(value, length);
    switch (id) {
        case kAttrObject:
            record->object = reader.U16();
            break;
        case kAttrServiceTimes:
            // Two packed dates stand one after the other, then the two bytes; each read starts
            // where the last one ended.
            ReadLocalTime(reader, &record->recordTime);
            ReadLocalTime(reader, &record->revertTime);
            record->state = reader.U8();
            record->format = reader.U8();
            record->timesMark = 1;
            break;
        case kAttrResourceTotals:
            return ReadGroup(reader, kResourceTotalWidths, record->resourceTotals);
        case kAttrServiceCode:
            record->codeType = reader.U8();
            record->codeId = reader.U32();
            record->subId = reader.U32();
            record->position = reader.U8();
            break;
        default:
            break;
    }
    return Result(reader);
}

// The decoder and the free function must belong to the same record type, since ReadLog calls both
// on the records it makes.
int32_t xdmr2ReadJobLogRecords(const uint8_t* answer, size_t size, Xdmr2JobLogRecord** head) {
    return ReadLog(answer, size, head, xdmr2DecodeJobLogAttribute, xdmr2FreeJobLogRecords);
}

int32_t xdmr2ReadServiceLogRecords(const uint8_t* answer, size_t size, Xdmr2ServiceLogRecord** head) {
    return ReadLog(answer, size, head, xdmr2DecodeServiceLogAttribute, xdmr2FreeServiceLogRecords);
}

uint32_t xdmr2CountLogRecords(const Xdmr2JobLogRecord* head) { return CountRecords(head); }

uint32_t xdmr2CountServiceLogRecords(const Xdmr2ServiceLogRecord* head) { return CountRecords(head); }

Xdmr2JobLogRecord* xdmr2NextJobLogRecord(const Xdmr2JobLogRecord* record) { return record ? record->next : nullptr; }

Xdmr2ServiceLogRecord* xdmr2NextServiceLogRecord(const Xdmr2ServiceLogRecord* record) {
    return record ? record->next : nullptr;
}

// The callback frees the record itself, so its next field must not be read afterwards. A group
// added to the record type needs its FreeGroup here, or its arrays leak.
void xdmr2FreeJobLogRecords(Xdmr2JobLogRecord* head) {
    plugin::FreeRecords(head, [](Xdmr2JobLogRecord* record) {
        FreeGroup(record->resourceTotals);
        FreeGroup(record->resourceDetails);
        FreeGroup(record->inkUse);
        FreeGroup(record->inkDensity);
        MemFree(record);
    });
}

// This record owns a single group, so no other arrays have to go before the block.
void xdmr2FreeServiceLogRecords(Xdmr2ServiceLogRecord* head) {
    plugin::FreeRecords(head, [](Xdmr2ServiceLogRecord* record) {
        FreeGroup(record->resourceTotals);
        MemFree(record);
    });
}
