// The version-1 job cache over byte vectors: the job, document and binder decoders (handle lists past
// 15, option lists past 10, the kind mapping and the name list, Pascal fields cut but stepped over whole,
// unknown ids and counts past the bytes), the three reader layouts, the list operations, the document
// choice and the reported copies, and the packed date before and after its turn into local time. Every
// answer lies in a heap block of exactly its length, so a read past it stops the sanitized run.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FailureWalk.h"
#include "LeakCheck.h"
#include "platform/timeclock.h"
#include "plugin_v1/Xdmr1JobRecords.h"

namespace {

// Little-endian answer bytes, built field by field.
class Bytes {
public:
    // Only the low 8 bits are kept, which lets U16 and U32 pass shifted values without masking
    // them.
    Bytes& U8(uint32_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    Bytes& Pascal(const std::string& text) {
        U8(static_cast<uint32_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // Names and owners carry a 16-bit 17 before their Pascal text. The client job number and the
    // kind name do not, so those cases call Pascal directly.
    Bytes& Coded(const std::string& text) { return U16(17).Pascal(text); }
    // The count n is written as given and followed by first, first + 1 and so on, which makes a
    // misplaced or lost handle easy to see in a comparison.
    Bytes& Handles(uint32_t n, uint32_t first) {
        U16(n);
        for (uint32_t i = 0; i < n; ++i) {
            U32(first + i);
        }
        return *this;
    }
    // The packed date of the protocol: the date word and the time word.
    Bytes& Date(int year, int month, int day, int dayOfWeek, int hour, int minute, int second, int ms) {
        // The fields must not overlap: month has 4 bits, day 5 and day of week 3, with the low
        // byte left 0. For 5 December 2006, day 2 of the week, this gives 0x7D6C2A00.
        U32(static_cast<uint32_t>(year) << 20 | static_cast<uint32_t>(month) << 16 | static_cast<uint32_t>(day) << 11 |
            static_cast<uint32_t>(dayOfWeek) << 8);
        // Seconds and milliseconds share the low 16 bits as one number, at most 59999.
        // 13:45:30.500 gives 30500 there and 0x0D2D7724 in all.
        return U32(static_cast<uint32_t>(hour) << 24 | static_cast<uint32_t>(minute) << 16 |
                   static_cast<uint32_t>(second * 1000 + ms));
    }
    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A copy of the answer in a block of exactly its size.
class Exact {
public:
    // size_ is declared before block_ and so is set first; the allocation depends on it. An empty
    // answer still gets a one-byte block, so data() is not null and a test of size 0 is not
    // mistaken for a null argument.
    explicit Exact(const Bytes& answer) : size_(answer.size()), block_(new uint8_t[size_ == 0 ? 1 : size_]) {
        if (size_ > 0) {
            std::memcpy(block_.get(), answer.bytes().data(), size_);
        }
    }
    const uint8_t* data() const { return block_.get(); }
    uint32_t size() const { return static_cast<uint32_t>(size_); }

private:
    size_t size_;
    std::unique_ptr<uint8_t[]> block_;
};

std::string Text(const uint8_t* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

// Taking the array by reference keeps its length in the type, so a comparison covers the unused
// entries at the end as well.
std::vector<uint32_t> HandlesOf(const uint32_t (&handles)[kXdmr1RecordHandles]) {
    return std::vector<uint32_t>(std::begin(handles), std::end(handles));
}

// The names of a kind block: one for kinds other than 22, the list for 22.
std::vector<std::string> NamesOf(Handle block) {
    // Two layouts share this block. For a single name the Pascal text starts at byte 2; for kind
    // 22 a 16-bit name count stands at 2 and the names follow from 4, each one length byte plus
    // its text after the last.
    const uint8_t* bytes = *block;
    if (xdmr1DocumentKind(block) != kXdmr1KindSeveralNames) {
        return {Text(bytes + 2)};
    }
    std::vector<std::string> names;
    size_t at = 4;
    for (uint16_t i = 0; i < xdmr1DocumentNameCount(block); ++i) {
        names.push_back(Text(bytes + at));
        at += 1 + bytes[at];
    }
    return names;
}

using V1JobRecordsTest = LeakCheckedTest;

TEST_F(V1JobRecordsTest, JobAttributesFillTheirFieldsAndTheNextAttributeIsReadAfterEachWholeValue) {
    struct Case {
        const char* what;
        Bytes attribute;  // one attribute, {u16 id, value}; attribute 2007 of 7 copies follows it
        std::function<void(const Xdmr1JobRecord&)> check;
    };
    const std::string name40(40, 'n');
    // The expected array has one entry more than the 15 handles. That last entry stays 0 and ends
    // the list for whoever walks it.
    std::vector<uint32_t> fifteen(kXdmr1RecordHandles, 0);
    for (uint32_t i = 0; i < 15; ++i) {
        fifteen[i] = 100 + i;
    }
    const Case cases[] = {
        {"a 40-byte name keeps 32", Bytes().U16(4).Coded(name40),
         [&](const Xdmr1JobRecord& j) { EXPECT_EQ(Text(j.jobName), name40.substr(0, 32)); }},
        {"the owner", Bytes().U16(6).Coded("alice"), [](const Xdmr1JobRecord& j) { EXPECT_EQ(Text(j.jobOwner), "alice"); }},
        {"a 70-byte client job number keeps 63", Bytes().U16(8).Pascal(std::string(70, '7')),
         [](const Xdmr1JobRecord& j) { EXPECT_EQ(Text(j.clientJobNumber), std::string(63, '7')); }},
        {"the three status bytes, the further bytes skipped", Bytes().U16(27).U8(5).U8(3).U8(4).U8(3).U8(9).U8(9).U8(9),
         [](const Xdmr1JobRecord& j) {
             // In the answer a 3 and three 9s follow these bytes. If they were not stepped over,
             // the check of the copies would fail.
             EXPECT_EQ(j.jobStatus, 5);
             EXPECT_EQ(j.jobReason, 3);
             EXPECT_EQ(j.previousJobStatus, 4);
         }},
        {"impressions", Bytes().U16(2004).U16(321), [](const Xdmr1JobRecord& j) { EXPECT_EQ(j.impressionCount, 321); }},
        {"completed impressions", Bytes().U16(2023).U16(320),
         [](const Xdmr1JobRecord& j) { EXPECT_EQ(j.completedImpressionCount, 320); }},
        {"the data size", Bytes().U16(2006).U32(0x12345678),
         [](const Xdmr1JobRecord& j) { EXPECT_EQ(j.jobDataSize, 0x12345678u); }},
        {"15 document handles are kept", Bytes().U16(2018).Handles(15, 100),
         [&](const Xdmr1JobRecord& j) { EXPECT_EQ(HandlesOf(j.documentHandles), fifteen); }},
        {"16 document handles leave the array empty, all consumed", Bytes().U16(2018).Handles(16, 100),
         [](const Xdmr1JobRecord& j) {
             // One handle above 15 leaves nothing, not the first 15: a reader of the record sees
             // an empty list and never a partial one that looks complete.
             EXPECT_EQ(HandlesOf(j.documentHandles), std::vector<uint32_t>(kXdmr1RecordHandles, 0));
         }},
        {"40 binder handles: empty, all consumed", Bytes().U16(2027).Handles(40, 500),
         [](const Xdmr1JobRecord& j) {
             EXPECT_EQ(HandlesOf(j.binderHandles), std::vector<uint32_t>(kXdmr1RecordHandles, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes answer = c.attribute;
        // The copies attribute is the probe for the bytes consumed. If a value is cut to fit its
        // field but the reader advances only by the kept part, as with 32 of 40 name bytes, the id
        // read next is wrong and the 7 is not found.
        answer.U16(2007).U16(7);
        const Exact exact(answer);
        Xdmr1JobRecord* head = nullptr;
        // This layout has no handle in its bytes; the record gets the 0x42 passed in by the
        // caller.
        ASSERT_EQ(xdmr1ReadJobAttributes(exact.data(), exact.size(), 2, 0x42, &head), 0);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->jobHandle, 0x42u);
        EXPECT_EQ(head->jobCopies, 7) << "the next attribute read in its place";
        c.check(*head);
        xdmr1FreeJobRecords(head);
    }
}

TEST_F(V1JobRecordsTest, EveryDecodedJobAttributeClearsTheRefreshMarks) {
    Xdmr1JobRecord job{};
    for (uint16_t id : {2004, 9999}) {
        SCOPED_TRACE(id);
        // The same record serves both rounds, so the marks are set again each time. 32 and 64
        // together show that all marks go, not just one.
        job.refreshMarks = 32 | 64;
        const Exact value(Bytes().U16(3));
        platform::ByteReader reader(value.data(), value.size());
        // The result is left aside, as 9999 is an id the decoder does not know. What counts is
        // that the marks are cleared even then.
        xdmr1DecodeJobAttribute(reader, id, &job);
        EXPECT_EQ(job.refreshMarks, 0) << "known or not";
    }
}

TEST_F(V1JobRecordsTest, DocumentAttributesKindsNamesAndOptions) {
    struct Case {
        const char* what;
        Bytes attributes;  // {u16 id, value} each; attribute 2007 of 3 copies follows them
        uint16_t count;
        std::function<void(const Xdmr1DocumentRecord&)> check;
    };
    const Case cases[] = {
        {"the plain fields", Bytes().U16(36).U32(0x4000).U16(2008).U8(1).U16(2122).U8(2).U16(2123).U8(3).U16(2227).U8(2),
         5,
         [](const Xdmr1DocumentRecord& d) {
             EXPECT_EQ(d.holdingJob, 0x4000u);
             EXPECT_EQ(d.binderOutput, 1);
             EXPECT_EQ(d.binderPartition, 2);
             EXPECT_EQ(d.binderFace, 3);
             EXPECT_EQ(d.documentRole, 2);
         }},
        {"two options stored", Bytes().U16(2010).U8(2).U8(1).U8(2).U16(0x0304).U8(5).U8(6).U16(7), 1,
         [](const Xdmr1DocumentRecord& d) {
             // Byte 0 is the option count, then come 4 bytes an option. The 16-bit part is stored
             // low byte first, so 0x0304 appears as 4, 3 and the 7 as 7, 0.
             const uint8_t* o = *d.options;
             EXPECT_EQ(o[0], 2);
             EXPECT_EQ(std::vector<uint8_t>(o + 1, o + 9), (std::vector<uint8_t>{1, 2, 4, 3, 5, 6, 7, 0}));
         }},
        {"eleven options: count 0, the next attribute after 44 bytes",
         [] {
             Bytes b;
             // Eleven options are one more than the list takes. Their 11 x 4 = 44 bytes still have
             // to be consumed, or the copies attribute behind them would be read from the middle
             // of an option.
             b.U16(2010).U8(11);
             for (int i = 0; i < 11; ++i) {
                 b.U8(1).U8(1).U16(1);
             }
             return b;
         }(),
         1, [](const Xdmr1DocumentRecord& d) { EXPECT_EQ((*d.options)[0], 0); }},
        {"names before any kind are skipped", Bytes().U16(2121).U16(2).Coded("a").Coded("b"), 1,
         [](const Xdmr1DocumentRecord& d) {
             // The name list has meaning only once a kind 22 has been read, so the order of the
             // two attributes matters. The names are stepped over and the new record's empty block
             // stays as it was.
             EXPECT_EQ(xdmr1DocumentKind(d.kindBlock), 0);
             EXPECT_EQ(NamesOf(d.kindBlock), std::vector<std::string>{""});
         }},
        {"kind 22 and one name: kind 19", Bytes().U16(2009).U8(22).U8(0).Pascal("set").U16(0).U16(2121).U16(1).Coded("only"),
         2,
         [](const Xdmr1DocumentRecord& d) {
             // A list of one name is turned into a single-name block: the kind becomes 19, and
             // "only" replaces "set" in the layout with the name at byte 2.
             EXPECT_EQ(xdmr1DocumentKind(d.kindBlock), 19);
             EXPECT_EQ(NamesOf(d.kindBlock), std::vector<std::string>{"only"});
         }},
        {"kind 22 and three names, one cut to 32, the block grown",
         Bytes().U16(2009).U8(22).U8(0).Pascal("set").U16(0).U16(2121).U16(3).Coded("one").Coded(std::string(40, 'x')).Coded("three"),
         2,
         [](const Xdmr1DocumentRecord& d) {
             // From two names on the kind stays 22. These three need 4 + 4 + 33 + 6 = 47 bytes
             // after the cut, and "three" is found only if the middle name was stored with the
             // length 32 and not 40.
             EXPECT_EQ(xdmr1DocumentKind(d.kindBlock), 22);
             EXPECT_EQ(NamesOf(d.kindBlock), (std::vector<std::string>{"one", std::string(32, 'x'), "three"}));
         }},
        {"kind 22 alone is a list of its one name", Bytes().U16(2009).U8(22).U8(0).Pascal("set").U16(0), 1,
         [](const Xdmr1DocumentRecord& d) {
             // Without a name list behind it, kind 22 still uses the list layout, with a count of
             // 1 and the kind's own name as the one entry.
             EXPECT_EQ(xdmr1DocumentNameCount(d.kindBlock), 1);
             EXPECT_EQ(NamesOf(d.kindBlock), std::vector<std::string>{"set"});
         }},
        {"a 40-byte kind name keeps 32", Bytes().U16(2009).U8(101).U8(0).Pascal(std::string(40, 'k')).U16(0), 1,
         [](const Xdmr1DocumentRecord& d) {
             // The code 101 is stored as kind 2. As with the other names, 32 bytes are kept while
             // all 40 are consumed.
             EXPECT_EQ(xdmr1DocumentKind(d.kindBlock), 2);
             EXPECT_EQ(NamesOf(d.kindBlock), std::vector<std::string>{std::string(32, 'k')});
         }},
        {"binder handles", Bytes().U16(2027).Handles(2, 900), 1,
         [](const Xdmr1DocumentRecord& d) {
             EXPECT_EQ(d.binderHandles[0], 900u);
             EXPECT_EQ(d.binderHandles[1], 901u);
             // Entries behind the last handle stay 0, which is how the end of the list is told.
             EXPECT_EQ(d.binderHandles[2], 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes answer = c.attributes;
        answer.U16(2007).U16(3);
        const Exact exact(answer);
        Xdmr1DocumentRecord* head = nullptr;
        // The count of the case is raised by one for the copies attribute appended above; without
        // it that attribute would not be read at all.
        ASSERT_EQ(xdmr1ReadDocumentAttributes(exact.data(), exact.size(), c.count + 1, 0x77, &head), 0);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->documentHandle, 0x77u);
        EXPECT_EQ(head->documentCopies, 3) << "the next attribute read in its place";
        c.check(*head);
        xdmr1FreeDocumentRecords(head);
    }
}

TEST_F(V1JobRecordsTest, TheKindOfAttribute2009) {
    struct Case {
        uint8_t code;
        uint8_t subCode;
        uint16_t kind;
    };
    // Only for some codes does the stored kind differ: 18 looks at the sub code (100 gives 2, 101
    // gives 1, another leaves 18), 101 gives 2, 102 gives 1, and 106, 110, 114 and 115 fall
    // together on 18. The remaining rows keep the code as the kind.
    const Case cases[] = {
        {101, 0, 2},  {18, 100, 2}, {18, 101, 1}, {18, 7, 18},   {102, 9, 1},   {106, 0, 18}, {110, 0, 18},
        {114, 0, 18}, {115, 0, 18}, {111, 0, 111}, {113, 0, 113}, {22, 0, 22}, {1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.subCode));
        const Exact exact(Bytes().U16(2009).U8(c.code).U8(c.subCode).Pascal("k").U16(0));
        Xdmr1DocumentRecord* head = nullptr;
        ASSERT_EQ(xdmr1ReadDocumentAttributes(exact.data(), exact.size(), 1, 1, &head), 0);
        EXPECT_EQ(xdmr1DocumentKind(head->kindBlock), c.kind);
        xdmr1FreeDocumentRecords(head);
    }
}

TEST_F(V1JobRecordsTest, UnknownIdsShortValuesAndCountsPastTheBytesGiveNineAndFreeTheList) {
    struct Case {
        const char* what;
        Bytes answer;  // by entry, for job 5 (one existing record of job 4 is in the list)
        uint32_t count;
    };
    // Each answer fails at a different point. In the first row entry one is good and entry two has
    // the unknown id 777; its value length cannot be known, so reading on is impossible. In the
    // second, 1000 handles are announced over 8 bytes.
    const Case cases[] = {
        {"an unknown id", Bytes().U32(5).U16(2004).U16(1).U32(5).U16(777).U16(2).U32(5).U16(2007).U16(1), 3},
        {"a count past the bytes", Bytes().U32(5).U16(2018).U16(1000).U32(1).U32(2), 1},
        {"a value shorter than its layout", Bytes().U32(5).U16(2006).U16(1), 1},
        {"an entry header cut short", Bytes().U32(5).U16(2004).U16(1).U32(5), 2},
        {"a Pascal field past the bytes", Bytes().U32(5).U16(4).U16(17).U8(30).U8('a'), 1},
        {"more entries than the answer holds", Bytes().U32(5).U16(2004).U16(1), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Xdmr1JobRecord* head = nullptr;
        // This record was in the list before the call. A failure takes it away too, so a caller
        // that passes a filled list must expect to lose all of it.
        ASSERT_NE(xdmr1FindOrAddJobRecord(&head, 4), nullptr);
        const Exact exact(c.answer);
        EXPECT_EQ(xdmr1ReadJobsByEntry(exact.data(), exact.size(), c.count, &head), 9);
        EXPECT_EQ(head, nullptr) << "the whole list freed";
    }
    // The same for documents and binders: an id their tables lack.
    const Exact document(Bytes().U32(5).U16(4).Coded("n"));
    Xdmr1DocumentRecord* documents = nullptr;
    EXPECT_EQ(xdmr1ReadDocumentsByEntry(document.data(), document.size(), 1, &documents), 9);
    EXPECT_EQ(documents, nullptr);
    // Likewise 2008 belongs to documents and is refused for a binder. In this layout the handle
    // stands once, before its attributes.
    const Exact binder(Bytes().U32(5).U16(1).U16(2008).U8(1));
    Xdmr1BinderRecord* binders = nullptr;
    EXPECT_EQ(xdmr1ReadBindersByHandle(binder.data(), binder.size(), 1, 1, &binders), 9);
    EXPECT_EQ(binders, nullptr);
}

TEST_F(V1JobRecordsTest, TheReaderLayouts) {
    // By entry: a new record whenever the handle changes, appended to what the list holds.
    Xdmr1JobRecord* jobs = nullptr;
    // The record is made with no handle set, so the test gives it handle 1 itself. It has to stay
    // at the front, ahead of the records read from the answer.
    ASSERT_NE(xdmr1FindOrAddJobRecord(&jobs, 0), nullptr);
    jobs->jobHandle = 1;
    // Each entry repeats its handle. The reader compares it with the entry before only: 7, 7 join
    // into one record, 8 starts the next, and the last 7 starts a third instead of going back to
    // the first.
    const Exact byEntry(Bytes().U32(7).U16(2007).U16(2).U32(7).U16(2004).U16(9).U32(8).U16(2007).U16(3).U32(7).U16(2007).U16(4));
    ASSERT_EQ(xdmr1ReadJobsByEntry(byEntry.data(), byEntry.size(), 4, &jobs), 0);
    std::vector<std::pair<uint32_t, uint16_t>> seen;
    for (const Xdmr1JobRecord* j = jobs; j; j = j->next) {
        seen.emplace_back(j->jobHandle, j->jobCopies);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint16_t>>{{1, 0}, {7, 2}, {8, 3}, {7, 4}}));
    xdmr1FreeJobRecords(jobs);
    // Freeing takes the pointer by value, so the head must be reset by hand before the next reader
    // appends to it.
    jobs = nullptr;

    // By handle: one record per group of attributeCount attributes.
    const Exact jobsByHandle(Bytes().U32(7).U16(2007).U16(2).U16(2004).U16(5).U32(8).U16(2007).U16(3).U16(2023).U16(1));
    ASSERT_EQ(xdmr1ReadJobsByHandle(jobsByHandle.data(), jobsByHandle.size(), 2, 2, &jobs), 0);
    ASSERT_NE(jobs, nullptr);
    ASSERT_NE(jobs->next, nullptr);
    EXPECT_EQ(jobs->jobHandle, 7u);
    EXPECT_EQ(jobs->impressionCount, 5);
    EXPECT_EQ(jobs->next->jobHandle, 8u);
    EXPECT_EQ(jobs->next->completedImpressionCount, 1);
    EXPECT_EQ(jobs->next->next, nullptr);
    xdmr1FreeJobRecords(jobs);
    jobs = nullptr;
    const Exact byHandle(Bytes().U32(30).U16(36).U32(7).U16(2007).U16(2).U32(31).U16(36).U32(8).U16(2007).U16(5));
    Xdmr1BinderRecord* binders = nullptr;
    ASSERT_EQ(xdmr1ReadBindersByHandle(byHandle.data(), byHandle.size(), 2, 2, &binders), 0);
    ASSERT_NE(binders, nullptr);
    ASSERT_NE(binders->next, nullptr);
    EXPECT_EQ(binders->binderHandle, 30u);
    EXPECT_EQ(binders->holdingJob, 7u);
    EXPECT_EQ(binders->binderCopies, 2);
    EXPECT_EQ(binders->next->binderHandle, 31u);
    EXPECT_EQ(binders->next->binderCopies, 5);
    EXPECT_EQ(binders->next->next, nullptr);
    xdmr1FreeBinderRecords(binders);
    binders = nullptr;

    Xdmr1DocumentRecord* documents = nullptr;
    const Exact documentsByHandle(Bytes().U32(40).U16(36).U32(7).U32(41).U16(36).U32(8));
    // Two documents with one attribute each: the numbers come in the order records, then
    // attributes for each.
    ASSERT_EQ(xdmr1ReadDocumentsByHandle(documentsByHandle.data(), documentsByHandle.size(), 2, 1, &documents), 0);
    ASSERT_NE(documents, nullptr);
    EXPECT_EQ(documents->documentHandle, 40u);
    // Neither document has a role in the answer, so both have role 0 and the holding job alone
    // decides.
    EXPECT_EQ(xdmr1FindJobDocument(documents, 8), documents->next) << "job 8's plain document";
    xdmr1FreeDocumentRecords(documents);
    documents = nullptr;

    // Null arguments.
    EXPECT_EQ(xdmr1ReadJobsByEntry(nullptr, 0, 0, &jobs), -50);
    EXPECT_EQ(xdmr1ReadJobsByEntry(byEntry.data(), byEntry.size(), 1, nullptr), -50);
    EXPECT_EQ(xdmr1ReadDocumentAttributes(nullptr, 0, 0, 1, &documents), -50);
    // No entries is a success that adds nothing, in contrast to the null arguments above, which
    // give -50.
    EXPECT_EQ(xdmr1ReadBindersByEntry(byEntry.data(), byEntry.size(), 0, &binders), 0) << "no entries";
    EXPECT_EQ(binders, nullptr);
    // Binder 30 comes in two entries one after the other, which fill one record with both the job
    // and the copies.
    const Exact bindersByEntry(Bytes().U32(30).U16(36).U32(7).U32(30).U16(2007).U16(2).U32(31).U16(36).U32(8));
    ASSERT_EQ(xdmr1ReadBindersByEntry(bindersByEntry.data(), bindersByEntry.size(), 3, &binders), 0);
    ASSERT_NE(binders, nullptr);
    EXPECT_EQ(binders->holdingJob, 7u);
    EXPECT_EQ(binders->binderCopies, 2);
    ASSERT_NE(binders->next, nullptr);
    EXPECT_EQ(binders->next->binderHandle, 31u);
    xdmr1FreeBinderRecords(binders);
}

TEST_F(V1JobRecordsTest, AReaderWithoutMemoryFreesItsListAndResetsTheHead) {
    const Exact jobs(Bytes().U32(7).U16(2007).U16(2).U32(8).U16(2007).U16(3).U32(9).U16(4).Coded("x"));
    WalkAllocationFailures([&] {
        // The head starts empty in each run. On failure the records already read must be gone and
        // the head null, or the caller would hold freed memory.
        Xdmr1JobRecord* head = nullptr;
        const int32_t result = xdmr1ReadJobsByEntry(jobs.data(), jobs.size(), 3, &head);
        if (result != 0) {
            EXPECT_EQ(result, -108);
            EXPECT_EQ(head, nullptr);
            // False reports that the run did not finish its work; in this walk every failed
            // allocation is expected to end that way.
            return false;
        }
        xdmr1FreeJobRecords(head);
        return true;
    });
    // Documents: a record, its kind block and its option list, and a name list that grows the block; a
    // block that cannot grow keeps no names, and the reader goes on.
    const Exact documents(Bytes()
                              .U32(40).U16(2009).U8(22).U8(0).Pascal("set").U16(0)
                              .U16(2121).U16(3).Coded(std::string(30, 'a')).Coded(std::string(30, 'b')).Coded("c")
                              .U32(41).U16(2009).U8(101).U8(0).Pascal("plain").U16(0)
                              .U16(2007).U16(1));
    WalkAllocationFailures(
        [&] {
            Xdmr1DocumentRecord* head = nullptr;
            const int32_t result = xdmr1ReadDocumentsByHandle(documents.data(), documents.size(), 2, 2, &head);
            if (result != 0) {
                EXPECT_EQ(result, -108);
                EXPECT_EQ(head, nullptr);
                return false;
            }
            // The list is kept whole or not at all: 3 names when the block could grow, 0 when it
            // could not. The result is 0 in both cases, so a caller cannot tell from it that names
            // were lost.
            const uint16_t names = xdmr1DocumentNameCount(head->kindBlock);
            EXPECT_TRUE(names == 3 || names == 0) << names;
            xdmr1FreeDocumentRecords(head);
            return true;
        },
        FailedRuns::kMaySucceed);
}

TEST_F(V1JobRecordsTest, FindAddAndRemove) {
    Xdmr1JobRecord* jobs = nullptr;
    Xdmr1JobRecord* first = xdmr1FindOrAddJobRecord(&jobs, 10);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(jobs, first) << "the head set when the list was empty";
    EXPECT_EQ(first->jobHandle, 0u) << "left for the caller";
    // The find goes by this field, so the caller must set it before the next call. Left at 0, job
    // 10 would not be found again and would be added twice.
    first->jobHandle = 10;
    Xdmr1JobRecord* second = xdmr1FindOrAddJobRecord(&jobs, 11);
    second->jobHandle = 11;
    EXPECT_EQ(xdmr1FindOrAddJobRecord(&jobs, 10), first);
    EXPECT_EQ(xdmr1FindJobRecord(jobs, 11), second);
    EXPECT_EQ(xdmr1FindJobRecord(jobs, 12), nullptr);
    {
        // The first allocation inside this scope fails, and the scope ends with the braces, so the
        // calls after it have memory again.
        platform::HeapFailureScope fail(1);
        EXPECT_EQ(xdmr1FindOrAddJobRecord(&jobs, 12), nullptr);
    }
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, nullptr) << "a failed allocation adds nothing";
    // Taking out the first record moves the caller's head pointer to the second. An unknown handle
    // below changes nothing.
    xdmr1RemoveJobRecord(&jobs, 10);
    EXPECT_EQ(jobs, second);
    xdmr1RemoveJobRecord(&jobs, 99);
    EXPECT_EQ(jobs, second);
    xdmr1RemoveJobRecord(&jobs, 11);
    EXPECT_EQ(jobs, nullptr);
    EXPECT_EQ(xdmr1FindOrAddJobRecord(nullptr, 1), nullptr);

    // Binders: by binder handle when one is given, else by the holding job.
    Xdmr1BinderRecord* binders = nullptr;
    // Here the holding job is filled in by the call, while the binder handle is left at 0 for the
    // caller, even when one was given.
    xdmr1FindOrAddBinderRecord(&binders, 7, 0);
    ASSERT_NE(binders, nullptr);
    EXPECT_EQ(binders->holdingJob, 7u);
    EXPECT_EQ(binders->binderHandle, 0u);
    binders->binderHandle = 70;
    xdmr1FindOrAddBinderRecord(&binders, 7, 0);
    EXPECT_EQ(binders->next, nullptr) << "job 7's binder found";
    // With a handle given the job no longer counts, so job 7's binder 70 is no match for 71 and a
    // second record is made for the same job.
    xdmr1FindOrAddBinderRecord(&binders, 7, 71);
    ASSERT_NE(binders->next, nullptr) << "binder 71 is another";
    // The job 99 is wrong on purpose: handle 70 decides alone.
    EXPECT_EQ(xdmr1FindBinderRecord(binders, 99, 70), binders);
    EXPECT_EQ(xdmr1FindBinderRecord(binders, 7, 0), binders);
    EXPECT_EQ(xdmr1FindBinderRecord(binders, 8, 0), nullptr);
    {
        platform::HeapFailureScope fail(1);
        xdmr1FindOrAddBinderRecord(&binders, 9, 0);
    }
    EXPECT_EQ(binders->next->next, nullptr);
    xdmr1RemoveBinderRecord(&binders, 70);
    EXPECT_EQ(binders->holdingJob, 7u);
    // What remains is the record made for 71. Its handle is still 0, since nobody has set it.
    EXPECT_EQ(binders->binderHandle, 0u);
    xdmr1FreeBinderRecords(binders);

    // Documents: the first held by the job is removed, with its blocks.
    Xdmr1DocumentRecord* documents = nullptr;
    Xdmr1DocumentRecord* a = xdmr1FindOrAddDocumentRecord(&documents, 5);
    // A new document carries its holding job and role 0 at once, so the next call for job 5 finds
    // it without any help from the caller.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->holdingJob, 5u);
    EXPECT_EQ(xdmr1FindOrAddDocumentRecord(&documents, 5), a) << "found by the document choice";
    Xdmr1DocumentRecord* b = xdmr1FindOrAddDocumentRecord(&documents, 6);
    // A document takes three allocations: the record, its kind block and its option list.
    // Whichever fails, the parts already made have to be released and the list left alone, as the
    // null next pointer of job 6's document confirms below.
    for (uint64_t n = 1; n <= 3; ++n) {
        platform::HeapFailureScope fail(n);
        EXPECT_EQ(xdmr1FindOrAddDocumentRecord(&documents, 7), nullptr) << "allocation " << n;
    }
    xdmr1RemoveDocumentRecord(&documents, 5);
    EXPECT_EQ(documents, b);
    EXPECT_EQ(b->next, nullptr);
    xdmr1FreeDocumentRecords(documents);
}

TEST_F(V1JobRecordsTest, CopiesOfHandles) {
    // Four jobs, the third without a handle.
    Xdmr1JobRecord* jobs = nullptr;
    for (uint32_t handle : {1u, 2u, 0u, 4u}) {
        // The keys 1001, 1002, 1000 and 1004 match no handle in the list, so each call adds a new
        // record; the real handle is put in afterwards.
        Xdmr1JobRecord* job = xdmr1FindOrAddJobRecord(&jobs, 1000 + handle);
        ASSERT_NE(job, nullptr);
        job->jobHandle = handle;
        for (uint32_t i = 0; i < kXdmr1RecordHandles; ++i) {
            // All 16 entries are filled here, more than a decoder would keep, so no 0 ends the
            // list and the copy has to stop at the array's own length.
            job->documentHandles[i] = handle * 100 + i + 1;
        }
        if (handle == 1) {
            job->documentHandles[2] = 0;  // job 1's list ends at its third entry
        }
        job->binderHandles[0] = handle * 1000;  // none for the job without a handle
    }
    uint32_t ids[8] = {};
    uint16_t count = 99;
    // The room is given in bytes: 12 for the three jobs that have a handle. The third job is
    // skipped and needs no room.
    EXPECT_EQ(xdmr1CopyJobIds(jobs, ids, &count, 4 * 3), 0) << "exactly 4 x the records with a handle";
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{1, 2, 4}));
    // With 8 bytes the copy stops after two ids. The count tells how many are valid even though
    // the result is -108.
    EXPECT_EQ(xdmr1CopyJobIds(jobs, ids, &count, 4 * 2), -108) << "one record more";
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{1, 2})) << "the array full";
    // An empty list is no error, and the count is written as 0 over the 2 from the call before.
    EXPECT_EQ(xdmr1CopyJobIds(nullptr, ids, &count, 8), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(xdmr1CopyJobIds(jobs, nullptr, &count, 8), -50);
    EXPECT_EQ(xdmr1CopyJobIds(jobs, ids, nullptr, 8), -50);

    uint32_t handles[64] = {};
    // 2 handles from job 1 and 16 from each of the other three make 50, which fits the 64 entries.
    ASSERT_EQ(xdmr1CopyDocumentHandles(jobs, handles, &count, sizeof handles), 0);
    std::vector<uint32_t> expected = {101, 102};  // job 1 ends at its third entry
    for (uint32_t job : {2u, 0u, 4u}) {
        for (uint32_t i = 0; i < kXdmr1RecordHandles; ++i) {
            expected.push_back(job * 100 + i + 1);
        }
    }
    // The job without a handle holds handles 1 to 16 all the same.
    EXPECT_EQ(std::vector<uint32_t>(handles, handles + count), expected) << "at most 16 a job";
    // 40 bytes hold ten handles: the 2 of job 1 and the first 8 of job 2. As with the ids, the
    // part that fits is delivered along with -108.
    EXPECT_EQ(xdmr1CopyDocumentHandles(jobs, handles, &count, 4 * 10), -108);
    EXPECT_EQ(count, 10);
    ASSERT_EQ(xdmr1CopyBinderHandles(jobs, handles, &count, sizeof handles), 0);
    EXPECT_EQ(std::vector<uint32_t>(handles, handles + count), (std::vector<uint32_t>{1000, 2000, 4000}));
    xdmr1FreeJobRecords(jobs);
}

TEST_F(V1JobRecordsTest, TheDocumentChoiceAndTheReportedCopies) {
    struct Doc {
        uint32_t job;
        uint8_t role;
        int16_t copies;
    };
    struct Case {
        const char* what;
        std::vector<Doc> documents;
        int chosen;  // index, -1 none
    };
    // List order matters. A plain document (role 0) is taken when it is the first one of the job,
    // but not once copy documents (role 2) came before it: then the largest positive copy count
    // wins, 5 over 3 in the first row, and the plain document's 9 is not considered.
    const Case cases[] = {
        {"roles 2 (3 copies), 2 (5), 0: the 5-copy document", {{1, 2, 3}, {1, 2, 5}, {1, 0, 9}}, 1},
        {"roles 0, 2: the plain one", {{1, 0, 1}, {1, 2, 5}}, 0},
        {"another job's documents are passed over", {{2, 0, 1}, {1, 2, 4}, {2, 2, 9}}, 1},
        {"copy documents without copies: none", {{1, 2, 0}, {1, 2, -3}}, -1},
        {"a role other than 0 and 2 before the plain one: the candidate, none", {{1, 1, 5}, {1, 0, 1}}, -1},
        {"no document of the job", {{2, 0, 1}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Xdmr1DocumentRecord* head = nullptr;
        std::vector<Xdmr1DocumentRecord*> made;
        for (const Doc& d : c.documents) {
            // The job 0xFFFF belongs to no document in the list, as each record gets its real job
            // right after. So every call adds one, in the order of the case.
            Xdmr1DocumentRecord* document = xdmr1FindOrAddDocumentRecord(&head, 0xFFFF);
            ASSERT_NE(document, nullptr);
            document->holdingJob = d.job;
            document->documentRole = d.role;
            document->documentCopies = d.copies;
            made.push_back(document);
        }
        // Comparing the pointer and not the contents makes sure of the very record, even where two
        // documents look alike.
        EXPECT_EQ(xdmr1FindJobDocument(head, 1), c.chosen < 0 ? nullptr : made[c.chosen]);
        xdmr1FreeDocumentRecords(head);
    }

    // Reported copies: the job's copies from 2 on, times the names of kind 22.
    Xdmr1DocumentRecord* document = nullptr;
    // One document with 4 copies and a list of 3 names; the empty name of the kind itself is
    // replaced by that list.
    const Exact kind22(Bytes().U16(2007).U16(4).U16(2009).U8(22).U8(0).Pascal("").U16(0)
                           .U16(2121).U16(3).Coded("a").Coded("b").Coded("c"));
    ASSERT_EQ(xdmr1ReadDocumentAttributes(kind22.data(), kind22.size(), 3, 1, &document), 0);
    Xdmr1JobRecord job{};
    job.jobCopies = 2;
    // The job's 2 copies are used in place of the document's 4, and the 3 names multiply them: 2 x
    // 3.
    EXPECT_EQ(xdmr1ReportedCopies(&job, document), 6);
    job.jobCopies = 1;
    EXPECT_EQ(xdmr1ReportedCopies(&job, document), 12) << "the document's 4 copies, 3 names";
    EXPECT_EQ(xdmr1ReportedCopies(&job, nullptr), 0);
    job.jobCopies = 0xFFFF;
    // Only the count is overwritten, and the block still holds three names. Nothing may walk the
    // names after this line. 65535 x 65535 is 4294836225, about twice what the signed result can
    // hold.
    platform::StoreU16LE(*document->kindBlock, 2, 0xFFFF);  // as many names as the count can say
    EXPECT_EQ(xdmr1ReportedCopies(&job, document), INT32_MAX) << "held at the largest answer";
    xdmr1FreeDocumentRecords(document);
}

TEST_F(V1JobRecordsTest, HandleContentsAndOptionLists) {
    Handle source = HandleNewClear(8);
    Handle small = HandleNewClear(2);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(small, nullptr);
    std::memcpy(*source, "12345678", 8);
    // The source is locked before its state is read, so the two handles have different states and
    // a mix-up between them, or a lock left behind, would show in the comparison below.
    HandleLock(source);
    const uint8_t sourceState = HandleGetState(source);
    const uint8_t smallState = HandleGetState(small);
    EXPECT_EQ(xdmr1CopyHandleContents(source, small), 0);
    EXPECT_EQ(HandleGetSize(small), 8) << "grown to the source's size";
    EXPECT_EQ(std::memcmp(*small, "12345678", 8), 0);
    EXPECT_EQ(HandleGetState(source), sourceState) << "both lock states kept";
    EXPECT_EQ(HandleGetState(small), smallState);
    HandleUnlock(source);
    EXPECT_EQ(xdmr1CopyHandleContents(nullptr, small), -50);

    Handle options = xdmr1NewOptionList();
    Handle copy = xdmr1NewOptionList();
    (*options)[0] = 1;
    (*options)[1] = 9;
    // Both lists were made by the same call and so have the same size, which is the condition for
    // copying.
    EXPECT_EQ(xdmr1CopyOptionList(options, copy), 0);
    EXPECT_EQ((*copy)[1], 9);
    (*options)[1] = 8;
    // The byte was changed to 8 just before, so an unwanted copy would be visible. The result is 0
    // even though nothing was copied; the caller is not told.
    EXPECT_EQ(xdmr1CopyOptionList(options, small), 0);
    EXPECT_EQ((*small)[1], '2') << "not copied into a block of another size";
    xdmr1DisposeOptionList(options);
    xdmr1DisposeOptionList(copy);
    xdmr1DisposeOptionList(nullptr);
    HandleDispose(source);
    HandleDispose(small);
}

TEST_F(V1JobRecordsTest, ThePackedDateBeforeAndAfterTheLocalTurn) {
    const Exact packed(Bytes().Date(2006, 12, 5, 2, 13, 45, 30, 500));
    platform::LocalTime t{};
    // The returned pointer lies behind the 8 bytes read, so a caller can go on with the next
    // field. With false the fields come out as packed, without a turn into local time.
    EXPECT_EQ(xdmr1DecodeDateTime(packed.data(), &t, false), packed.data() + 8);
    EXPECT_EQ(t.year, 2006);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 5);
    EXPECT_EQ(t.dayOfWeek, 2);
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 45);
    EXPECT_EQ(t.second, 30);
    EXPECT_EQ(t.milliseconds, 500);
    // Without a target the date is only stepped over.
    EXPECT_EQ(xdmr1DecodeDateTime(packed.data(), nullptr, true), packed.data() + 8);

    // A fixed zone through the test clock: both targets turn alike.
    struct Zone {
        int32_t minutes;
        platform::LocalTime local;
    };
    // The third field is the day of the week, before the day. 540 minutes turn 13:45 into 22:45 on
    // the same day; -840 is 14 hours back, to 23:45 on the 4th; 660 is 11 hours on, to 0:45 on the
    // 6th. The day of the week has to move along with the date.
    const Zone zones[] = {
        {540, {2006, 12, 2, 5, 22, 45, 30, 500}},
        {-840, {2006, 12, 1, 4, 23, 45, 30, 500}},
        {660, {2006, 12, 3, 6, 0, 45, 30, 500}},
        {0, {2006, 12, 2, 5, 13, 45, 30, 500}},
    };
    platform::TestClockSet(0, platform::LocalTime{});
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.minutes);
        platform::TestClockSetZone(zone.minutes);
        xdmr1DecodeLocalDateTime(packed.data(), &t);
        // All fields are compared at once, so one that the turn forgets, such as the milliseconds,
        // fails as well.
        EXPECT_EQ(std::memcmp(&t, &zone.local, sizeof t), 0)
            << t.year << "-" << t.month << "-" << t.day << " (" << t.dayOfWeek << ") " << t.hour << ":" << t.minute;
        platform::LocalTime back{};
        // The way back must cross midnight in the other direction for the second and third zone.
        ASSERT_TRUE(platform::LocalToUtc(t, &back));
        EXPECT_EQ(back.hour, 13);
        EXPECT_EQ(back.day, 5);
    }
    // A value that names no date stays as it came.
    const Exact noDate(Bytes().Date(2006, 13, 5, 2, 13, 45, 30, 500));
    // Month 13 fits its 4 bits, so it can arrive in an answer. The conversion refuses it, and the
    // caller gets the packed fields unchanged instead of an error.
    xdmr1DecodeLocalDateTime(noDate.data(), &t);
    EXPECT_EQ(t.month, 13);
    EXPECT_EQ(t.hour, 13);
    platform::LocalTime out{};
    // 2006 is no leap year. The day is refused, not carried over to 1 March.
    EXPECT_FALSE(platform::UtcToLocal(platform::LocalTime{2006, 2, 0, 29, 0, 0, 0, 0}, &out)) << "no 29 February";
    EXPECT_FALSE(platform::UtcToLocal(platform::LocalTime{1600, 1, 0, 1, 0, 0, 0, 0}, &out));
    // The test clock must be off before the next part, which is about the zone of the machine that
    // runs it, and so that later tests do not inherit the fixed one.
    platform::TestClockOff();

    // The system's own zone turns there and back.
    const platform::LocalTime utc{2006, 12, 0, 5, 13, 45, 30, 500};
    platform::LocalTime local{};
    ASSERT_TRUE(platform::UtcToLocal(utc, &local));
    platform::LocalTime again{};
    // No local value is checked, because it depends on the machine. Only the return to the same
    // time is certain.
    ASSERT_TRUE(platform::LocalToUtc(local, &again));
    EXPECT_EQ(again.day, 5);
    EXPECT_EQ(again.hour, 13);
    EXPECT_EQ(again.minute, 45);
    EXPECT_EQ(again.milliseconds, 500);
    EXPECT_EQ(again.dayOfWeek, 2);
    // A null source is handed back as null, not as null plus 8, so a caller can still recognise
    // it.
    EXPECT_EQ(xdmr1DecodeDateTime(nullptr, &t, true), nullptr);
}

}  // namespace
