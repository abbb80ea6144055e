// The version-2 job records: the packed date before and after the local turn, the decoding of job,
// document and binder attributes, the readers of whole answers, and the list operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AnswerBytes.h"
#include "LeakCheck.h"
#include "platform/timeclock.h"
#include "platform/heap.h"
#include "plist/MemHandle.h"
#include "plugin_v2/Xdmr2Calibration.h"
#include "plugin_v2/Xdmr2JobRecords.h"
#include "plugin_v2/Xdmr2Text.h"

namespace {

// A Pascal string holds its length in the first byte and its characters after it, with no closing
// zero. The pointer must not be null.
std::string Text(const uint8_t* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

// One object of an answer: its handle and its attributes.
AnswerBytes& Object(AnswerBytes& answer, uint32_t handle, const std::vector<std::pair<uint16_t, AnswerBytes>>& attrs) {
    // An object is a 4-byte handle, a 2-byte attribute count, then for each attribute a 2-byte id,
    // a 2-byte length and the value. One attribute 2007 with a 2-byte value takes 4 + 2 + 2 + 2 +
    // 2 = 12 bytes. The objects are simply appended, so the caller passes their number to the
    // reader separately.
    answer.U32(handle).U16(static_cast<uint32_t>(attrs.size()));
    for (const auto& [id, value] : attrs) {
        answer.Attribute(id, value);
    }
    return answer;
}

// The 64 bytes of attribute 280 with the client number at 48.
AnswerBytes ClientId(const std::string& number) {
    // The number starts at 48 of 64 bytes, so it may have at most 16 characters; a longer one
    // would be written past the vector.
    std::vector<uint8_t> bytes(64, 0);
    for (size_t i = 0; i < number.size(); ++i) {
        bytes[48 + i] = static_cast<uint8_t>(number[i]);
    }
    // A mark outside the number, by which a test can see that the block itself is kept as well as
    // the number taken from it.
    bytes[0] = 0x5A;
    return AnswerBytes().Raw(bytes);
}

// A job-state detail list of entries {id, value}.
AnswerBytes Details(const std::vector<std::pair<uint16_t, AnswerBytes>>& entries) {
    // The list has the same form as an object's attributes, a 2-byte count and then id, length and
    // value, but no handle in front.
    AnswerBytes list;
    list.U16(static_cast<uint32_t>(entries.size()));
    for (const auto& [id, value] : entries) {
        list.Attribute(id, value);
    }
    return list;
}

// Each test of this fixture frees the records or calibration block it builds, and a new test has
// to do the same to end without a leak.
class Xdmr2JobRecordsTest : public LeakCheckedTest {};

TEST_F(Xdmr2JobRecordsTest, TheDecodingCasesOfJobAttributes) {
    const std::string forty(40, 'n');
    AnswerBytes answer;
    // The attributes are ordered so that a wrong step shows in the next one: the owner follows a
    // name longer than the record keeps, and the impression count follows an id that is not known.
    // In 283 the fourth byte counts the 32-bit words after it, here 2 for 11 and 12; one more word
    // and the detail list follow.
    Object(answer, 0x10001,
           {{4, AnswerBytes().Coded(forty, 17)},
            {6, AnswerBytes().Coded("owner", 3)},
            {2018, AnswerBytes().Handles(16, 0x100)},
            {2027, AnswerBytes().Handles(2, 0x200)},
            {280, ClientId("0012")},
            {283, AnswerBytes().U8(6).U8(2).U8(4).U8(2).U32(11).U32(12).U32(0).Raw(
                      Details({{2193, AnswerBytes().U8(1).U8(1).U8(0)}}).bytes())},
            {9999, AnswerBytes().U32(1)},  // not known: stepped over
            {275, AnswerBytes().U32(70000)},
            {2007, AnswerBytes().U16(3)}});
    // Handles count up from the given start, so 15 of them run from 0x300 to 0x30E.
    Object(answer, 0x10002, {{2018, AnswerBytes().Handles(15, 0x300)}});
    const ExactAnswer exact(answer);
    // The list must start as null, because the reader appends to whatever the head already points
    // to.
    Xdmr2JobRecord* head = nullptr;
    ASSERT_EQ(xdmr2ReadJobRecords(exact.data(), exact.size(), 2, &head), 0);
    ASSERT_NE(head, nullptr);
    const Xdmr2JobRecord& job = *head;
    EXPECT_EQ(job.jobHandle, 0x10001u);
    EXPECT_EQ(Text(job.jobName), std::string(32, 'n')) << "cut to 32, the next attribute after the 40 bytes";
    EXPECT_EQ(job.jobNameCode, 17u);
    EXPECT_EQ(Text(job.jobOwner), "owner");
    EXPECT_EQ(job.jobOwnerCode, 3u);
    // The array ends with a zero entry, so 15 handles fit and 16 leave no room for it. The whole
    // list is then dropped, not cut to the first 15.
    EXPECT_EQ(job.documentHandles[0], 0u) << "16 handles: the array stays empty";
    EXPECT_EQ(job.binderHandles[0], 0x200u);
    EXPECT_EQ(job.binderHandles[1], 0x201u);
    EXPECT_EQ(job.binderHandles[2], 0u);
    EXPECT_EQ(Text(job.clientJobNumber), "0012");
    EXPECT_EQ(job.clientJobId[0], 0x5A);
    EXPECT_EQ(job.jobStatus, 6);
    EXPECT_EQ(job.jobReason, 2);
    EXPECT_EQ(job.previousJobStatus, 4);
    // 70000 does not fit in 16 bits, so the check also shows that the count is read and kept at
    // its full width.
    EXPECT_EQ(job.impressionCount, 70000u);
    EXPECT_EQ(job.jobCopies, 3);
    ASSERT_NE(job.next, nullptr);
    EXPECT_EQ(job.next->documentHandles[14], 0x30Eu) << "15 handles are kept";
    EXPECT_EQ(job.next->documentHandles[15], 0u);
    EXPECT_EQ(job.next->next, nullptr);

    // Every attribute, known or not, clears the refresh marks.
    head->refreshMarks = kXdmr2RefreshMarks;
    const uint8_t value[4] = {};
    EXPECT_EQ(xdmr2DecodeJobAttribute(9999, value, 4, head), 0);
    EXPECT_EQ(head->refreshMarks, 0u);
    // A leftover value is planted so that the empty detail list below has to reset it; without it
    // the check for 0 would pass on an untouched field.
    head->stateDetail = 7;
    head->refreshMarks = kXdmr2RefreshMarks;
    // With 0 as the fourth byte no words belong to it, so the next four bytes are the single word
    // before the detail list, and the last two are that list's count of 0.
    const ExactAnswer state(AnswerBytes().U8(5).U8(0).U8(6).U8(0).U32(0).U16(0));
    EXPECT_EQ(xdmr2DecodeJobAttribute(283, state.data(), static_cast<uint16_t>(state.size()), head), 0);
    EXPECT_EQ(head->stateDetail, 0u);
    EXPECT_EQ(head->jobStatus, 5);
    // A value shorter than its layout: 9, the record as it was.
    EXPECT_EQ(xdmr2DecodeJobAttribute(275, value, 2, head), 9);
    // The length is checked before anything is stored, so the 70000 decoded earlier survives the
    // refused 2-byte value.
    EXPECT_EQ(head->impressionCount, 70000u);
    xdmr2FreeJobRecords(head);
}

// Id 2007 fills documentCopies in one reader and binderCopies in the other, and 36 names the
// holding job in both, so the meaning of an id depends on which kind of object is read.
TEST_F(Xdmr2JobRecordsTest, DocumentsAndBindersAndTheirReadersAppend) {
    AnswerBytes documents;
    Object(documents, 0x20001,
           {{36, AnswerBytes().U32(0x10001)},
            {2007, AnswerBytes().U16(5)},
            {2008, AnswerBytes().U8(3)},
            {2227, AnswerBytes().U8(2)},
            {2027, AnswerBytes().Handles(1, 0x30001)}});
    const ExactAnswer exact(documents);
    Xdmr2DocumentRecord* head = nullptr;
    ASSERT_EQ(xdmr2ReadDocumentRecords(exact.data(), exact.size(), 1, &head), 0);
    // The same bytes are read twice on purpose. The reader does not look for a record with the
    // same handle, so the list ends with two.
    ASSERT_EQ(xdmr2ReadDocumentRecords(exact.data(), exact.size(), 1, &head), 0);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->documentHandle, 0x20001u);
    EXPECT_EQ(head->holdingJob, 0x10001u);
    EXPECT_EQ(head->documentCopies, 5);
    EXPECT_EQ(head->binderOutput, 3);
    EXPECT_EQ(head->documentRole, 2);
    EXPECT_EQ(head->binderHandles[0], 0x30001u);
    ASSERT_NE(head->next, nullptr) << "appended at the tail";
    xdmr2FreeDocumentRecords(head);

    AnswerBytes binders;
    Object(binders, 0x30001, {{36, AnswerBytes().U32(0x10001)}, {2007, AnswerBytes().U16(4)}});
    const ExactAnswer binder(binders);
    Xdmr2BinderRecord* list = nullptr;
    ASSERT_EQ(xdmr2ReadBinderRecords(binder.data(), binder.size(), 1, &list), 0);
    // A zero argument means that the field is not compared. When both are given, both must match:
    // the job 0x10001 with the binder 0x30002 finds nothing, although the job alone would.
    EXPECT_EQ(xdmr2FindBinderRecord(list, 0x10001, 0), list) << "by the holding job";
    EXPECT_EQ(xdmr2FindBinderRecord(list, 0, 0x30001), list) << "by the binder handle";
    EXPECT_EQ(xdmr2FindBinderRecord(list, 0x10001, 0x30002), nullptr);
    EXPECT_EQ(list->binderCopies, 4);
    // The new record already holds the job it was asked for. That differs from
    // xdmr2FindOrAddJobRecord, which leaves the handle for the caller to set.
    xdmr2FindOrAddBinderRecord(&list, 0x10002, 0);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->next->holdingJob, 0x10002u);
    // The removed record is the first one, so the head itself has to move. That is why the address
    // of the list is passed.
    xdmr2RemoveBinderRecord(&list, 0x10001);
    EXPECT_EQ(list->holdingJob, 0x10002u);
    xdmr2FreeBinderRecords(list);
}

