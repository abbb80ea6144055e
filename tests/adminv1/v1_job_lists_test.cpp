// The version-1 job-list keys as a host reads them: the device's print jobs with every column, the
// cache answered without a request, one job from the device with only its wanted attributes, the
// count alone with the request's other entries kept, stored jobs of a box with a password, the three
// ways jobs are listed, and request class items that cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AdminSessionFixture.h"
#include "plist/ClassValues.h"
#include "plist/StringObject.h"
#include "plist/Ticket.h"
#include "plugin_common/ClassItemFrame.h"

namespace {

using devsim::Op;

constexpr const char* kJobList = "Quellan.JobList";
constexpr const char* kJobListNotComm = "Quellan.JobListNotComm";
constexpr const char* kJobAttrFromPrn = "Quellan.JobAttrFromPrn";
constexpr const char* kStoreJobList = "Quellan.StoreJobList";
constexpr const char* kStoreJobListNotComm = "Quellan.StoreJobListNotComm";
constexpr const char* kStoreJobAttrFromPrn = "Quellan.StoreJobAttrFromPrn";

// Pairs a column with the kind of UNKNOWN value its request entry carries. The same code later
// tells the 200-job test which list reader fits the column.
struct ColumnAsk {
    const char* key;
    UnknownTypeCode code;
};
// Every job, binder and document column.
const std::vector<ColumnAsk> kEveryColumn = {
    {"JobHandleCount", kUnknownCodeSInt32},      {"JobHandle", kUnknownCodeSInt32List},
    {"JobName", kUnknownCodeTextList},           {"JobOwner", kUnknownCodeTextList},
    {"JobStatus", kUnknownCodeSInt32List},       {"JobReason", kUnknownCodeSInt32List},
    {"JobPrevStatus", kUnknownCodeSInt32List},   {"ImpressionCount", kUnknownCodeSInt32List},
    {"CompleteImpressionCount", kUnknownCodeSInt32List}, {"JobDataSize", kUnknownCodeSInt32List},
    {"JobTime", kUnknownCodeTextList},           {"JobNumberOnClient", kUnknownCodeTextList},
    {"JobTimeData", kUnknownCodeDataList},       {"BinderHandle", kUnknownCodeSInt32List},
    {"BinderCopy", kUnknownCodeSInt32List},      {"BinderPartition", kUnknownCodeSInt32List},
    {"BinderFace", kUnknownCodeSInt32List},      {"BinderOutput", kUnknownCodeSInt32List},
    {"DocumentHandle", kUnknownCodeSInt32List},  {"DocumentCopy", kUnknownCodeSInt32List},
};

// What the class-item frame makes once for the process (the value kinds of its columns), made before
// any count.
void WarmClassItems() {
    ObjHeader* ticket = nullptr;
    if (TicketCreate(ObjDefaultAllocator(), nullptr, &ticket) != 0) {
        return;
    }
    ObjHeader* classKey = StrCreateWithCString(ObjDefaultAllocator(), "Warm.Class", StrSystemEncoding());
    ObjHeader* timeKey = StrCreateWithCString(ObjDefaultAllocator(), "Time", StrSystemEncoding());
    // Each of the three list kinds is set on the same class entry, so the UNKNOWN value of each is
    // made here and not first inside a test.
    for (UnknownTypeCode code : {kUnknownCodeTextList, kUnknownCodeDataList, kUnknownCodeSInt32List}) {
        TicketSet2ClassUnknown(ticket, classKey, timeKey, code);
    }
    ObjRelease(classKey);
    ObjRelease(timeKey);
    // A single column, so index 0 in the setter calls below is the only valid one.
    const plugin::Column columns[] = {{"Time", plugin::ColumnType::kArray}};
    {
        // The frame lives in its own block, so it is destroyed before the ticket it read from and
        // wrote to is disposed.
        plugin::ClassItemFrame frame;
        const platform::LocalTime times[] = {{}};
        // A length-prefixed text: the first byte, 1, is the number of characters and the single
        // character 'a' follows. There is no terminating zero.
        static constexpr uint8_t kText[] = {1, 'a'};
        const uint8_t* texts[] = {kText};
        const int32_t values[] = {1};
        // The frame is read from the ticket first, which ties column 0 to the class entry. The
        // setters then run once for each value kind, and the write puts the result back.
        frame.Read(ticket, "Warm.Class", columns);
        frame.SetBytesTextArray(0, times);
        frame.SetBytesDataArray(0, times);
        frame.SetPascalTextArray(0, texts, true);
        frame.SetSInt32Array(0, values);
        frame.SetSInt32(0, 1);
        frame.Write(ticket);
    }
    TicketDispose(ticket);
}

class V1JobListsTest : public AdminSessionTest {
protected:
    // The class items are warmed after the base suite is set up and before any test of this suite
    // opens a printer.
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        WarmClassItems();
    }
    // Builds a request by writing an UNKNOWN value under the key for each listed column. Columns
    // left out of the list are absent from the request, which is how a test narrows what is asked
    // for.
    KRV_TICKET Ask(const char* key, const std::vector<ColumnAsk>& columns) {
        KRV_TICKET ticket = NewTicket();
        for (const ColumnAsk& column : columns) {
            SetClassUnknown(ticket, key, column.key, column.code);
        }
        return ticket;
    }
    // Puts a new ticket in *answer on each call, so entries of an earlier answer cannot satisfy a
    // later check. A caller that still needs the earlier answer must pass another variable, as the
    // cache step of the first test does.
    KRV_STATUS GetInfo(KRV_HANDLE handle, KRV_TICKET request, KRV_TICKET* answer) {
        *answer = NewTicket();
        // Cleared just before the call, so Ops and the log loops see only the requests of this one
        // GetInfo, not those of opening the printer or of earlier calls.
        log().clear();
        return KRV_AdminGetInfo(handle, request, *answer);
    }
    // Lists the logged operations in order but leaves out GetEPAddress. An empty result therefore
    // means that no device operation other than that one was made.
    static std::vector<Op> Ops() {
        std::vector<Op> ops;
        for (const devsim::LoggedCall& call : log().entries()) {
            if (call.op != Op::GetEPAddress) {
                ops.push_back(call.op);
            }
        }
        return ops;
    }
    // Looks for the key in the text form of the answer. A longer key that starts with this one
    // matches too: "Quellan.StoreJobList" is also found in "Quellan.StoreJobListNotComm". The
    // tests therefore use it on answers to a request for a single key.
    static bool Answered(KRV_TICKET answer, const char* key) {
        return DescribeTicket(answer).find(key) != std::string::npos;
    }
};

