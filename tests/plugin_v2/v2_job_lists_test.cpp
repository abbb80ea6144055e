// The version-2 job-list and calibration-list keys as a host reads them: two print jobs with every
// column, the cache answered without a request, one job from the device with only its requested
// values, the count alone, no jobs, a state the device changed, 600 jobs, and the calibration rows.
#include <string>
#include <vector>

#include "V2JobLists.h"

namespace {

using devsim::Op;

// Handles are unsigned on the device side and signed in the ticket's lists. The cast lets a handle
// returned by addJob be compared with a signed column or put into one.
int32_t AsInt(uint32_t v) { return static_cast<int32_t>(v); }

// One open printer serves every phase, and their order matters: the first list fills the cache
// that the second phase reads, and the documents, binders and times kept from the first answer are
// what the later phases are held against.
TEST_F(V2JobListsTest, TwoJobsWithEveryColumnThenFromTheCacheThenOneFromTheDevice) {
    devsim::Device& device = profileV2();
    devsim::JobSpec report;
    report.name = "report";
    report.owner = "alice";
    report.clientNumber = "0012";
    report.impressions = 3;
    report.completedImpressions = 2;
    report.dataSize = 4096;
    // Of a document's four numbers the first comes back as DocumentCopy and the fourth as
    // BinderOutput, so this job's row holds 1 and 3. The binder's 2 comes back as BinderCopy.
    report.documents = {{1, 0, 1, 3}};
    report.binders = {{2}};
    devsim::JobSpec copies;
    // With an empty name and no owner set, the text columns answer UNKNOWN while the ByData
    // columns answer an empty string. Both kinds keep an entry for the job, so the rows stay
    // aligned.
    copies.name = "";
    copies.copies = 1;
    // Two documents have 2 as their second number, with 3 and 5 copies, and the last has 0. The
    // one with 5 copies stands for the job, so its row takes 5 as DocumentCopy and that document's
    // fourth number, also 5, as BinderOutput.
    copies.documents = {{3, 2, 1, 4}, {5, 2, 1, 5}, {1, 0, 1, 6}};
    const uint32_t first = device.addJob(report);
    const uint32_t second = device.addJob(copies);
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);