// Each case first reads a good answer into the list, so a failure has both older records and a
// half-built one to release. After a failure the caller holds null and must not free or use
// records it took from the list before.
TEST_F(Xdmr2JobRecordsTest, AnAnswerThatRunsPastItsBytesFreesTheListBeingBuilt) {
    AnswerBytes one;
    Object(one, 0x10001, {{2007, AnswerBytes().U16(1)}});
    const ExactAnswer whole(one);
    struct Case {
        const char* what;
        AnswerBytes answer;
        uint32_t count;
    };
    AnswerBytes longValue;
    longValue.U32(0x10002).U16(1).U16(2007).U16(40).U16(1);  // a length past the answer
    // Three attributes are announced and one is there, so the reader runs out of bytes at the
    // second.
    AnswerBytes moreAttributes;
    moreAttributes.U32(0x10002).U16(3).U16(2007).U16(2).U16(1);
    const Case cases[] = {
        {"a record count past the answer", one, 2},
        {"an attribute length past the answer", longValue, 1},
        {"an attribute count past the answer", moreAttributes, 1},
        {"a value shorter than its layout", AnswerBytes().U32(0x10002).U16(1).U16(275).U16(2).U16(1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Xdmr2JobRecord* head = nullptr;
        ASSERT_EQ(xdmr2ReadJobRecords(whole.data(), whole.size(), 1, &head), 0);
        const ExactAnswer bad(c.answer);
        EXPECT_EQ(xdmr2ReadJobRecords(bad.data(), bad.size(), c.count, &head), 9);
        EXPECT_EQ(head, nullptr) << "the records held before freed too";
    }
    Xdmr2JobRecord* head = nullptr;
    // Null data and a null place for the list are both refused with -50, which is kept apart from
    // the 9 of a malformed answer.
    EXPECT_EQ(xdmr2ReadJobRecords(nullptr, 0, 1, &head), -50);
    EXPECT_EQ(xdmr2ReadJobRecords(whole.data(), whole.size(), 1, nullptr), -50);
    ASSERT_EQ(xdmr2ReadJobRecords(whole.data(), whole.size(), 1, &head), 0);
    {
        // The first allocation inside this scope fails. The braces end it before the checks that
        // follow, so they run with a working heap.
        platform::HeapFailureScope fail(1);
        EXPECT_EQ(xdmr2ReadJobRecords(whole.data(), whole.size(), 1, &head), -108);
    }
    // Running out of memory empties the list just as a malformed answer does, including the record
    // read before.
    EXPECT_EQ(head, nullptr);
}

TEST_F(Xdmr2JobRecordsTest, TheJobStateDetails) {
    // The outputs start at values the list below does not produce, so one the reader leaves
    // untouched shows up in the checks.
    uint8_t a = 9;
    uint8_t b[256] = {};
    uint32_t c = 9;
    uint16_t d = 9;
    uint32_t e = 9;
    uint8_t f[256] = {};
    uint16_t flags = 9;
    uint8_t g = 9;
    uint16_t h = 9;
    const Xdmr2JobStateDetails outs{&a, b, &c, &d, &e, f, &flags, &g, &h};
    AnswerBytes entry2152;
    // The value is a count of 2 and then two blocks of 18 bytes. Bytes 2 and 4 differ between the
    // blocks, 3 and 0x10 against 4 and 0x11, so the checks can tell which block was taken.
    entry2152.U8(2);
    for (int k = 0; k < 2; ++k) {
        std::vector<uint8_t> bytes(18, 0);
        bytes[2] = static_cast<uint8_t>(3 + k);
        bytes[4] = static_cast<uint8_t>(0x10 + k);
        entry2152.Raw(bytes);
    }
    // The value of 2193 is a count of 3 and then pairs of bytes whose first is the code: 1, 3 and
    // 9. Id 77 is not known and has to be stepped over by its length to reach the last entry.
    const ExactAnswer list(Details({{240, AnswerBytes().U8(7)},
                                    {11, AnswerBytes().Coded("detail")},
                                    {2193, AnswerBytes().U8(3).U8(1).U8(0).U8(3).U8(0).U8(9).U8(0)},
                                    {77, AnswerBytes().U32(1)},
                                    {2152, entry2152}}));
    platform::ByteReader reader(list.data(), list.size());
    ASSERT_TRUE(xdmr2ReadJobStateDetails(reader, outs));
    // Nothing may be left over, which shows that the unknown entry and the unused bytes of the
    // blocks were passed by their full lengths.
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(Text(b), "detail");
    // Code 1 sets bit 0 and code 3 sets bit 2, so 1 + 4 = 5. The 9 sets no bit and is not counted
    // either, which leaves a count of 2.
    EXPECT_EQ(c, 5u) << "codes 1 and 3; 9 is no code";
    EXPECT_EQ(d, 2);
    EXPECT_EQ(flags, 2);
    EXPECT_EQ(e, 0u);
    EXPECT_EQ(g, 4) << "the last entry wins";
    EXPECT_EQ(h, 0x11);
    // c not asked: no codes counted; the defaults of an empty list.
    const ExactAnswer codes(Details({{2193, AnswerBytes().U8(1).U8(1).U8(0)}, {10617, AnswerBytes().U16(42)}}));
    platform::ByteReader again(codes.data(), codes.size());
    // A null pointer means that the output is not wanted. The remaining variables still hold the
    // first list's results, so the checks also show that each call sets its outputs anew instead
    // of adding to them.
    const Xdmr2JobStateDetails noC{&a, nullptr, nullptr, &d, &e, nullptr, &flags, &g, &h};
    ASSERT_TRUE(xdmr2ReadJobStateDetails(again, noC));
    EXPECT_EQ(d, 0);
    EXPECT_EQ(e, 42u);
    EXPECT_EQ(flags, 4);
    // No entry of this list sets this output or the next, so they fall back from 4 and 7 to their
    // defaults of 1 and 0.
    EXPECT_EQ(g, 1);
    EXPECT_EQ(a, 0);
    // A list that runs past its bytes.
    const ExactAnswer cut(AnswerBytes().U16(2).U16(240).U16(1).U8(1));
    // The list announces two entries but ends after the first, so the read fails although that
    // entry is whole.
    platform::ByteReader past(cut.data(), cut.size());
    EXPECT_FALSE(xdmr2ReadJobStateDetails(past, outs));
}

TEST_F(Xdmr2JobRecordsTest, HandleCopiesAndTheDocumentChoice) {
    Xdmr2JobRecord* jobs = nullptr;
    for (uint32_t i = 0; i < 3; ++i) {
        Xdmr2JobRecord* job = xdmr2FindOrAddJobRecord(&jobs, 0x10001 + i);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->jobHandle, 0u) << "left for the caller";
        // The caller must set the handle, since lookups go by it. Left at 0, the record would not
        // be found again and the search for 0x10002 below would add another one.
        job->jobHandle = 0x10001 + i;
        job->documentHandles[0] = 0x20001 + i;
        job->binderHandles[0] = 0x30001 + i;
        job->binderHandles[1] = 0x40001 + i;
    }
    EXPECT_EQ(xdmr2FindOrAddJobRecord(&jobs, 0x10002), jobs->next);
    uint32_t ids[4] = {};
    uint16_t count = 9;
    // The last argument is the room in bytes, not in handles: 3 records need 12.
    EXPECT_EQ(xdmr2CopyJobIds(jobs, ids, &count, 12), 0) << "exactly 4 bytes a record";
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ids[2], 0x10003u);
    // On -108 the copy is partial, not undone: 8 bytes take two handles, and the count tells how
    // many were written.
    EXPECT_EQ(xdmr2CopyJobIds(jobs, ids, &count, 8), -108) << "one record over";
    EXPECT_EQ(count, 2);
    EXPECT_EQ(xdmr2CopyJobIds(jobs, nullptr, &count, 8), -50);
    EXPECT_EQ(xdmr2CopyJobIds(nullptr, ids, &count, 8), 0);
    EXPECT_EQ(count, 0);
    uint32_t binders[6] = {};
    EXPECT_EQ(xdmr2CopyBinderHandles(jobs, binders, &count, sizeof binders), 0);
    // Each of the 3 jobs gives its 2 binders, 6 in all, grouped by job, so entry 1 is the first
    // job's second binder.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(binders[1], 0x40001u);
    EXPECT_EQ(xdmr2CopyDocumentHandles(jobs, binders, &count, 8), -108);
    // The middle record is removed, so the first one has to be linked to the third.
    xdmr2RemoveJobRecord(&jobs, 0x10002);
    EXPECT_EQ(jobs->next->jobHandle, 0x10003u);
    xdmr2FreeJobRecords(jobs);

    struct Doc {
        uint8_t role;
        uint16_t copies;
    };
    struct Choice {
        std::vector<Doc> documents;
        int chosen;  // index, -1 none
    };
    // Among documents of role 2 the one with most copies wins, so 5 beats 3 and the later document
    // of role 0. A document of role 0 that comes first wins even against 9 copies. A role 2
    // document with 0 copies is not chosen, which gives the same null as having no documents.
    const Choice choices[] = {
        {{{2, 3}, {2, 5}, {0, 1}}, 1},
        {{{0, 1}, {2, 9}}, 0},
        {{{2, 0}}, -1},
        {{}, -1},
    };
    for (const Choice& choice : choices) {
        Xdmr2DocumentRecord* documents = nullptr;
        std::vector<Xdmr2DocumentRecord*> made;
        // A document of another job first, which the walk passes over.
        xdmr2FindOrAddDocumentRecord(&documents, 0x10009)->documentRole = 0;
        for (const Doc& doc : choice.documents) {
            // The records are made by hand because xdmr2FindOrAddDocumentRecord would return the
            // job's present document instead of making a second one. The cleared memory leaves
            // next null, which the walk to the tail relies on.
            auto* record = reinterpret_cast<Xdmr2DocumentRecord*>(MemNewPtrClear(sizeof(Xdmr2DocumentRecord)));
            record->holdingJob = 0x10001;
            record->documentRole = doc.role;
            record->documentCopies = doc.copies;
            Xdmr2DocumentRecord** link = &documents;
            // Each record goes to the tail, since the choice depends on the order of the
            // documents.
            while (*link) {
                link = &(*link)->next;
            }
            *link = record;
            made.push_back(record);
        }
        EXPECT_EQ(xdmr2FindJobDocument(documents, 0x10001), choice.chosen < 0 ? nullptr : made[choice.chosen]);
        // Finding or adding has to use the same choice as xdmr2FindJobDocument, so it returns the
        // very record chosen above and adds one only when there is none.
        Xdmr2DocumentRecord* found = xdmr2FindOrAddDocumentRecord(&documents, 0x10001);
        if (choice.chosen >= 0) {
            EXPECT_EQ(found, made[choice.chosen]);
        } else {
            EXPECT_EQ(found->holdingJob, 0x10001u) << "a new one holding the job";
        }
        xdmr2FreeDocumentRecords(documents);
    }

    const std::string forty(40, 'x');
    uint8_t source[41];
    source[0] = 40;
    std::memcpy(source + 1, forty.data(), 40);
    // 33 bytes are one length byte and the 32 characters allowed. The copy needs its own length of
    // 32, because a copied 40 would make a reader run past the array.
    uint8_t copy[33] = {};
    xdmr2PStrCopyMax(source, copy, 32);
    EXPECT_EQ(copy[0], 32);
    EXPECT_EQ(source[0], 40) << "the source is left as it is";
    uint8_t name[33];
    uint32_t code = 0;
    // The value takes 43 bytes, 40 of them text. The 0xEE after it stands for whatever follows,
    // and the returned pointer must land on it even though only 32 characters are kept.
    const ExactAnswer coded(AnswerBytes().Coded(forty, 4).U8(0xEE));
    EXPECT_EQ(xdmr2ReadNameValue(coded.data(), coded.size(), &code, name), coded.data() + 43);
    EXPECT_EQ(Text(name), std::string(32, 'x'));
    EXPECT_EQ(code, 4u);
    EXPECT_EQ(xdmr2ReadOwnerValue(nullptr, 0, &code, name), nullptr);
    // Without a value the name is emptied, so the text of the previous read does not stay behind.
    EXPECT_EQ(name[0], 0);
}