TEST_F(V1JobListsTest, ThreePrintJobsWithEveryColumnThenFromTheCacheThenOneFromTheDevice) {
    devsim::Device& device = addV1();
    devsim::JobSpec plain;
    plain.name = "report";
    plain.owner = "alice";
    plain.clientNumber = "17";
    plain.impressions = 3;
    plain.dataSize = 4096;
    devsim::JobSpec copies;
    // An empty name is expected back as "UNKNOWN", and so are the owner and client number that
    // this job never sets.
    copies.name = "";
    // Three documents whose leading numbers are 2, 5 and 1. The job still gets a single
    // DocumentCopy entry, and the check below expects the 5.
    copies.documents = {{2, 2, 1}, {5, 2, 1}, {1, 0, 1}};
    devsim::JobSpec third;
    third.name = "third";
    // The order of these three calls fixes the order of the expected lists: index 0 is the report,
    // index 1 the copy job and index 2 the third job.
    const uint32_t first = device.addJob(plain);
    const uint32_t second = device.addJob(copies);
    const uint32_t last = device.addJob(third);
    // Changes only the third job. Its JobStatus becomes 7 and its JobReason 3, while JobPrevStatus
    // stays at 4, the status that the two untouched jobs still report.
    device.setJobState(last, devsim::kJobPrinting, 3);
    // The first job's 2 of 3 impressions appear as CompleteImpressionCount 2 beside
    // ImpressionCount 3. The other two jobs report 0 in both columns.
    device.progress(first, 2, 3);
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);

    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, Ask(kJobList, kEveryColumn), &answer), 0);
    // The device gives job handles as unsigned numbers while the ticket lists hold signed ones, so
    // the expected handles are converted before comparing.
    const auto asInt = [](uint32_t v) { return static_cast<int32_t>(v); };
    EXPECT_EQ(AnswerClassSInt32(answer, kJobList, "JobHandleCount"), 3);
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobHandle"),
              (std::vector<int32_t>{asInt(first), asInt(second), asInt(last)}));
    EXPECT_EQ(AnswerClassTextList(answer, kJobList, "JobName"),
              (std::vector<std::string>{"report", "UNKNOWN", "third"}));
    EXPECT_EQ(AnswerClassTextList(answer, kJobList, "JobOwner"),
              (std::vector<std::string>{"alice", "UNKNOWN", "UNKNOWN"}));
    EXPECT_EQ(AnswerClassTextList(answer, kJobList, "JobNumberOnClient"),
              (std::vector<std::string>{"17", "UNKNOWN", "UNKNOWN"}));
    // Each column has one entry per job and the same index means the same job, so {4, 4, 7} here
    // goes with {0, 0, 3} in the reasons: the last entry of both is the printing job.
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobStatus"), (std::vector<int32_t>{4, 4, 7}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobReason"), (std::vector<int32_t>{0, 0, 3}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobPrevStatus"), (std::vector<int32_t>{4, 4, 4}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "ImpressionCount"), (std::vector<int32_t>{3, 0, 0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "CompleteImpressionCount"), (std::vector<int32_t>{2, 0, 0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobDataSize"), (std::vector<int32_t>{4096, 0, 0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "BinderCopy"), (std::vector<int32_t>{1, 1, 1}));
    // The copy job reports the copies of its largest copy document.
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "DocumentCopy"), (std::vector<int32_t>{1, 5, 1}));
    const std::string full = DescribeTicket(answer);
    const std::vector<Op> listing = Ops();
    // Shows that the refresh did reach the device and was logged, which gives the empty log of the
    // cache read its meaning.
    ASSERT_FALSE(listing.empty());

    // The cache answers the same values with no request.
    KRV_TICKET cached = nullptr;
    ASSERT_EQ(GetInfo(handle, Ask(kJobListNotComm, kEveryColumn), &cached), 0);
    EXPECT_TRUE(Ops().empty());
    // Compared with the refresh's own answer, which is still held in a separate ticket, so the
    // cache must give the same handles in the same order.
    EXPECT_EQ(AnswerClassSInt32List(cached, kJobListNotComm, "JobHandle"),
              AnswerClassSInt32List(answer, kJobList, "JobHandle"));
    EXPECT_EQ(AnswerClassSInt32List(cached, kJobListNotComm, "DocumentCopy"),
              (std::vector<int32_t>{1, 5, 1}));
    EXPECT_EQ(AnswerClassTextList(cached, kJobListNotComm, "JobName"),
              (std::vector<std::string>{"report", "UNKNOWN", "third"}));
    const std::optional<std::vector<std::string>> times = AnswerClassTextList(cached, kJobListNotComm, "JobTime");
    // Stops the test before the size is read from an empty optional. Of the times, only the number
    // of entries is checked.
    ASSERT_TRUE(times.has_value());
    ASSERT_EQ(times->size(), 3u);

    // One job from the device, with only the wanted attribute asked for.
    KRV_TICKET one = Ask(kJobAttrFromPrn, {{"JobName", kUnknownCodeTextList}});
    // Two handles are given but one name is expected. The first handle decides: the copy job has
    // no name and gives "UNKNOWN", whereas the last job would have given "third".
    SetClassSInt32List(one, kJobAttrFromPrn, "JobHandle", {asInt(second), asInt(last)});
    ASSERT_EQ(GetInfo(handle, one, &answer), 0);
    EXPECT_EQ(AnswerClassTextList(answer, kJobAttrFromPrn, "JobName"), (std::vector<std::string>{"UNKNOWN"}));
    for (const devsim::LoggedCall& call : log().entries()) {
        if (call.op == Op::ListHandleAttributes) {
            // JobName is the only column asked for, so each of these requests must carry attribute
            // 4 and nothing more. A request for the full set of job attributes would fail here.
            EXPECT_EQ(call.attributes, (std::vector<uint16_t>{4}));
        }
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1JobListsTest, TheCountAloneKeepsTheRequestsOtherEntriesAndNoJobsGiveNoArrays) {
    devsim::Device& device = addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    // This request is used again after jobs have been added, so the second use also shows that the
    // first GetInfo did not replace its UNKNOWN entry with a count.
    KRV_TICKET request = Ask(kJobList, {{"JobHandleCount", kUnknownCodeSInt32}});
    // An ordinary text and not an UNKNOWN value, under a name that is no job column. It must pass
    // through to the answer as it is.
    SetClassText(request, kJobList, "Other", "kept");
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, request, &answer), 0);
    // No jobs is a valid answer: the call returns 0 and the count is written as 0 instead of being
    // left unknown.
    EXPECT_EQ(AnswerClassSInt32(answer, kJobList, "JobHandleCount"), 0);
    EXPECT_EQ(AnswerClassText(answer, kJobList, "Other"), "kept");

    ASSERT_EQ(GetInfo(handle, Ask(kJobList, kEveryColumn), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32(answer, kJobList, "JobHandleCount"), 0);
    // The arrays asked for come back as the request held them: no job value was set.
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobHandle"), (std::vector<int32_t>{INT32_MIN}));

    // The jobs arrive while the session is open and has already answered a count of 0. The next
    // request must ask the device again to reach 2.
    device.addJob({});
    device.addJob({});
    ASSERT_EQ(GetInfo(handle, request, &answer), 0);
    EXPECT_EQ(AnswerClassSInt32(answer, kJobList, "JobHandleCount"), 2);
    EXPECT_EQ(AnswerClassText(answer, kJobList, "Other"), "kept");
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1JobListsTest, TwoHundredJobsFillEveryColumn) {
    devsim::Device& device = addV1();
    for (int i = 0; i < 200; ++i) {
        device.addJob({});
    }
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, Ask(kJobList, kEveryColumn), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32(answer, kJobList, "JobHandleCount"), 200);
    // The count was checked above as a single number. The loop goes by the type code and requires
    // 200 entries in each integer list and each text list, so a column cut short is named by the
    // trace.
    for (const ColumnAsk& column : kEveryColumn) {
        SCOPED_TRACE(column.key);
        if (column.code == kUnknownCodeSInt32List) {
            const auto values = AnswerClassSInt32List(answer, kJobList, column.key);
            ASSERT_TRUE(values.has_value());
            EXPECT_EQ(values->size(), 200u);
        } else if (column.code == kUnknownCodeTextList) {
            const auto values = AnswerClassTextList(answer, kJobList, column.key);
            ASSERT_TRUE(values.has_value());
            EXPECT_EQ(values->size(), 200u);
        }
    }
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1JobListsTest, ARequestClassItemOfAnotherKindIsRefused) {
    addV1();
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = NewTicket();
    // Puts a plain text where the job-list key needs a class of entries, so there are no columns
    // to read from it.
    SetText(request, kJobList, "not a class");
    KRV_TICKET answer = nullptr;
    // The request fails as a whole with -9591, unlike a key that cannot be served, which is left
    // out of the answer while the result stays 0.
    EXPECT_EQ(GetInfo(handle, request, &answer), -9591);
    EXPECT_FALSE(Answered(answer, kJobList));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

// profileV1 with the stored jobs of its file boxes listed by files: the listing probe's code 3, file
// boxes (1002 flagged, their container listed, code 69) and attribute 220.
devsim::DeviceBuilder WithFileBoxes() {
    namespace V = devsim::V;
    // The last call sets the numbers the test relies on: 0x5001 is where stored jobs are added, 7
    // is the box handle a request names, and 1234 is the password that opens the box.
    return devsim::profileV1()
        .attr(501, 209, V::byteFlags({{3, 1}}))
        .attr(101, 1002, V::flagged({{1002, 1}}))
        .attr(101, 1001, V::flagged({{82, 1}, {7, 1}, {69, 1}}))
        .attr(501, 220, V::flagged({{1, 1}}))
        .object(4033, 1002)
        .fileBox(0x5001, 7, "box", 1234);
}

TEST_F(V1JobListsTest, StoredJobsOfABoxWithItsPassword) {
    devsim::Device& device = net().add(WithFileBoxes());
    devsim::JobSpec kept;
    kept.name = "kept";
    const uint32_t job = device.addStoredJob(0x5001, kept);
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    // The password is the only part that varies, so the accepted and the refused request differ in
    // nothing else.
    const auto ask = [&](int32_t password) {
        KRV_TICKET request = Ask(kStoreJobList, {{"JobHandle", kUnknownCodeSInt32List}, {"JobName", kUnknownCodeTextList}});
        // The request names the box by 7, its handle on the host's side, and not by 0x5001, which
        // the test uses only to add the job.
        SetClassSInt32(request, kStoreJobList, "FileBoxHandle", 7);
        SetClassSInt32(request, kStoreJobList, "FileBoxPassword", password);
        return request;
    };
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, ask(1234), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32List(answer, kStoreJobList, "JobHandle"),
              (std::vector<int32_t>{static_cast<int32_t>(job)}));
    EXPECT_EQ(AnswerClassTextList(answer, kStoreJobList, "JobName"), (std::vector<std::string>{"kept"}));

    // The cache answers without a request, and the device reads the one job.
    ASSERT_EQ(GetInfo(handle, Ask(kStoreJobListNotComm, {{"JobName", kUnknownCodeTextList}}), &answer), 0);
    EXPECT_TRUE(Ops().empty());
    EXPECT_EQ(AnswerClassTextList(answer, kStoreJobListNotComm, "JobName"), (std::vector<std::string>{"kept"}));
    KRV_TICKET one = Ask(kStoreJobAttrFromPrn, {{"JobName", kUnknownCodeTextList}});
    SetClassSInt32List(one, kStoreJobAttrFromPrn, "JobHandle", {static_cast<int32_t>(job)});
    ASSERT_EQ(GetInfo(handle, one, &answer), 0);
    EXPECT_EQ(AnswerClassTextList(answer, kStoreJobAttrFromPrn, "JobName"), (std::vector<std::string>{"kept"}));

    // A wrong password (30, folded) leaves the key out.
    ASSERT_EQ(GetInfo(handle, ask(1), &answer), 0);
    EXPECT_FALSE(Answered(answer, kStoreJobList));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1JobListsTest, WithoutStoreListingTheDeviceReadOfAStoredJobIsLeftOut) {
    devsim::Device& device = addV1();
    // The job exists on the device, so its absence from the answer comes from the unsupported
    // listing and not from an unknown handle.
    const uint32_t job = device.addStoredJob(0x5001, {});
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET one = Ask(kStoreJobAttrFromPrn, {{"JobName", kUnknownCodeTextList}});
    SetClassSInt32List(one, kStoreJobAttrFromPrn, "JobHandle", {static_cast<int32_t>(job)});
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, one, &answer), 0);
    EXPECT_FALSE(Answered(answer, kStoreJobAttrFromPrn));
    const std::vector<Op> ops = Ops();
    // The key is dropped before any job attribute is read. The requests that find out what the
    // device supports are still allowed in the log.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), Op::ListHandleAttributes), 0);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V1JobListsTest, TheThreeWaysJobsAreListed) {
    // One device set-up for each way of listing. The last row starts like the first and differs
    // only in the false count.
    struct Row {
        const char* what;
        bool listJobs;       // 1001 flags 82
        bool jobListLies;    // ListJobs' announced count one off: ListJobAttributes answers 4
        std::vector<Op> expected;  // the list operations, in order, duplicates folded
    };
    const std::vector<Row> rows = {
        {"ListJobs", true, false, {Op::ListJobs, Op::ListHandleAttributes}},
        {"job objects", false, false, {Op::ListObjects, Op::ListObjectAttributes}},
        {"more", true, true, {Op::ListJobs, Op::ListHandleAttributes}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        namespace V = devsim::V;
        devsim::DeviceBuilder builder = devsim::profileV1();
        if (!row.listJobs) {
            // Replaces the profile's value for 1001 with one that flags 7 but not 82, which turns
            // the listing from ListJobs to the job objects.
            builder.attr(101, 1001, V::flagged({{7, 1}}));
        }
        devsim::Device& device = net().add(std::move(builder));
        device.addJob({});
        device.addJob({});
        const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
        ASSERT_NE(handle, 0u);
        // The masks loaded first, so the log holds the job list alone.
        KRV_TICKET answer = nullptr;
        ASSERT_EQ(GetInfo(handle, Ask(kJobList, {{"JobHandleCount", kUnknownCodeSInt32}}), &answer), 0);
        if (row.jobListLies) {
            // Set only after the first request, so the false count affects the measured request
            // alone and not the loading of the masks.
            device.on(Op::ListJobs).lieLength(devsim::Field::Announced, 1);
        }
        ASSERT_EQ(GetInfo(handle, Ask(kJobList, {{"DocumentCopy", kUnknownCodeSInt32List}}), &answer), 0);
        // Whichever way the jobs are listed, the host gets the same answer: two jobs with one copy
        // each.
        EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "DocumentCopy"), (std::vector<int32_t>{1, 1}));
        std::vector<Op> ops;
        std::vector<uint32_t> classes;
        for (const devsim::LoggedCall& call : log().entries()) {
            if (call.op == Op::ListObjectAttributes) {
                classes.push_back(call.cls);
            }
            // Drops a repeat only when it directly follows the same operation, so A A B A becomes
            // A B A. The order stays visible while the number of requests per job does not matter.
            if (call.op != Op::GetEPAddress && (ops.empty() || ops.back() != call.op)) {
                ops.push_back(call.op);
            }
        }
        if (!row.listJobs) {
            // DocumentCopy on the object path needs the attributes of classes 201, 301 and 401, so
            // a request for each class must be in the log.
            EXPECT_NE(std::find(classes.begin(), classes.end(), 201u), classes.end());
            EXPECT_NE(std::find(classes.begin(), classes.end(), 301u), classes.end());
            EXPECT_NE(std::find(classes.begin(), classes.end(), 401u), classes.end());
            EXPECT_EQ(std::find(ops.begin(), ops.end(), Op::ListJobs), ops.end());
        } else {
            EXPECT_NE(std::find(ops.begin(), ops.end(), Op::ListHandleAttributes), ops.end());
            const std::vector<devsim::LoggedCall> calls = log().entries();
            // Counts in the full log and not in the folded list, where two ListJobs in a row would
            // show as one.
            const auto jobLists = std::count_if(calls.begin(), calls.end(), [](const devsim::LoggedCall& c) {
                return c.op == Op::ListJobs && c.status == 1;
            });
            // The false count makes the reader list the jobs a second time, so two listings are
            // expected in the last row and one in the first.
            EXPECT_EQ(jobLists, row.jobListLies ? 2 : 1);
        }
        EXPECT_EQ(KRV_AdminClose(handle), 0);
        // Removes this row's device once its handle is closed. The next row puts its own device at
        // the same address.
        ASSERT_TRUE(net().reset());
    }
}