    // Later calls fill this same variable again, so any comparison with the first list has to come
    // before the next GetInfo into it, or use values copied out of it.
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, AskColumns(kJobList, EveryJobColumn()), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32(answer, kJobList, "JobHandleCount"), 2);
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobHandle"),
              (std::vector<int32_t>{AsInt(first), AsInt(second)}));
    EXPECT_EQ(AnswerClassTextList(answer, kJobList, "JobName"), (std::vector<std::string>{"report", "UNKNOWN"}));
    EXPECT_EQ(AnswerClassDataList(answer, kJobList, "JobNameByData"), (std::vector<std::string>{"report", ""}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobNameCode"), (std::vector<int32_t>{0, 0})) << "implied";
    EXPECT_EQ(AnswerClassTextList(answer, kJobList, "JobOwner"), (std::vector<std::string>{"alice", "UNKNOWN"}));
    EXPECT_EQ(AnswerClassDataList(answer, kJobList, "JobOwnerByData"), (std::vector<std::string>{"alice", ""}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobStatus"), (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobPrevStatus"), (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "ImpressionCount"), (std::vector<int32_t>{3, 0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "CompleteImpressionCount"), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobDataSize"), (std::vector<int32_t>{4096, 0}));
    EXPECT_EQ(AnswerClassTextList(answer, kJobList, "JobNumberOnClient"),
              (std::vector<std::string>{"0012", "UNKNOWN"}));
    const auto ids = AnswerClassDataList(answer, kJobList, "ClientJobIDData");
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), 2u);
    EXPECT_EQ((*ids)[0].size(), 64u);
    // The explicit length of 5 takes in the zero byte after the four digits. Without it the string
    // would end at the zero, have 4 characters and never equal the 5 taken from offset 48.
    EXPECT_EQ((*ids)[0].substr(48, 5), std::string("0012\0", 5));
    const auto times = AnswerClassDataList(answer, kJobList, "JobTimeData");
    ASSERT_TRUE(times);
    ASSERT_EQ(times->size(), 2u);
    // 16 bytes is the size of one platform::LocalTime. Only the shape is checked here; the bytes
    // themselves are compared with the cached answer further down.
    EXPECT_EQ((*times)[0].size(), 16u);
    EXPECT_EQ(AnswerClassTextList(answer, kJobList, "JobTime")->size(), 2u);
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "BinderCopy"), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "BinderOutput"), (std::vector<int32_t>{3, 5}))
        << "the document that stands for the job: the copy document of 5";
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "DocumentCopy"), (std::vector<int32_t>{1, 5}));
    const auto documents = AnswerClassSInt32List(answer, kJobList, "DocumentHandle");
    const auto binders = AnswerClassSInt32List(answer, kJobList, "BinderHandle");
    // Both lists are dereferenced from here to the single-job phase, so the test has to stop if
    // either is absent.
    ASSERT_TRUE(documents && binders);
    EXPECT_NE((*documents)[0], 0);
    EXPECT_NE((*binders)[1], 0);
    // One listing, one Get2 of the jobs, one of their documents, one of their binders.
    EXPECT_EQ(Calls(Op::ListObjects2).size(), 1u);
    ASSERT_EQ(ObjectReads().size(), 3u);
    EXPECT_EQ(ObjectReads()[0].handles, (std::vector<uint32_t>{first, second}));
    // The first job has one document and the second has three, and all 4 handles go out in a
    // single read.
    EXPECT_EQ(ObjectReads()[1].handles.size(), 4u);

    // The cache answers the same values with no request.
    KRV_TICKET cached = nullptr;
    // The log covers the latest GetInfo only, which is why it can be empty here although the first
    // list made several requests.
    ASSERT_EQ(GetInfo(handle, AskColumns(kJobListNotComm, EveryJobColumn()), &cached), 0);
    EXPECT_TRUE(log().entries().empty());
    EXPECT_EQ(AnswerClassSInt32List(cached, kJobListNotComm, "JobHandle"),
              AnswerClassSInt32List(answer, kJobList, "JobHandle"));
    EXPECT_EQ(AnswerClassSInt32List(cached, kJobListNotComm, "DocumentHandle"), documents);
    EXPECT_EQ(AnswerClassDataList(cached, kJobListNotComm, "JobTimeData"), times);

    // One job from the device: only the first of the request's handles, only the state asked for.
    KRV_TICKET one = AskColumns(kJobAttrFromPrn, {{"JobStatus", kUnknownCodeSInt32List}});
    // Two handles are set on purpose: if the second were used as well, it would show as a second
    // row in the answer or a second handle in the read.
    SetClassSInt32List(one, kJobAttrFromPrn, "JobHandle", {AsInt(first), AsInt(second)});
    ASSERT_EQ(GetInfo(handle, one, &answer), 0);
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobAttrFromPrn, "JobStatus"), (std::vector<int32_t>{4}));
    ASSERT_EQ(ObjectReads().size(), 1u);
    EXPECT_EQ(ObjectReads()[0].handles, (std::vector<uint32_t>{first}));
    // 283 is the attribute that carries the job state. Asking for JobStatus alone must not pull in
    // names, documents or binders.
    EXPECT_EQ(ObjectReads()[0].attributes, (std::vector<uint16_t>{283}));

    // The binder handle alone: the binder read and answered, no count.
    KRV_TICKET binder = AskColumns(kJobAttrFromPrn, {{"BinderHandle", kUnknownCodeSInt32List}});
    SetClassSInt32List(binder, kJobAttrFromPrn, "JobHandle", {AsInt(first)});
    ASSERT_EQ(GetInfo(handle, binder, &answer), 0);
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobAttrFromPrn, "BinderHandle"),
              (std::vector<int32_t>{(*binders)[0]}));
    EXPECT_FALSE(AnswerClassSInt32(answer, kJobAttrFromPrn, "JobHandleCount").has_value());
    // Only the last read is checked, so a read of the job that comes before the binder's is
    // allowed.
    EXPECT_EQ(ObjectReads().back().handles, (std::vector<uint32_t>{static_cast<uint32_t>((*binders)[0])}));

    // No job handle named: nothing sent, nothing answered.
    ASSERT_EQ(GetInfo(handle, AskColumns(kJobAttrFromPrn, {{"JobStatus", kUnknownCodeSInt32List}}), &answer), 0);
    EXPECT_TRUE(ObjectReads().empty());
    EXPECT_TRUE(HoldsNoItem(answer));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