TEST_F(Xdmr2JobRecordsTest, CalibrationObjectsIntoTheirRows) {
    AnswerBytes answer;
    AnswerBytes halftone;
    // The value is a count and then blocks of a type byte and a Pascal string. Type 9 is yellow
    // and comes twice, so the second has to replace the handle made for the first without leaking
    // it.
    halftone.U8(3).U8(9).Pascal("YY").U8(4).Pascal("zz").U8(9).Pascal("Y2");
    Object(answer, 0x03F20001,
           {{178, AnswerBytes().U8(2)},
            {11609, AnswerBytes().U32(512).U8(7)},
            {180, AnswerBytes().Date(2006, 12, 5, 2, 13, 45, 30, 500)},
            {11613, halftone},
            {11610, AnswerBytes().U8(6)},
            {11611, AnswerBytes().U8(3)}});
    Object(answer, 0x03F20002, {{11610, AnswerBytes().U8(5)}});
    const ExactAnswer exact(answer);
    // There is room for one row while the answer holds two objects, so the decoder has to grow the
    // block. It may move when that happens, so *list is read afresh after each call and never
    // kept.
    Handle list = HandleNewClear(kXdmr2CalibrationRowsAt + sizeof(Xdmr2CalibrationRow));
    ASSERT_NE(list, nullptr);
    // The last argument makes a new row for each object. With false, as used below, objects are
    // matched to the rows already there.
    ASSERT_EQ(xdmr2DecodeCalibrationObjects(exact.data(), exact.size(), 2, list, true), 0);
    EXPECT_EQ(platform::LoadU16LE(*list, 0), 2);
    Xdmr2CalibrationRow row;
    // The row is copied out of the byte block before its fields are used. The copy shares its
    // halftone handles with the list, so they must not be disposed through it.
    std::memcpy(&row, *list + kXdmr2CalibrationRowsAt, sizeof row);
    EXPECT_EQ(row.handle, 0x03F20001u);
    EXPECT_EQ(row.characteristic, 2);
    EXPECT_EQ(row.dataSize, 512u);
    EXPECT_EQ(row.timeStamp.hour, 13) << "as sent";
    EXPECT_EQ(row.halftoneType, 3u) << "6 adds nothing, 3 is ORed as it is";
    ASSERT_NE(row.halftones[kXdmr2Yellow], nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(*row.halftones[kXdmr2Yellow]), 2), "Y2") << "the later block";
    EXPECT_EQ(row.halftones[kXdmr2Magenta], nullptr);
    std::memcpy(&row, *list + kXdmr2CalibrationRowsAt + sizeof row, sizeof row);
    // This row got only the type 5, which becomes the bit 0x100000, whereas the 3 of the first row
    // went in unchanged.
    EXPECT_EQ(row.halftoneType, 0x100000u);
    // The lite data by handle; an object of no row is skipped.
    AnswerBytes lite;
    Object(lite, 0x03F20099, {{11614, AnswerBytes().U8(1).U8(1).Pascal("k")}});
    Object(lite, 0x03F20001, {{11614, AnswerBytes().U8(1).U8(1).Pascal("kk")}});
    const ExactAnswer liteExact(lite);
    ASSERT_EQ(xdmr2DecodeCalibrationObjects(liteExact.data(), liteExact.size(), 2, list, false), 0);
    // The earlier copy does not see what the second call stored, so the row has to be copied
    // again.
    std::memcpy(&row, *list + kXdmr2CalibrationRowsAt, sizeof row);
    ASSERT_NE(row.halftones[kXdmr2BlackLite], nullptr);
    // The size is that of the two characters alone; the length byte of the Pascal string is not
    // kept.
    EXPECT_EQ(HandleGetSize(row.halftones[kXdmr2BlackLite]), 2u);
    // Blocks that run past the value.
    AnswerBytes short13;
    // Two blocks are announced, and the first claims 5 bytes where one is left.
    const ExactAnswer cut(Object(short13, 0x03F20001, {{11613, AnswerBytes().U8(2).U8(9).U8(5).U8(1)}}));
    EXPECT_EQ(xdmr2DecodeCalibrationObjects(cut.data(), cut.size(), 1, list, false), 9);
    // After a failed decode the block still belongs to the caller, unlike the job records, which
    // their reader frees. This call also releases the halftone handles in its rows.
    xdmr2DisposeCalibrationBlock(list);
}