TEST_F(V1JobListsTest, AJobWithoutDocumentReportsTheNoDocumentValues) {
    devsim::Device& device = addV1();
    devsim::JobSpec bare;
    // Has to be set explicitly: a job left at its defaults reports a DocumentCopy of 1 in the
    // other tests, so it does have a document.
    bare.documents = {};
    device.addJob(bare);
    const KRV_HANDLE handle = OpenPrinter(kIpPrinter);
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle,
                      Ask(kJobList, {{"BinderPartition", kUnknownCodeSInt32List},
                                     {"BinderFace", kUnknownCodeSInt32List},
                                     {"BinderOutput", kUnknownCodeSInt32List},
                                     {"DocumentHandle", kUnknownCodeSInt32List},
                                     {"DocumentCopy", kUnknownCodeSInt32List}}),
                      &answer),
              0);
    // The job still takes one entry in each column. The three binder columns fall back to 4, 3 and
    // 11 rather than 0, while the document handle and copies are 0.
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "BinderPartition"), (std::vector<int32_t>{4}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "BinderFace"), (std::vector<int32_t>{3}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "BinderOutput"), (std::vector<int32_t>{11}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "DocumentHandle"), (std::vector<int32_t>{0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "DocumentCopy"), (std::vector<int32_t>{0}));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