// The device starts without jobs, so the first call covers the empty list. Two jobs are then added
// under the same open handle, and the next kJobList call has to count them because it asks the
// device anew.
TEST_F(V2JobListsTest, TheCountAloneKeepsTheRequestsOtherEntriesAndNoJobsGiveNoArrays) {
    devsim::Device& device = profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    KRV_TICKET request = AskColumns(kJobList, {{"JobHandleCount", kUnknownCodeSInt32}});
    // This entry is no job column. It is set only to see that the answer carries over what the
    // request held.
    SetClassText(request, kJobList, "Other", "kept");
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, AskColumns(kJobList, EveryJobColumn()), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32(answer, kJobList, "JobHandleCount"), 0);
    // With no jobs the answer still holds the placeholder list the request was made with, a single
    // INT32_MIN. A reader has to go by JobHandleCount, which is 0, since the length of this list
    // would suggest one job.
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobHandle"), (std::vector<int32_t>{INT32_MIN}))
        << "the request's own: no column was set";
    EXPECT_TRUE(ObjectReads().empty()) << "nothing listed, nothing read";

    device.addJob({});
    device.addJob({});
    ASSERT_EQ(GetInfo(handle, request, &answer), 0);
    EXPECT_EQ(AnswerClassSInt32(answer, kJobList, "JobHandleCount"), 2);
    EXPECT_EQ(AnswerClassText(answer, kJobList, "Other"), "kept");
    // This request never named JobHandle, so unlike the call above there is no placeholder to
    // carry over and the column is absent.
    EXPECT_FALSE(AnswerClassSInt32List(answer, kJobList, "JobHandle").has_value());
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V2JobListsTest, AStateTheDeviceChangedShowsInTheNextListAndTheCacheKeepsTheOldOneUntilThen) {
    devsim::Device& device = profileV2();
    const uint32_t job = device.addJob({});
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    const std::vector<ColumnAsk> status = {{"JobStatus", kUnknownCodeSInt32List},
                                           {"JobPrevStatus", kUnknownCodeSInt32List}};
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, AskColumns(kJobList, status), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobStatus"), (std::vector<int32_t>{4}));
    // Only the device's state changes here. The cached record stays at 4 until a kJobList call
    // reads the device again.
    device.state().setJobState(job, devsim::kJobPaused);
    ASSERT_EQ(GetInfo(handle, AskColumns(kJobListNotComm, status), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobListNotComm, "JobStatus"), (std::vector<int32_t>{4}));
    ASSERT_EQ(GetInfo(handle, AskColumns(kJobList, status), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobStatus"), (std::vector<int32_t>{6}));
    // The state the job left, 4, is now answered as the previous one beside the new 6.
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobPrevStatus"), (std::vector<int32_t>{4}));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

// The list has to be complete and in the order the jobs were made, with the columns that come from
// other objects still matched to their jobs.
TEST_F(V2JobListsTest, SixHundredJobsAreListedWhole) {
    devsim::Device& device = profileV2();
    std::vector<int32_t> handles;
    for (int i = 0; i < 600; ++i) {
        handles.push_back(AsInt(device.addJob({})));
    }
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    const std::vector<ColumnAsk> columns = {{"JobHandleCount", kUnknownCodeSInt32},
                                            {"JobHandle", kUnknownCodeSInt32List},
                                            {"BinderCopy", kUnknownCodeSInt32List}};
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, AskColumns(kJobList, columns), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32(answer, kJobList, "JobHandleCount"), 600);
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "JobHandle"), handles);
    // The parentheses matter: they make 600 entries of 1, one for each job, where braces would
    // make a list of the two numbers 600 and 1.
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobList, "BinderCopy"), std::vector<int32_t>(600, 1));
    // The cache has to hold all 600 records too, in the same order as the device's list.
    ASSERT_EQ(GetInfo(handle, AskColumns(kJobListNotComm, columns), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32List(answer, kJobListNotComm, "JobHandle"), handles);
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V2JobListsTest, BothCalibrationRowsWithEveryColumn) {
    profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, AskColumns(kCalibration, EveryCalibrationColumn()), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32(answer, kCalibration, "CalibrationHandleCount"), 2);
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationHandle"),
              (std::vector<int32_t>{0x03F20001, 0x03F20002}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationDataSize"), (std::vector<int32_t>{4096, 8192}));
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationCharacteristic"), (std::vector<int32_t>{1, 2}));
    // The type is a set of bits ORed together: 0x20003 is 0x20000 with 3.
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationHalftoneType"),
              (std::vector<int32_t>{0x20003, 0x100000}));
    const auto stamps = AnswerClassDataList(answer, kCalibration, "CalibrationTimeStamp");
    ASSERT_TRUE(stamps);
    ASSERT_EQ(stamps->size(), 2u);
    // The fields run year, month, day of week, day, so 3, 4, 5 is Thursday the 5th of March. Eight
    // 16-bit fields make the 16 bytes compared below.
    const platform::LocalTime asSent{2026, 3, 4, 5, 14, 30, 15, 250};
    EXPECT_EQ((*stamps)[0], std::string(reinterpret_cast<const char*>(&asSent), 16)) << "not turned to local time";
    EXPECT_EQ(AnswerClassDataList(answer, kCalibration, "CalibrationYellowDHalf"),
              (std::vector<std::string>{"Y1", "Y2"}));
    // A row without data for a colour keeps an empty entry, so index 1 means the second
    // calibration in every column.
    EXPECT_EQ(AnswerClassDataList(answer, kCalibration, "CalibrationMagentaDHalf"),
              (std::vector<std::string>{"M1", ""}));
    EXPECT_EQ(AnswerClassDataList(answer, kCalibration, "CalibrationCyanDHalf"), (std::vector<std::string>{"C1", ""}));
    EXPECT_EQ(AnswerClassDataList(answer, kCalibration, "CalibrationBlackDHalf"),
              (std::vector<std::string>{"K1", "K2"}));
    EXPECT_EQ(AnswerClassDataList(answer, kCalibration, "CalibrationYellowDHalfLite"),
              (std::vector<std::string>{"", "y2"}));
    EXPECT_EQ(AnswerClassDataList(answer, kCalibration, "CalibrationBlackDHalfLite"),
              (std::vector<std::string>{"", "k2"}));
    // The lite data is asked of the characteristic-2 row alone.
    ASSERT_EQ(ObjectReads().size(), 2u);
    EXPECT_EQ(ObjectReads()[1].handles, (std::vector<uint32_t>{0x03F20002}));
    // 11614 is the attribute that carries the lite data, and the second read asks for nothing
    // else.
    EXPECT_EQ(ObjectReads()[1].attributes, (std::vector<uint16_t>{11614}));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