TEST(Xdmr2JobRecords, ThePackedDateBeforeAndAfterTheLocalTurn) {
    // The packed form has the day before the day of week, 5 and then 2, while platform::LocalTime
    // has them the other way round, so the decoder must swap them.
    const ExactAnswer packed(AnswerBytes().Date(2006, 12, 5, 2, 13, 45, 30, 500));
    platform::LocalTime t{};
    EXPECT_EQ(xdmr2DecodeDateTime(packed.data(), &t, false), packed.data() + 8);
    const platform::LocalTime asCame{2006, 12, 2, 5, 13, 45, 30, 500};
    EXPECT_EQ(std::memcmp(&t, &asCame, sizeof t), 0);
    // Without a place for the result the call still steps over the 8 bytes, so a caller can skip a
    // date it does not want.
    EXPECT_EQ(xdmr2DecodeDateTime(packed.data(), nullptr, true), packed.data() + 8);
    EXPECT_EQ(xdmr2DecodeDateTime(nullptr, &t, true), nullptr);

    // A fixed zone through the test clock, so both targets turn alike; the day of week follows the day.
    struct Zone {
        int32_t minutes;
        platform::LocalTime local;
    };
    // From 13:45 on Tuesday the 5th, 540 minutes give 22:45 on the same day. Going back 840 gives
    // 23:45 on Monday the 4th, and 660 gives 0:45 on Wednesday the 6th, so both crossings of
    // midnight are covered.
    const Zone zones[] = {
        {540, {2006, 12, 2, 5, 22, 45, 30, 500}},
        {-840, {2006, 12, 1, 4, 23, 45, 30, 500}},
        {660, {2006, 12, 3, 6, 0, 45, 30, 500}},
    };
    platform::TestClockSet(0, platform::LocalTime{});
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.minutes);
        platform::TestClockSetZone(zone.minutes);
        EXPECT_EQ(xdmr2DecodeLocalDateTime(packed.data(), &t), packed.data() + 8);
        EXPECT_EQ(std::memcmp(&t, &zone.local, sizeof t), 0) << t.day << " " << t.hour << " (" << t.dayOfWeek << ")";
        // The flag of xdmr2DecodeDateTime and the separate local function are two ways to the same
        // turn, and they must give identical fields.
        platform::LocalTime flagged{};
        xdmr2DecodeDateTime(packed.data(), &flagged, true);
        EXPECT_EQ(std::memcmp(&flagged, &zone.local, sizeof t), 0);
    }
    // A value that names no date keeps its fields as they came.
    const ExactAnswer noDate(AnswerBytes().Date(2006, 13, 5, 2, 13, 45, 30, 500));
    xdmr2DecodeLocalDateTime(noDate.data(), &t);
    EXPECT_EQ(t.month, 13);
    // The zone of the last case, 660 minutes, is still set here, so an hour that stays at 13 shows
    // that no turn was made.
    EXPECT_EQ(t.hour, 13);
    // The clock and zone are shared by the whole process, so they have to be put back for the
    // tests that run after this one.
    platform::TestClockOff();
}

}  // namespace