TEST_F(V2JobListsTest, ADeviceThatKeepsNoCalibrationDataAnswersEmptyColumns) {
    namespace V = devsim::V;
    // The attribute is replaced before the device joins the network, so the printer is opened
    // against the changed value. The length of 2 is given because the string holds raw bytes.
    net().add(devsim::profileV2().attr(2013, 129, V::bytes(std::string("\x02\x03", 2))));
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, AskColumns(kCalibration, EveryCalibrationColumn()), &answer), 0);
    EXPECT_EQ(AnswerClassSInt32(answer, kCalibration, "CalibrationHandleCount"), 0);
    // The columns come back as lists of no entries, replacing the request's placeholders. This
    // differs from a job list without jobs, where the placeholder stays.
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationHandle"), std::vector<int32_t>{});
    EXPECT_EQ(AnswerClassDataList(answer, kCalibration, "CalibrationBlackDHalfLite"), std::vector<std::string>{});
    EXPECT_TRUE(Calls(Op::ListObjects2).empty());
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace

namespace {

TEST_F(V2JobListsTest, ACalibrationObjectTheDeviceDoesNotAnswerHasNoRow) {
    devsim::Device& device = profileV2();
    const KRV_HANDLE handle = OpenPrinter(kV2Printer);
    ASSERT_NE(handle, 0u);
    // The batch of both, then the first alone, answered 11: the first is skipped.
    device.on(Op::Get2).object(0x03F20001).status(11).times(2);
    KRV_TICKET answer = nullptr;
    ASSERT_EQ(GetInfo(handle, AskColumns(kCalibration, EveryCalibrationColumn()), &answer), 0);
    // The count follows the objects that answered, not the two that were listed, and the columns
    // close up so that the remaining calibration is the first row.
    EXPECT_EQ(AnswerClassSInt32(answer, kCalibration, "CalibrationHandleCount"), 1);
    EXPECT_EQ(AnswerClassSInt32List(answer, kCalibration, "CalibrationHandle"), (std::vector<int32_t>{0x03F20002}));
    // The lite data still reaches the right calibration after the skip, as it is matched by handle
    // and not by position in the listing.
    EXPECT_EQ(AnswerClassDataList(answer, kCalibration, "CalibrationBlackDHalfLite"), (std::vector<std::string>{"k2"}));
    EXPECT_EQ(KRV_AdminClose(handle), 0);
}

}  // namespace
